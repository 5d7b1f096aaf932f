/*
 * Checks how alpha, position and scale tweens move scene objects over counted frames, up to the
 * exact end value. The fixture owns a scene and one panel; frames() opens a frame on the global
 * clock and then runs the Tweens phase, which advances running tweens. The table tests push one
 * list of cases through helpers that treat the three kinds alike, and the remaining tests count
 * their frames by hand.
 */
#include "engine/ui/Tweens.h"

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

using Kind = TweenSystem::Kind;
constexpr float kFrame = 1.0f / 60.0f;

// Packs alpha into x with y and z at zero, so one Vec3 comparison serves the three kinds. Alpha
// cases must therefore keep y and z at zero themselves.
Vec3 valueOf(SceneObject o, Kind kind) {
    switch (kind) {
    case Kind::Alpha: return Vec3{o.alpha(), 0.0f, 0.0f};
    case Kind::Position: return o.localPosition();
    case Kind::Scale: return o.localScale();
    }
    return Vec3{0.0f};
}

void setValue(SceneObject o, Kind kind, Vec3 v) {
    switch (kind) {
    case Kind::Alpha: o.setAlpha(v.x); break;
    case Kind::Position: o.setLocalPosition(v); break;
    case Kind::Scale: o.setLocalScale(v); break;
    }
}

void tween(SceneObject o, Kind kind, float seconds, Vec3 v) {
    switch (kind) {
    case Kind::Alpha: tweenAlpha(o, seconds, v.x); break;
    case Kind::Position: tweenPosition(o, seconds, v); break;
    case Kind::Scale: tweenScale(o, seconds, v); break;
    }
}

class TweenFixture : public ::testing::Test {
protected:
    // The clock is global, and the paused test leaves its scale at 0, so resetting on both sides
    // keeps one test's time out of the next.
    void SetUp() override { time::reset(); }
    void TearDown() override { time::reset(); }

    void frames(int count, float seconds = kFrame) {
        for (int i = 0; i < count; ++i) {
            time::beginFrame(seconds);
            scene.runPhase(FramePhase::Tweens);
        }
    }

    Scene scene;
    SceneObject panel = scene.createObject("Panel");
};

struct TweenCase {
    const char* name;
    Kind kind;
    Vec3 from;
    Vec3 to;
    // seconds / frame, rounded up, gives frames: 0.26 s at 60 frames a second is 15.6, so 16. Zero
    // or negative seconds go with 0 frames.
    float seconds;
    int frames;  // frames until it must be done; 0: at once
    float frame = kFrame;
};

// Lets GoogleTest print a failing case by its name instead of as raw bytes; argument lookup finds
// it because it shares TweenCase's namespace.
std::ostream& operator<<(std::ostream& os, const TweenCase& c) { return os << c.name; }

class TweenTable : public TweenFixture, public ::testing::WithParamInterface<TweenCase> {
protected:
    void runsToTheEnd(const TweenCase& c);
};

}  // namespace

// From a tween's first counted frame on: linear to the halfway frame, still
// short of the target one frame before the end, exactly on it at the end.
void TweenTable::runsToTheEnd(const TweenCase& c) {
    // The three frames() calls add up to c.frames. For 3 frames of 0.1 s, half is 1, the runs are
    // 1, 1 and 1, and t is 0.1 / 0.3, a third of the way.
    const int half = c.frames / 2;
    frames(half, c.frame);
    const float t = static_cast<float>(half) * c.frame / c.seconds;
    EXPECT_TRUE(math::nearlyEqual(valueOf(panel, c.kind), c.from + (c.to - c.from) * t, 1e-4f));

    frames(c.frames - 1 - half, c.frame);
    EXPECT_TRUE(isTweening(panel));
    EXPECT_NE(valueOf(panel, c.kind), c.to);

    frames(1, c.frame);
    EXPECT_EQ(valueOf(panel, c.kind), c.to);
    EXPECT_FALSE(isTweening(panel));
    EXPECT_EQ(scene.extension<TweenSystem>().runningCount(), 0u);
}

TEST_P(TweenTable, RunsLinearlyAndEndsExactlyOnTheTarget) {
    const TweenCase& c = GetParam();
    setValue(panel, c.kind, c.from);
    tween(panel, c.kind, c.seconds, c.to);

    if (c.frames == 0) {
        EXPECT_EQ(valueOf(panel, c.kind), c.to);
        EXPECT_FALSE(isTweening(panel));
        frames(3);
        EXPECT_EQ(valueOf(panel, c.kind), c.to);
        return;
    }

    EXPECT_EQ(valueOf(panel, c.kind), c.from) << "nothing moves before the first frame";
    runsToTheEnd(c);
}

// Behaviours start tweens in the middle of a frame, after its clock has
// moved on: that frame's time passed before the tween began. A long frame
// makes any count of it plain.
TEST_P(TweenTable, StartedInAFrameItTakesTheSameFramesAfterThatOne) {
    const TweenCase& c = GetParam();
    setValue(panel, c.kind, c.from);
    // If this frame counted, the phase below would already finish the 0.2 s case and put the 0.5 s
    // fade at 0.5 instead of 1.
    time::beginFrame(0.25f);
    tween(panel, c.kind, c.seconds, c.to);
    scene.runPhase(FramePhase::Tweens);

    if (c.frames == 0) {
        EXPECT_EQ(valueOf(panel, c.kind), c.to);
        EXPECT_FALSE(isTweening(panel));
        return;
    }

    EXPECT_EQ(valueOf(panel, c.kind), c.from) << "the start frame shows the start value";
    runsToTheEnd(c);
}

// Each case runs through both TEST_P bodies. Its name becomes the test's suffix, so names must be
// unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Tweens, TweenTable,
    ::testing::Values(TweenCase{"AlphaFadeIn", Kind::Alpha, {1.0f, 0, 0}, {0.0f, 0, 0}, 0.5f, 30},
                      // 0.7 + (0.1 - 0.7) * 1 is not 0.1 in floating point.
                      TweenCase{"AlphaBetweenInexactValues", Kind::Alpha, {0.7f, 0, 0}, {0.1f, 0, 0}, 0.3f, 18},
                      // Three frames of 0.1 s add up to a little less than 0.3 s.
                      TweenCase{"AlphaOverWholeFramesOfATenth", Kind::Alpha, {0.0f, 0, 0}, {1.0f, 0, 0}, 0.3f, 3, 0.1f},
                      TweenCase{"PositionSlideIn", Kind::Position, {0, -580, 0}, {0, 0, 0}, 0.3f, 18},
                      TweenCase{"PositionCameraCloser", Kind::Position, {0, 3.5f, -4}, {0, 2, -2}, 0.2f, 12},
                      TweenCase{"ScaleSwell", Kind::Scale, {1, 1, 1}, {1.5f, 1.5f, 1.5f}, 1.5f, 90},
                      TweenCase{"ScaleDurationBetweenFrames", Kind::Scale, {1, 1, 1}, {1.7f, 1.7f, 1.7f}, 0.26f, 16},
                      TweenCase{"AlphaZeroSecondsIsImmediate", Kind::Alpha, {1.0f, 0, 0}, {0.0f, 0, 0}, 0.0f, 0},
                      TweenCase{"PositionZeroSecondsIsImmediate", Kind::Position, {0, 0, 0}, {0, -580, 0}, 0.0f, 0},
                      TweenCase{"ScaleNegativeSecondsIsImmediate", Kind::Scale, {1, 1, 1}, {0, 0, 0}, -1.0f, 0}),
    [](const ::testing::TestParamInfo<TweenCase>& test) { return std::string(test.param.name); });

TEST_F(TweenFixture, ASecondTweenOfTheSameKindReplacesTheFirstFromWhereItIs) {
    tweenPosition(panel, 1.0f, {12.0f, 0.0f, 0.0f});
    // 1 s is 60 frames, so 30 cover half of 12, giving 6. The second tween starts there and needs
    // 30 frames, so 15 bring it to 3.
    frames(30);
    ASSERT_TRUE(math::nearlyEqual(panel.localPosition(), {6.0f, 0.0f, 0.0f}));

    tweenPosition(panel, 0.5f, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(scene.extension<TweenSystem>().runningCount(), 1u);
    frames(15);
    EXPECT_TRUE(math::nearlyEqual(panel.localPosition(), {3.0f, 0.0f, 0.0f}));
    frames(15);
    EXPECT_EQ(panel.localPosition(), Vec3(0.0f));
    // The first tween had 30 frames left when it was replaced, enough to carry the panel to 12 had
    // it survived.
    frames(30);
    EXPECT_EQ(panel.localPosition(), Vec3(0.0f)) << "the first tween must not resume";
}

TEST_F(TweenFixture, AnImmediateTweenCancelsARunningOneAndALaterOneStartsFromIt) {
    tweenAlpha(panel, 1.0f, 0.0f);
    frames(10);
    // Ten of 60 frames leave alpha near 0.83. Zero seconds must write 0 at once and also drop the
    // running fade, which would otherwise overwrite it.
    tweenAlpha(panel, 0.0f, 0.0f);
    EXPECT_EQ(panel.alpha(), 0.0f);
    EXPECT_FALSE(isTweening(panel));

    tweenAlpha(panel, 0.2f, 1.0f);
    frames(6);
    EXPECT_NEAR(panel.alpha(), 0.5f, 1e-5f);
    frames(6);
    EXPECT_EQ(panel.alpha(), 1.0f);
}

TEST_F(TweenFixture, TweensOfOtherKindsAndOtherObjectsRunAlongside) {
    SceneObject banner = scene.createObject("Banner");
    tweenScale(panel, 1.5f, {1.5f, 1.5f, 1.5f});
    // Growth needs 90 frames and starts 30 ahead; the panel's fade needs 60 and the banner's 30.
    // The banner is done at frame 60, and the other two end together at frame 90.
    frames(30);
    tweenAlpha(panel, 1.0f, 0.0f);
    tweenAlpha(banner, 0.5f, 0.0f);
    EXPECT_EQ(scene.extension<TweenSystem>().runningCount(), 3u);

    frames(30);
    EXPECT_EQ(banner.alpha(), 0.0f);
    EXPECT_NEAR(panel.alpha(), 0.5f, 1e-5f);
    frames(30);
    EXPECT_EQ(panel.localScale(), Vec3(1.5f));
    EXPECT_EQ(panel.alpha(), 0.0f) << "growth and fade end on the same frame";
}

TEST_F(TweenFixture, TweensRunOnRealTimeWhileTheGameIsPaused) {
    time::setScale(0.0f);
    tweenAlpha(panel, 0.1f, 0.0f);
    // Written out instead of calling frames(), so the zero scaled delta can be asserted before the
    // phase runs. The fade takes 6 frames: this one and the five below.
    time::beginFrame(kFrame);
    ASSERT_EQ(time::delta(), 0.0f);
    scene.runPhase(FramePhase::Tweens);
    EXPECT_LT(panel.alpha(), 1.0f);
    frames(5);
    EXPECT_EQ(panel.alpha(), 0.0f);
}

TEST_F(TweenFixture, OnlyTheTweenPhaseAdvancesTweens) {
    tweenAlpha(panel, 0.5f, 0.0f);
    time::beginFrame(kFrame);
    scene.runPhase(FramePhase::Physics);
    scene.runPhase(FramePhase::Deliver);
    scene.runPhase(FramePhase::Animation);
    EXPECT_EQ(panel.alpha(), 1.0f);
}

TEST_F(TweenFixture, TweensOfDestroyedObjectsAreDropped) {
    SceneObject doomed = scene.createObject("Doomed", panel);
    tweenScale(doomed, 1.0f, {0.0f, 0.0f, 0.0f});
    tweenAlpha(panel, 1.0f, 0.0f);
    scene.destroy(panel);
    scene.destroyPending();
    EXPECT_FALSE(isTweening(panel));

    // Made before the next frame, so it takes over a freed object slot while
    // the old tweens still name it.
    SceneObject fresh = scene.createObject("Fresh");
    frames(1);
    EXPECT_EQ(scene.extension<TweenSystem>().runningCount(), 0u);
    // Full alpha and unit scale are a new object's defaults; either old tween writing through the
    // reused slot would have changed one of them.
    EXPECT_EQ(fresh.alpha(), 1.0f);
    EXPECT_EQ(fresh.localScale(), Vec3(1.0f));
}

TEST_F(TweenFixture, TweensGoOnWhileTheObjectIsSwitchedOff) {
    tweenAlpha(panel, 0.2f, 0.0f);
    panel.setActive(false);
    frames(12);
    EXPECT_EQ(panel.alpha(), 0.0f);
}

TEST_F(TweenFixture, AnAbsentTargetIsIgnored) {
    // One timed and one immediate call, so both paths meet an empty handle; neither may even
    // create the scene's TweenSystem.
    tweenAlpha(SceneObject{}, 0.5f, 0.0f);
    tweenPosition(SceneObject{}, 0.0f, {1.0f, 2.0f, 3.0f});
    EXPECT_FALSE(isTweening(SceneObject{}));
    EXPECT_EQ(scene.findExtension<TweenSystem>(), nullptr);
}

TEST_F(TweenFixture, EffectiveAlphaMultipliesDownTheSubtree) {
    SceneObject window = scene.createObject("Window", panel);
    SceneObject label = scene.createObject("Label", window);
    window.setAlpha(0.5f);
    label.setAlpha(0.8f);
    // 1 * 0.5 * 0.8 = 0.4 from panel down to label. With panel half faded after 15 of 30 frames it
    // is 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_FLOAT_EQ(label.effectiveAlpha(), 0.4f);
    EXPECT_FLOAT_EQ(window.effectiveAlpha(), 0.5f);

    tweenAlpha(panel, 0.5f, 0.0f);
    frames(15);
    EXPECT_NEAR(label.effectiveAlpha(), 0.2f, 1e-5f);
    EXPECT_EQ(label.alpha(), 0.8f) << "a fade of the parent leaves the child's own alpha alone";
    frames(15);
    EXPECT_EQ(label.effectiveAlpha(), 0.0f);
}
