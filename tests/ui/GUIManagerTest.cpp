/*
 * Checks the heads-up display: the texts of its labels, the choice between its two panels, and the
 * row of life icons. The row is driven by lifeAnimNo: 1 is the swell after a loss, 2 the swell
 * after a gain, 3 the settling to the final size, and 0 is idle. A timer on game time moves it
 * from step to step, while the icon's size is tweened on real time, so the two can drift apart
 * under a pause. The first frame starts the manager and resets this state, so tests of the
 * animation run it before they touch the lives.
 */
#include "ui/GUIManager.h"

#include "UiTestScene.h"
#include "game/GameController.h"

#include <gtest/gtest.h>

#include "engine/ui/Tweens.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;
using engine::TextLabel;
using engine::Vec3;

struct TimeCase {
    float seconds;
    const char* text;
};

class GUIManagerTimeFormat : public ::testing::TestWithParam<TimeCase> {};

// 83.456 is one minute, 23 seconds and 45 whole hundredths; the remaining 0.006 is cut off.
// Minutes are not carried into hours, so 6000 seconds gives 100 minutes and a third digit.
TEST_P(GUIManagerTimeFormat, WritesMinutesSecondsAndTruncatedHundredths) {
    EXPECT_EQ(GUIManager::formatTime(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, GUIManagerTimeFormat,
                         ::testing::Values(TimeCase{0.0f, "00'00\"00"}, TimeCase{65.5f, "01'05\"50"},
                                           TimeCase{83.456f, "01'23\"45"}, TimeCase{600.0f, "10'00\"00"},
                                           TimeCase{6000.0f, "100'00\"00"}, TimeCase{59.99f, "00'59\"99"},
                                           TimeCase{3599.99f, "59'59\"98"},
                                           // In 32-bit floats these fractions land just below the
                                           // hundredth and must not be rounded up to it.
                                           TimeCase{1.15f, "00'01\"14"}, TimeCase{2.01f, "00'02\"00"},
                                           TimeCase{0.07f, "00'00\"07"}));

// Each life icon sits in a slot of its own, because the two are scaled separately: a loss shrinks
// the icon alone, while initLife hides the slot as well. The labels begin with "scene ..." texts,
// so a test can tell a label that was written from one that was left alone.
class GUIManagerTest : public uitest::UiTest {
protected:
    GUIManagerTest() {
        hud = scene.createObject("HUD");
        gui1 = scene.createObject("GUI1", hud);
        gui2 = scene.createObject("GUI2", hud);
        gm = &hud.addBehaviour<GUIManager>();
        gm->labelDistance = label(gui1, "Distance", "scene distance");
        gm->labelCoin = label(gui1, "Coin", "scene coin");
        gm->labelTime = label(gui1, "Time", "scene time");
        gm->labelScore = label(gui2, "Score", "scene score");
        for (int i = 0; i < 3; ++i) {
            SceneObject slot = scene.createObject("LifeSlot" + std::to_string(i), gui1);
            gm->lifeObj.push_back(scene.createObject("Life" + std::to_string(i), slot));
        }
    }

    engine::Ref<TextLabel> label(SceneObject parent, const std::string& name, const std::string& text) {
        auto& l = scene.createObject(name, parent).addBehaviour<TextLabel>();
        l.text = text;
        return engine::Ref<TextLabel>(&l);
    }

    float iconScale(int slot) const { return gm->lifeObj[slot].localScale().x; }
    float slotScale(int slot) const { return gm->lifeObj[slot].parent().localScale().x; }

    // A controller that stays switched off: only its mode is read here.
    GameController& controller(GameMode mode) {
        SceneObject obj = scene.createObject("Game");
        obj.setActive(false);
        auto& game = obj.addBehaviour<GameController>();
        game.gameMode = mode;
        return game;
    }

    SceneObject hud, gui1, gui2;
    GUIManager* gm = nullptr;
};

TEST_F(GUIManagerTest, InitializeResetsDistanceAndCoinsButKeepsTimeAndScore) {
    // A step left over from before the start, to show that starting sets it back to idle.
    gm->lifeAnimNo = 2;
    frame();
    EXPECT_EQ(gm->labelDistance->text, "0 m");
    EXPECT_EQ(gm->labelCoin->text, "x 0");
    EXPECT_EQ(gm->labelTime->text, "scene time");
    EXPECT_EQ(gm->labelScore->text, "scene score");
    EXPECT_EQ(gm->lifeAnimNo, 0);
}

// The setters write at once, with no frame in between. Numbers appear in full without separators,
// negatives keep their sign, and the largest int keeps every digit, which a detour through a float
// would lose.
TEST_F(GUIManagerTest, NumberLabels) {
    struct Case {
        int value;
        const char* distance;
        const char* coin;
        const char* score;
    };
    const Case cases[] = {
        {0, "0 m", "x 0", "0"},
        {1000, "1000 m", "x 1000", "1000"},
        {1234, "1234 m", "x 1234", "1234"},
        {-5, "-5 m", "x -5", "-5"},
        {2147483647, "2147483647 m", "x 2147483647", "2147483647"},
    };
    for (const Case& c : cases) {
        gm->setValueDistance(c.value);
        gm->setValueCoin(c.value);
        gm->setValueScore(c.value);
        EXPECT_EQ(gm->labelDistance->text, c.distance);
        EXPECT_EQ(gm->labelCoin->text, c.coin);
        EXPECT_EQ(gm->labelScore->text, c.score);
    }
    gm->setValueTime(83.456f);
    EXPECT_EQ(gm->labelTime->text, "01'23\"45");
}

TEST_F(GUIManagerTest, InitLifeShowsTheSlotsInUse) {
    struct Case {
        int max;
        std::vector<float> scales;
    };
    // The same row is used for all cases, and 2 comes after 1 on purpose: slot 1, hidden by the
    // case before, has to come back.
    const Case cases[] = {{3, {1, 1, 1}}, {1, {1, 0, 0}}, {2, {1, 1, 0}}, {0, {0, 0, 0}}};
    for (const Case& c : cases) {
        gm->initLife(c.max);
        EXPECT_EQ(gm->lifeMax, c.max);
        EXPECT_EQ(gm->getLife(), c.max);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(iconScale(i), c.scales[i]) << "max " << c.max << " slot " << i;
            EXPECT_EQ(slotScale(i), c.scales[i]) << "max " << c.max << " slot " << i;
        }
    }
}

// The second initLife comes in the middle of a loss. It refills the count from 2 to 3 but leaves
// the step at 1, so the running animation plays on.
TEST_F(GUIManagerTest, InitLifeLeavesAnimationStateAlone) {
    frame();
    gm->initLife(3);
    gm->lostLife();
    gm->initLife(3);
    EXPECT_EQ(gm->lifeAnimNo, 1);
    EXPECT_EQ(gm->getLife(), 3);
}

TEST_F(GUIManagerTest, ShowGUIPicksThePanel) {
    // Just 0 selects the first panel; other numbers, negative ones included, select the second.
    const std::pair<int, bool> cases[] = {{0, true}, {1, false}, {5, false}, {-1, false}};
    for (auto [n, firstShown] : cases) {
        gm->ShowGUI(n);
        EXPECT_EQ(gui1.activeSelf(), firstShown) << n;
        EXPECT_EQ(gui2.activeSelf(), !firstShown) << n;
    }
}

// The icon that goes is the one at the index of the new count: from 3 lives to 2, that is icon 2.
TEST_F(GUIManagerTest, LostLifeSwellsShrinksAndSettles) {
    frame();
    gm->initLife(3);
    gm->lostLife();
    EXPECT_EQ(gm->getLife(), 2);
    EXPECT_EQ(gm->lifeAnimNo, 1);

    // At 60 frames a second: the swell ends at 0.2 s, the shrink runs 0.5 s,
    // and the row is idle again 0.5 s after the shrink began.
    std::vector<int> states;
    float peak = 0.0f;
    for (int i = 0; i < 90; ++i) {
        frame();
        states.push_back(gm->lifeAnimNo);
        // The first 12 frames are the 0.2 s of the swell; later frames belong to the shrink.
        if (i < 12) peak = std::max(peak, iconScale(2));
    }
    // Whether the last swell frame lands before the shrink takes over depends
    // on rounding of the 0.2 s step; either way it reaches close to 1.7.
    EXPECT_GT(peak, 1.6f);
    EXPECT_LE(peak, 1.7f);
    // Counts frames from 1. A state that never occurs gives 91, one past the 90 recorded, which
    // fails the checks below.
    auto firstFrameOf = [&](int state) {
        return static_cast<int>(std::find(states.begin(), states.end(), state) - states.begin()) + 1;
    };
    // The swell lasts 0.2 x 60 = 12 frames and the shrink another 0.5 x 60 = 30, so the row is
    // idle at about frame 42.
    EXPECT_NEAR(firstFrameOf(3), 12, 1);
    EXPECT_NEAR(firstFrameOf(0), 42, 1);
    EXPECT_EQ(states.back(), 0);
    EXPECT_EQ(iconScale(2), 0.0f);
    EXPECT_EQ(slotScale(2), 1.0f) << "the slot of a lost life stays visible";
    EXPECT_EQ(iconScale(1), 1.0f);
    EXPECT_EQ(iconScale(0), 1.0f);
}

// The count stops at 0 and does not go negative, so the icon index stays valid and icon 0 plays
// its loss again. The 60 frames in between outlast the 42 of a whole loss.
TEST_F(GUIManagerTest, LostLifeAtZeroReplaysTheLossOnTheFirstIcon) {
    frame();
    gm->initLife(1);
    gm->lostLife();
    frames(60);
    ASSERT_EQ(iconScale(0), 0.0f);
    gm->lostLife();
    EXPECT_EQ(gm->getLife(), 0);
    EXPECT_EQ(gm->lifeAnimNo, 1);
    frames(6);
    EXPECT_GT(iconScale(0), 0.0f) << "icon 0 swells again";
    frames(60);
    EXPECT_EQ(iconScale(0), 0.0f);
}

TEST_F(GUIManagerTest, LostLifeInTheTutorialChangesNothing) {
    // In tutorial mode a loss is ignored entirely: neither the count nor the animation step
    // changes, and the icon keeps its size.
    controller(GameMode::TUTORIAL);
    frame();
    gm->initLife(1);
    gm->lostLife();
    EXPECT_EQ(gm->getLife(), 1);
    EXPECT_EQ(gm->lifeAnimNo, 0);
    frames(60);
    EXPECT_EQ(iconScale(0), 1.0f);
}

// The counterpart to the tutorial case: a controller being present is not what blocks the loss,
// its mode is.
TEST_F(GUIManagerTest, LostLifeCountsInTheOtherModes) {
    controller(GameMode::EASY);
    frame();
    gm->initLife(3);
    gm->lostLife();
    EXPECT_EQ(gm->getLife(), 2);
}

TEST_F(GUIManagerTest, AddLifeAfterIdleSettlesOnTheNextFrame) {
    frame();
    gm->initLife(3);
    gm->lostLife();
    frames(60);
    ASSERT_EQ(gm->lifeAnimNo, 0);
    ASSERT_EQ(iconScale(2), 0.0f);

    // The returning icon is the one at the old count: from 2 lives to 3, that is icon 2, the one
    // just lost.
    gm->addLife();
    EXPECT_EQ(gm->getLife(), 3);
    EXPECT_EQ(gm->lifeAnimNo, 2);
    // The idle timer is long past zero, so the settle toward 1 starts at once
    // and the swell to 1.8 is cut short.
    frame();
    EXPECT_EQ(gm->lifeAnimNo, 3);
    frames(40);
    EXPECT_EQ(iconScale(2), 1.0f);
    EXPECT_EQ(gm->lifeAnimNo, 0);
}

// The count is held at the maximum of 3, so the icon to animate is 3 - 1 = 2. Without that limit
// the index would run past the end of the row.
TEST_F(GUIManagerTest, AddLifeAtTheMaximumAnimatesTheTopIcon) {
    frame();
    gm->initLife(3);
    frames(30);
    gm->addLife();
    EXPECT_EQ(gm->getLife(), 3);
    EXPECT_EQ(gm->lifeAnimNo, 2);
    EXPECT_TRUE(engine::isTweening(gm->lifeObj[2]));
    EXPECT_FALSE(engine::isTweening(gm->lifeObj[1]));
    frame();
    EXPECT_EQ(gm->lifeAnimNo, 3);
    EXPECT_TRUE(engine::isTweening(gm->lifeObj[2]));
    frames(40);
    EXPECT_EQ(iconScale(2), 1.0f);
    EXPECT_EQ(gm->lifeAnimNo, 0);
}

// The count goes 3, 2, 3, and both changes act on icon 2. The gain replaces the loss step but does
// not restart its timer, so it gets what is left of the 0.2 s.
TEST_F(GUIManagerTest, AddLifeDuringALossStepGetsTheRemainingTime) {
    frame();
    gm->initLife(3);
    gm->lostLife();  // 0.2 s step on icon 2
    gm->addLife();   // takes the pending step over with icon 2 again
    EXPECT_EQ(gm->getLife(), 3);
    EXPECT_EQ(gm->lifeAnimNo, 2);
    // Six frames are 0.1 s, half of the step, so the gain is still swelling. After an idle row it
    // would have moved on to 3 in the first frame.
    frames(6);
    EXPECT_EQ(gm->lifeAnimNo, 2);
    EXPECT_GT(iconScale(2), 1.0f);
    frames(60);
    EXPECT_EQ(iconScale(2), 1.0f) << "the later change is the one that finishes";
    EXPECT_EQ(gm->lifeAnimNo, 0);
}

TEST_F(GUIManagerTest, PauseHoldsTheAnimationStep) {
    frame();
    gm->initLife(3);
    gm->lostLife();
    engine::time::setScale(0.0f);
    // Two seconds of real time, ten times the step's length, and the step still must not advance.
    // The swell reaches its full size and waits there.
    frames(120);
    EXPECT_EQ(gm->lifeAnimNo, 1);
    EXPECT_EQ(iconScale(2), 1.7f) << "the swell itself runs on real time";
    engine::time::setScale(1.0f);
    // The timer still holds its 0.2 s, or 12 frames, so 15 are enough to reach the shrink and too
    // few to end it.
    frames(15);
    EXPECT_EQ(gm->lifeAnimNo, 3);
}

TEST_F(GUIManagerTest, ShortOrIncompleteLifeRowsAreLeftAlone) {
    frame();
    // Leaves a row of one real icon and one empty reference for a maximum of three lives. The
    // count has to work for all three, and the animation has to pass over the icons that aren't
    // there.
    gm->lifeObj.resize(1);
    gm->lifeObj.push_back(SceneObject{});
    gm->initLife(3);
    EXPECT_EQ(gm->getLife(), 3);
    gm->lostLife();  // slot 2 does not exist
    gm->lostLife();  // slot 1 is empty
    // The last life is on icon 0, which does exist, so this loss animates as usual and ends at
    // scale 0.
    gm->lostLife();
    EXPECT_EQ(gm->getLife(), 0);
    frames(60);
    EXPECT_EQ(iconScale(0), 0.0f);

    // With a maximum of 0 the top icon's index would be 0 - 1 = -1. The gain must leave the count
    // at 0 and touch no icon.
    gm->initLife(0);
    gm->addLife();  // no slot at all for a life of 0
    EXPECT_EQ(gm->getLife(), 0);
    // Nothing is checked after these frames; they let any step that was started run through, and
    // the test passes if that does no harm.
    frames(60);
}

}  // namespace
