/*
 * Plays finger strokes through the gesture service during a run and checks how they reach the
 * figure, the turn state and the camera. The fixture starts a run with an input controller in the
 * scene; the tests then put pointer events between frames and read the game state, the triggers
 * and the log. Strokes are tried in play, on the title and in a pause, where their effects differ.
 */
#include "support/GameFixture.h"

#include "input/InputController.h"

#include "engine/core/Time.h"
#include "engine/input/Gestures.h"

#include <cmath>

namespace {

using engine::Vec2;
using engine::Vec3;

// An easy run with the swipe input in the scene; gestures go through the
// gesture service as a finger would make them.
class SwipesInRunTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        scene.createObject("Input").addBehaviour<InputController>();
        startRun(GameMode::EASY);
        frames(4);
        // Drops what starting the run recorded, so that exact comparisons such as the single Jump
        // trigger see only what the gesture caused.
        clearRecords();
    }
    // A quick stroke from the middle of the screen through `via` to `to`, lifted in the next frame.
    void stroke(Vec2 via, Vec2 to) {
        auto& service = engine::GestureService::instance();
        const Vec2 start{320.0f, 568.0f};
        // The clock is read once and later events are stamped from it, so the stroke lasts 0.06
        // seconds by its stamps however long the frames take.
        const float t = engine::time::realNow();
        service.pointerDown(0, start, t);
        service.pointerMove(0, start + via, t + 0.02f);
        frame();
        service.pointerMove(0, start + to, t + 0.04f);
        frame();
        service.pointerUp(0, start + to, t + 0.06f);
        frame();
    }
    // Compass angle of the camera around the figure, in degrees.
    float cameraBearing() const {
        // Height plays no part: a camera at -z of the figure gives 180 degrees, one at +x gives
        // 90.
        const Vec3 d = mainCameraObj.position() - character.position();
        return glm::degrees(std::atan2(d.x, d.z));
    }
};

TEST_F(SwipesInRunTest, UpwardStrokeJumpsWhenLifted) {
    stroke({0.0f, 20.0f}, {0.0f, 60.0f});
    EXPECT_TRUE(chara().isJump);
    EXPECT_EQ(triggers, std::vector<std::string>{"Jump"});
}

TEST_F(SwipesInRunTest, SidewaysThenUpTurnsWhileMovingAndJumpsAtTheEnd) {
    auto& service = engine::GestureService::instance();
    const Vec2 start{320.0f, 568.0f};
    const float t = engine::time::realNow();
    service.pointerDown(0, start, t);
    service.pointerMove(0, start + Vec2{40.0f, 0.0f}, t + 0.02f);
    frame();
    EXPECT_EQ(gc->turnDir, turnDirection::right);
    EXPECT_FALSE(chara().isJump);
    service.pointerMove(0, start + Vec2{40.0f, 90.0f}, t + 0.04f);
    service.pointerUp(0, start + Vec2{40.0f, 90.0f}, t + 0.06f);
    frame();
    EXPECT_TRUE(chara().isJump);
    EXPECT_EQ(gc->turnDir, turnDirection::right);
    runFor(0.5f);
    EXPECT_EQ(gc->turnDir, turnDirection::none);
}

TEST_F(SwipesInRunTest, DownwardStrokeOnTheTitleReachesNothing) {
    gc->scene = GameScene::TITLE;
    stroke({-30.0f, 0.0f}, {-30.0f, -80.0f});
    EXPECT_EQ(gc->turnDir, turnDirection::none);
    EXPECT_FALSE(chara().isSliding);
    EXPECT_FALSE(logged("sliding failed"));
    // The lift was still reported, with its whole offset from the start, so the missing turn and
    // slide do not come from a lost gesture.
    EXPECT_TRUE(logged("Swipe End:(-30.0, -80.0)"));
}

TEST_F(SwipesInRunTest, WhilePausedAStrokeSwingsTheCameraAndTheLiftIsIgnored) {
    ASSERT_TRUE(click("PauseButton"));
    ASSERT_TRUE(gc->isPause);
    runFor(0.5f);  // the pause tween has brought the camera in
    const float before = cameraBearing();
    const float distance = glm::length(mainCameraObj.position() - character.position());
    logLines.clear();
    stroke({15.0f, 0.0f}, {30.0f, 0.0f});
    frame();
    // One degree per unit of sideways travel: two moves of 15 make 30. deltaAngle keeps the
    // difference right where the bearing wraps at 180.
    EXPECT_NEAR(engine::math::deltaAngle(before, cameraBearing()), 30.0f, 0.01f);
    EXPECT_NEAR(glm::length(mainCameraObj.position() - character.position()), distance, 1e-3f);
    const Vec3 toFigure = glm::normalize(character.position() - mainCameraObj.position());
    EXPECT_TRUE(engine::math::nearlyEqual(mainCameraObj.forward(), toFigure, 1e-3f));
    EXPECT_EQ(gc->turnDir, turnDirection::none);
    EXPECT_TRUE(logLines.empty());
}

}  // namespace
