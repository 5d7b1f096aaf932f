/*
 * Checks the timeline of the start and goal banner by running whole frames of 1/60 s and reading
 * the object's alpha and scale. After a call to startDraw the banner holds for 0.5 s and fades for
 * 1.0 s, while its scale grows from 1 to 1.5 over the same 1.5 s. The tests also cover a restart
 * in mid-run, a pause, the trace events, a banner without a label and a call made from another
 * behaviour's tick.
 */
#include "ui/StartGoalDraw.h"

#include "UiTestScene.h"

#include "engine/core/Trace.h"

#include <gtest/gtest.h>

namespace {

using engine::SceneObject;
using engine::TextLabel;

// The trace is shared by the whole process, so events are drained before a test, to start from an
// empty list, and again after it, with recording switched off.
class StartGoalDrawTest : public uitest::UiTest {
protected:
    StartGoalDrawTest() {
        bannerObj = scene.createObject("StartGoal");
        label = &bannerObj.addBehaviour<TextLabel>();
        label->text = "scene text";
        banner = &bannerObj.addBehaviour<StartGoalDraw>();
        engine::trace::takeEvents();
    }
    ~StartGoalDrawTest() override {
        engine::trace::setEnabled(false);
        engine::trace::takeEvents();
    }

    float alpha() const { return bannerObj.alpha(); }
    float scale() const { return bannerObj.localScale().x; }

    SceneObject bannerObj;
    TextLabel* label = nullptr;
    StartGoalDraw* banner = nullptr;
};

TEST_F(StartGoalDrawTest, StartsInvisible) {
    frame();
    EXPECT_EQ(alpha(), 0.0f);
}

TEST_F(StartGoalDrawTest, OneBannerHoldsSwellsAndFadesOut) {
    frame();
    banner->startDraw("start!");
    EXPECT_EQ(label->text, "start!");
    EXPECT_EQ(alpha(), 1.0f);
    EXPECT_EQ(scale(), 1.0f);

    frames(15);  // 0.25 s: still holding, a sixth of the way to 1.5 times
    EXPECT_EQ(alpha(), 1.0f);
    // 0.25 s of 1.5 s is a sixth of the growth of 0.5, so about 1.083.
    EXPECT_NEAR(scale(), 1.0f + 0.5f * 0.25f / 1.5f, 1e-3f);

    frames(45);  // 1.0 s: half way through the fade
    // The tolerance is a little under two frames of fade, each worth 1/60 of the alpha.
    EXPECT_NEAR(alpha(), 0.5f, 0.03f);
    EXPECT_NEAR(scale(), 1.0f + 0.5f / 1.5f, 1e-3f);

    frames(31);  // just past 1.5 s: growth and fade have ended together
    EXPECT_EQ(alpha(), 0.0f);
    EXPECT_EQ(scale(), 1.5f);
}

TEST_F(StartGoalDrawTest, TheFadeBeginsHalfASecondAfterTheCall) {
    frame();
    banner->startDraw("start!");
    int fadeStart = 0;
    // Stops at the first frame that is no longer opaque; if none comes, fadeStart stays 0 and the
    // check below fails.
    for (int i = 1; i <= 60 && fadeStart == 0; ++i) {
        frame();
        if (alpha() < 1.0f) fadeStart = i;
    }
    EXPECT_NEAR(fadeStart, 30, 1);
}

TEST_F(StartGoalDrawTest, ANewBannerRestartsTheTimeline) {
    frame();
    banner->startDraw("start!");
    frames(18);  // 0.3 s
    ASSERT_GT(scale(), 1.0f);
    banner->startDraw("goal!!");
    EXPECT_EQ(label->text, "goal!!");
    EXPECT_EQ(alpha(), 1.0f);
    EXPECT_EQ(scale(), 1.0f);

    frames(25);  // 0.717 s after the first call: the first banner would be fading
    EXPECT_EQ(alpha(), 1.0f);
    // 35 frames after the second call, about 0.58 s, so its own hold has run out.
    frames(10);
    EXPECT_LT(alpha(), 1.0f);
    frames(60);
    EXPECT_EQ(alpha(), 0.0f);
    EXPECT_EQ(scale(), 1.5f);
}

TEST_F(StartGoalDrawTest, PauseStopsTheHoldButNotTheSwell) {
    frame();
    banner->startDraw("goal!!");
    engine::time::setScale(0.0f);
    // Three seconds of real frames at time scale 0: the swell, which ignores the scale, has long
    // ended, while the hold has not advanced.
    frames(180);
    EXPECT_EQ(alpha(), 1.0f);
    EXPECT_EQ(scale(), 1.5f);
    engine::time::setScale(1.0f);
    // The hold still needs its full 0.5 s, which 31 frames just exceed.
    frames(31);
    EXPECT_LT(alpha(), 1.0f);
}

TEST_F(StartGoalDrawTest, EachBannerIsRecordedInTheTrace) {
    engine::trace::setEnabled(true);
    frame();
    banner->startDraw("start!");
    banner->startDraw("goal!!");
    const nlohmann::json events = engine::trace::takeEvents();
    // The first banner is recorded although the second replaces it before a frame has run.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (nlohmann::json{{"banner", "start!"}}));
    EXPECT_EQ(events[1], (nlohmann::json{{"banner", "goal!!"}}));
}

TEST_F(StartGoalDrawTest, ABannerWithoutLabelStillAnimates) {
    // A scene of its own, because the fixture's banner object carries a label.
    engine::Scene local;
    SceneObject obj = local.createObject("StartGoal");
    auto& draw = obj.addBehaviour<StartGoalDraw>();
    engine::app::runFrame(local, 1.0f / 60.0f);
    draw.startDraw("start!");
    EXPECT_EQ(obj.alpha(), 1.0f);
}

// Shows the banner from its tick, as the game controller does: it ticks
// before the banner, after the frame's clock has moved on.
class BannerCaller : public engine::BehaviourOf<BannerCaller> {
public:
    StartGoalDraw* banner = nullptr;
    long atFrame = -1;
    void tick() override {
        if (banner && engine::time::frameCount() == atFrame) banner->startDraw("start!");
    }
};

TEST_F(StartGoalDrawTest, ShownInAFrameItsFadeEndsTogetherWithTheSwell) {
    engine::Scene local;
    auto& caller = local.createObject("GameController").addBehaviour<BannerCaller>();
    SceneObject obj = local.createObject("StartGoal");
    caller.banner = &obj.addBehaviour<StartGoalDraw>();
    caller.atFrame = 3;
    // Hides the fixture's frame(), which would run the fixture's scene instead of this one.
    auto frame = [&local] { engine::app::runFrame(local, 1.0f / 60.0f); };
    // Four frames, counted 0 to 3, so the call falls in the last of them and no growth may show
    // yet.
    for (int i = 0; i <= 3; ++i) frame();
    EXPECT_EQ(obj.alpha(), 1.0f);
    EXPECT_EQ(obj.localScale().x, 1.0f) << "the start frame shows the start size";

    // 0.5 s of hold, then 1.0 s of fade: 90 frames, as many as the swell.
    for (int i = 1; i < 90; ++i) frame();
    // After 89 of 90 frames both are one step short: the scale is about 1.494. A frame lost by
    // either would show in the checks after the next one.
    EXPECT_GT(obj.alpha(), 0.0f);
    EXPECT_LT(obj.localScale().x, 1.5f);
    frame();
    EXPECT_EQ(obj.alpha(), 0.0f);
    EXPECT_EQ(obj.localScale().x, 1.5f);
}

}  // namespace
