// The stage windows of the main scene as a player reads them: the padlock of
// a locked window and the line that tells what opens it cover none of the
// window's text, and that line shows exactly while the window is locked.
#include "GameRegistration.h"
#include "game/GameController.h"
#include "ui/StageSelectController.h"

#include "engine/data/SceneLoader.h"
#include "engine/render/TextAtlas.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;
using engine::Vec2;

// Loads the game's main scene and measures its stage windows as upright boxes in canvas pixels.
// Sprite boxes come from a widget's size and text boxes from laid-out glyphs, both placed relative
// to their window so that they compare directly. One test checks that padlock and unlock line stay
// in the frame and off the texts; the other steps the unlock level from 0 to 4 and checks which
// lines show and what they say. Boxes that merely touch do not overlap, and a box that reaches the
// frame's edge is still inside.
struct Box {
    Vec2 min{0.0f}, max{0.0f};
    bool overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    bool inside(const Box& o) const {
        return min.x >= o.min.x && max.x <= o.max.x && min.y >= o.min.y && max.y <= o.max.y;
    }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.min.x << ", " << b.min.y << " .. " << b.max.x << ", " << b.max.y << "]";
}

// GoogleTest builds a new fixture for each test, so scores set in one do not reach the other. A
// failed ASSERT in SetUp keeps the test body from running, which is why the tests use the panel
// without checking it again.
class StageWindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAllTypes();
        engine::data::loadScene(scene, SWIPERUN_SOURCE_DIR "/assets/scenes/main.json");
        panel = scene.findIncludingInactive("StageSelect").behaviour<StageSelectController>();
        ASSERT_NE(panel, nullptr);
        // The unlock test picks its expected lines by window index from an array of five, so a
        // change in the number of stages must be made there too.
        ASSERT_EQ(panel->stages.size(), 5u);
    }

    // Where an object's widgets lie relative to its window, in canvas pixels
    // (the panel neither turns nor scales its windows).
    static Vec2 offset(SceneObject window, SceneObject part) { return Vec2(part.position()) - Vec2(window.position()); }

    static Box spriteBox(SceneObject window, SceneObject part) {
        // Takes the object's position as the centre of the sprite: a size of 200 by 100 at offset
        // (0, 20) gives (-100, -30) to (100, 70).
        const Vec2 half = part.behaviour<engine::SpriteWidget>()->size * 0.5f;
        return {offset(window, part) - half, offset(window, part) + half};
    }

    Box textBox(SceneObject window, SceneObject part) {
        const auto* label = part.behaviour<engine::TextLabel>();
        std::vector<engine::render::GlyphQuad> glyphs;
        engine::render::layoutText(atlas, label->runs(), label->fontSize, label->alignment, glyphs);
        // Starts inverted so that the first glyph sets both corners; a label that yields no glyphs
        // keeps the inverted box, which overlaps no real one.
        Box box{Vec2(1e9f), Vec2(-1e9f)};
        for (const auto& g : glyphs) {
            box.min = glm::min(box.min, g.min);
            box.max = glm::max(box.max, g.max);
        }
        return {box.min + offset(window, part), box.max + offset(window, part)};
    }

    engine::Scene scene;
    StageSelectController* panel = nullptr;
    engine::render::TextAtlas atlas;
};

TEST_F(StageWindowLayoutTest, PadlockAndUnlockLineCoverNoTextOfTheirWindow) {
    bool fontFound = false;
    for (const std::string& file : engine::render::defaultFontFiles())
        if ((fontFound = atlas.loadFont(file))) break;
    if (!fontFound) GTEST_SKIP() << "no interface font installed at " << engine::render::defaultFontFiles().front();
    // The widest records a first launch shows.
    ScoreTable widest;
    widest.fill({18000, 14000, 10000});
    // Has to come before the measuring, because textBox lays out whatever text the labels hold at
    // that moment.
    panel->setScoreAll(widest);
    for (SceneObject window : panel->stages) {
        SCOPED_TRACE(window.name());
        // Measured against itself the window has offset zero, so the frame is centred on the
        // origin.
        const Box frame = spriteBox(window, window);
        const SceneObject mask = window.child("LockMask");
        const Box lock = spriteBox(window, mask.child("Lock"));
        const Box hint = textBox(window, mask.child("UnlockHint"));
        EXPECT_TRUE(lock.inside(frame)) << lock;
        EXPECT_TRUE(hint.inside(frame)) << hint;
        EXPECT_FALSE(lock.overlaps(hint)) << lock << " " << hint;
        for (const char* text : {"Caption", "rank1", "rank2", "rank3"}) {
            const Box covered = textBox(window, window.child(text));
            EXPECT_FALSE(lock.overlaps(covered)) << text << " " << covered << " under the padlock " << lock;
            EXPECT_FALSE(hint.overlaps(covered)) << text << " " << covered << " under the unlock line " << hint;
        }
    }
}

TEST_F(StageWindowLayoutTest, EachLockedWindowTellsWhatOpensItWhileLocked) {
    // What raises the unlock level to open each window (the result's unlock rule).
    const std::array<std::string, 5> opens = {"finish the tutorial", "take 1st in easy", "take 1st in normal",
                                              "take 1st in hard", "take 1st in hard"};
    for (int unlock = 0; unlock <= 4; ++unlock) {
        SCOPED_TRACE("unlock " + std::to_string(unlock));
        // A newly loaded scene per level keeps the locks set for one level from hiding a mistake
        // in the next.
        engine::Scene fresh;
        engine::data::loadScene(fresh, SWIPERUN_SOURCE_DIR "/assets/scenes/main.json");
        auto* stages = fresh.findIncludingInactive("StageSelect").behaviour<StageSelectController>();
        stages->updateLock(unlock);
        for (std::size_t i = 0; i < stages->stages.size(); ++i) {
            const SceneObject window = stages->stages[i];
            const SceneObject mask = window.child("LockMask");
            const SceneObject hint = mask.child("UnlockHint");
            // Level 1 opens window 0 only and level 3 opens windows 0 to 2. Level 4 opens the last
            // two together, so without the first condition window 4 would still count as locked
            // there.
            const bool locked = unlock < 4 && i >= static_cast<std::size_t>(unlock);
            EXPECT_EQ(mask.activeSelf() && hint.activeSelf(), locked) << window.name();
            // The text is compared in open windows too, where the line is hidden.
            EXPECT_EQ(hint.behaviour<engine::TextLabel>()->text, opens[i]) << window.name();
        }
    }
}

}  // namespace
