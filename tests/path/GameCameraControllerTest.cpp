/*
 * Plays a small scene, a player with a camera and a look target as its children, and checks how
 * GameCameraController aims the camera and lowers it for a slide. The fixture wires the follower
 * up beside a GameController whose pause flag the tests set by hand, then steps the scene 1/64 s a
 * frame. Each test starts a slide or a pause, counts frames, and reads slidingTime, the camera's
 * local offset or its direction.
 */
#include "path/GameCameraController.h"

#include "game/GameController.h"

#include "engine/app/Frame.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;

class GameCameraControllerTest : public ::testing::Test {
protected:
    GameCameraControllerTest() {
        engine::time::reset();
        engine::time::setScale(1.0f);
        const engine::SceneObject controllerObj = scene.createObject("GameController");
        // Switched off before the behaviour is added, so GameController never joins an active
        // object; the tests use nothing of it but isPause.
        controllerObj.setActive(false);
        gc = &controllerObj.addBehaviour<GameController>();

        player = scene.createObject("Player");
        cameraObj = scene.createObject("MainCamera", player);
        cameraObj.setLocalPosition({0.0f, 3.5f, -4.0f});
        target = scene.createObject("LookTarget", player);
        target.setLocalPosition({0.0f, 1.0f, 0.0f});
        follow = &player.addBehaviour<GameCameraController>();
        follow->camera = engine::Ref<engine::Camera>(&cameraObj.addBehaviour<engine::Camera>());
        follow->target = target;
        // The first test checks facesTarget before running any frame of its own, so it rests on
        // this one.
        frame();
    }

    // 1/64 is exact in binary: 64 steps take a countdown of 1.0 to exactly 0 and 32 steps to
    // exactly 0.5. A step of 1/60 could leave a rounding rest and break the equality checks.
    void frame() { engine::app::runFrame(scene, 1.0f / 64.0f); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    bool facesTarget() const {
        const Vec3 toTarget = glm::normalize(target.position() - cameraObj.position());
        return engine::math::nearlyEqual(cameraObj.forward(), toTarget, 1e-4f);
    }
    Vec3 offset() const { return cameraObj.localPosition(); }

    engine::Scene scene;
    GameController* gc = nullptr;
    engine::SceneObject player;
    engine::SceneObject cameraObj;
    engine::SceneObject target;
    GameCameraController* follow = nullptr;
};

TEST_F(GameCameraControllerTest, FacesTheTargetEveryFrameAlsoWhilePaused) {
    EXPECT_TRUE(facesTarget());
    gc->isPause = true;
    engine::time::setScale(0.0f);
    cameraObj.rotateAround(target.position(), engine::math::kUp, 40.0f);
    target.setLocalPosition({2.0f, 0.0f, 3.0f});
    frame();
    EXPECT_TRUE(facesTarget());
}

TEST_F(GameCameraControllerTest, SlideLowersTheCameraForOneSecond) {
    follow->slidingIn();
    EXPECT_EQ(follow->slidingTime, 1.0f);
    frames(20);
    EXPECT_EQ(offset(), follow->slidingPosition);
    frames(43);  // 63 frames: just short of a second
    EXPECT_EQ(offset(), follow->slidingPosition);
    frame();
    EXPECT_EQ(follow->slidingTime, 0.0f);
    frame();
    EXPECT_GT(offset().y, 1.0f);
    EXPECT_LT(offset().y, 3.5f);
    frames(20);
    EXPECT_EQ(offset(), follow->defaultPosition);
    EXPECT_TRUE(facesTarget());
}

TEST_F(GameCameraControllerTest, SecondSlideRestartsTheLowPeriod) {
    follow->slidingIn();
    frames(32);
    follow->slidingIn();
    // 95 frames after the first slide but one short of a second after the second. Of the 21 frames
    // that follow, one ends the countdown and 20 bring the camera back up.
    frames(63);
    EXPECT_EQ(offset(), follow->slidingPosition);
    EXPECT_GT(follow->slidingTime, 0.0f);
    frames(21);
    EXPECT_EQ(offset(), follow->defaultPosition);
}

TEST_F(GameCameraControllerTest, PauseFreezesTheCountdown) {
    follow->slidingIn();
    frames(32);
    gc->isPause = true;
    frames(100);  // the clock runs, but the camera holds its countdown
    EXPECT_EQ(follow->slidingTime, 0.5f);
    gc->isPause = false;
    frames(31);
    EXPECT_EQ(offset(), follow->slidingPosition);
    frames(22);
    EXPECT_EQ(offset(), follow->defaultPosition);
}

TEST_F(GameCameraControllerTest, SlidingOutAloneLeavesTheCountdown) {
    follow->slidingIn();
    frames(20);
    follow->slidingOut();
    frames(20);
    EXPECT_EQ(offset(), follow->defaultPosition);
    EXPECT_GT(follow->slidingTime, 0.0f);
}

}  // namespace
