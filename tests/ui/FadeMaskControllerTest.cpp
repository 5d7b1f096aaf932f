/*
 * Checks the screen mask's fades and the flag that callers wait on. A fade moves the mask object's
 * alpha, while the controller's own tick compares that alpha with the target and clears the flag,
 * so a fade is reported as finished one frame after the screen looks finished. Many tests here
 * therefore run one more frame between reaching the alpha and expecting the finish.
 */
#include "ui/FadeMaskController.h"

#include "UiTestScene.h"

#include <gtest/gtest.h>

namespace {

using engine::SceneObject;
using engine::SpriteWidget;

// The behaviours are added here but start in the first frame. A test can still change startAlpha
// before that frame, and has to run it before it begins a fade.
class FadeMaskControllerTest : public uitest::UiTest {
protected:
    FadeMaskControllerTest() {
        maskObj = scene.createObject("FadeMask");
        sprite = &maskObj.addBehaviour<SpriteWidget>();
        fade = &maskObj.addBehaviour<FadeMaskController>();
    }

    // Frames until the mask's alpha first equals `target`; -1 if it never does.
    int framesUntilAlpha(float target, int limit) {
        for (int i = 1; i <= limit; ++i) {
            frame();
            // Exact comparison works because a fade ends on its target value itself. Returning
            // before the check below leaves the arrival frame out of it, so the caller can test
            // the flag at that moment.
            if (maskObj.alpha() == target) return i;
            EXPECT_FALSE(fade->isFadeFinish()) << "finished early, frame " << i;
        }
        return -1;
    }

    SceneObject maskObj;
    SpriteWidget* sprite = nullptr;
    FadeMaskController* fade = nullptr;
};

TEST_F(FadeMaskControllerTest, StartAlphaCoversOrClearsTheScreen) {
    for (float start : {1.0f, 0.0f, 0.25f}) {
        // The start alpha is applied when the controller starts, so each value needs a new scene.
        engine::Scene local;
        SceneObject obj = local.createObject("FadeMask");
        obj.addBehaviour<SpriteWidget>();
        auto& controller = obj.addBehaviour<FadeMaskController>();
        controller.startAlpha = start;
        engine::app::runFrame(local, 1.0f / 60.0f);
        ASSERT_TRUE(controller.mask);
        EXPECT_EQ(controller.mask.object(), obj);
        EXPECT_EQ(obj.alpha(), start);
        EXPECT_TRUE(controller.isFadeFinish());
    }
}

TEST_F(FadeMaskControllerTest, FadeInFinishesOnTheFrameAfterTheMaskIsClear) {
    frame();
    ASSERT_EQ(maskObj.alpha(), 1.0f);
    fade->fadeIn(0.5f);
    EXPECT_FALSE(fade->isFadeFinish());
    const int clearAt = framesUntilAlpha(0.0f, 60);
    ASSERT_GT(clearAt, 0);
    // Half a second at 60 frames a second is 30 frames; one frame either way allows for rounding
    // of the summed steps.
    EXPECT_NEAR(clearAt, 30, 1);
    EXPECT_FALSE(fade->isFadeFinish()) << "the flag clears on the next tick";
    frame();
    EXPECT_TRUE(fade->isFadeFinish());
}

TEST_F(FadeMaskControllerTest, FadeOutRunsWhilePaused) {
    fade->startAlpha = 0.0f;
    frame();
    // Game time stands still from here. Both the fade and the tick that clears its flag must go on
    // regardless, or a fade begun during a pause would never end.
    engine::time::setScale(0.0f);
    fade->fadeOut(1.0f);
    const int opaqueAt = framesUntilAlpha(1.0f, 90);
    EXPECT_NEAR(opaqueAt, 60, 1);
    frame();
    EXPECT_TRUE(fade->isFadeFinish());
}

TEST_F(FadeMaskControllerTest, FadeOutOfAnOpaqueMaskClearsOnTheNextFrame) {
    frame();
    // The alpha already equals the target, so the next tick clears the flag without waiting out
    // the second.
    fade->fadeOut(1.0f);
    EXPECT_FALSE(fade->isFadeFinish());
    frame();
    EXPECT_TRUE(fade->isFadeFinish());
}

TEST_F(FadeMaskControllerTest, ZeroSecondFadeAppliesAtOnceButFinishesAtTheNextTick) {
    frame();
    fade->fadeIn(0.0f);
    EXPECT_EQ(maskObj.alpha(), 0.0f);
    EXPECT_FALSE(fade->isFadeFinish());
    frame();
    EXPECT_TRUE(fade->isFadeFinish());
}

TEST_F(FadeMaskControllerTest, SettingTheTargetAlphaEndsAPendingFade) {
    fade->startAlpha = 0.0f;
    frame();
    fade->fadeOut(5.0f);
    frame();
    ASSERT_FALSE(fade->isFadeFinish());
    // One frame into a five second fade the mask is still almost clear. Putting the alpha on the
    // target by hand is enough for the next tick to count the fade as done.
    fade->setMaskAlpha(1.0f);
    EXPECT_FALSE(fade->isFadeFinish()) << "setMaskAlpha leaves the flags to the tick";
    frame();
    EXPECT_TRUE(fade->isFadeFinish());
}

TEST_F(FadeMaskControllerTest, EitherTargetClearsBothPendingFades) {
    frame();
    // Starting halfway keeps both targets, 0 and 1, unmet while the two flags are set.
    fade->setMaskAlpha(0.5f);
    fade->fadeIn(0.2f);
    fade->fadeOut(0.2f);  // replaces the fade-in tween; both flags are set
    frame();
    EXPECT_FALSE(fade->isFadeFinish());
    // The fade takes 12 frames. It ends at 1 and never reaches the fade-in's target of 0, yet that
    // flag has to clear as well.
    frames(20);
    EXPECT_EQ(maskObj.alpha(), 1.0f);
    EXPECT_TRUE(fade->isFadeFinish());
}

TEST_F(FadeMaskControllerTest, MaskColourSetsTheColourAndTheAlphaAFadeStartsFrom) {
    frame();
    fade->setMaskColor({0.2f, 0.4f, 0.6f, 0.5f});
    EXPECT_EQ(fade->maskAlpha(), 0.5f);
    EXPECT_EQ(sprite->color.r, 0.2f);
    EXPECT_EQ(sprite->color.g, 0.4f);
    EXPECT_EQ(sprite->color.b, 0.6f);
    // The alpha must count once. If it were held by both the object and the sprite's colour, the
    // product would be 0.25.
    EXPECT_FLOAT_EQ(maskObj.effectiveAlpha() * sprite->color.a * sprite->alpha, 0.5f) << "half transparent on screen";

    fade->fadeOut(1.0f);
    frames(30);
    // The fade starts from 0.5, not from 0, so halfway through its 60 frames it stands at 0.75.
    EXPECT_NEAR(maskObj.alpha(), 0.75f, 0.02f);
    frames(31);
    EXPECT_EQ(maskObj.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(maskObj.effectiveAlpha() * sprite->color.a * sprite->alpha, 1.0f) << "fully covered";
}

TEST_F(FadeMaskControllerTest, AMaskWithoutSpriteNeverHoldsUpAWaitingCaller) {
    engine::Scene local;
    SceneObject obj = local.createObject("FadeMask");
    auto& controller = obj.addBehaviour<FadeMaskController>();
    engine::app::runFrame(local, 1.0f / 60.0f);
    // With no sprite there is no mask, and the setters leave the object's alpha at 1. No target
    // can be reached then, so the tick has to clear the flags by itself, or a caller waiting for
    // the finish would hang.
    EXPECT_FALSE(controller.mask);
    controller.setMaskAlpha(0.3f);
    controller.setMaskColor({1, 1, 1, 0.3f});
    EXPECT_EQ(obj.alpha(), 1.0f);
    for (bool out : {false, true}) {
        if (out) controller.fadeOut(0.5f);
        else controller.fadeIn(0.5f);
        EXPECT_FALSE(controller.isFadeFinish());
        engine::app::runFrame(local, 1.0f / 60.0f);
        EXPECT_TRUE(controller.isFadeFinish()) << (out ? "fade-out" : "fade-in");
    }
}

}  // namespace
