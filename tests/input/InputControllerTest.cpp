/*
 * Checks how swipes become turns, slides and jumps during a run, and camera movement while it is
 * paused. Most tests build a gesture record and hand it straight to the InputController's
 * handlers, then read the result from the GameController and the CharaController. One test sends
 * pointer events through the gesture service instead, to check that the handlers are subscribed
 * just while the object is enabled. The fixture makes the few scene objects these classes need and
 * collects the log lines.
 */
#include "input/InputController.h"

#include "course/CharaController.h"
#include "game/GameController.h"

#include "engine/app/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vec2;
using engine::Vec3;

// The gesture service and the clock are shared by the whole process, so the constructor resets
// both, and the service is reset again at the end to leave no subscriptions to the next test.
class InputControllerTest : public ::testing::Test {
protected:
    InputControllerTest() {
        engine::time::reset();
        engine::time::setScale(1.0f);
        engine::GestureService::instance().reset();
        logId_ = engine::log::addListener(
            [this](engine::log::Level, std::string_view line) { logLines.emplace_back(line); });

        const engine::SceneObject controllerObj = scene.createObject("GameController");
        controllerObj.setActive(false);  // its scene stays as the test sets it
        gc = &controllerObj.addBehaviour<GameController>();
        player = scene.createObject("Player");
        character = scene.createObject("Character", player);
        chara = &character.addBehaviour<CharaController>();
        cameraObj = scene.createObject("MainCamera", player);
        cameraObj.setLocalPosition({0.0f, 0.0f, -4.0f});
        gc->player = player;
        gc->character = character;
        gc->mainCamera = engine::Ref<engine::Camera>(&cameraObj.addBehaviour<engine::Camera>());
        // Swipes steer the runner only in this scene, so the tests begin in it.
        gc->scene = GameScene::GAME;

        inputObj = scene.createObject("Input");
        input = &inputObj.addBehaviour<InputController>();
        frame();
    }
    ~InputControllerTest() override {
        engine::log::removeListener(logId_);
        engine::GestureService::instance().reset();
    }

    void frame() { engine::app::runFrame(scene, 1.0f / 64.0f); }

    // Here v is the whole way since the touch began and delta only the latest movement. The two
    // are set apart because steering goes by the first and the paused camera by the second.
    static engine::GestureRecord record(engine::GestureEvent event, Vec2 v, Vec2 delta = Vec2(0.0f)) {
        engine::GestureRecord g;
        g.event = event;
        g.startPosition = {300.0f, 500.0f};
        g.position = g.startPosition + v;
        g.deltaPosition = delta;
        return g;
    }
    // Called between two swipes of one test, so that a turn, jump or slide from the first is not
    // taken for the result of the second.
    void clearRunner() {
        gc->turnDir = turnDirection::none;
        gc->turnTime = 0.0f;
        chara->ClearGroundCount();
        chara->slidingTime = 0.0f;
    }
    // A quick flick with one finger from (300, 500) by `v`, through the gesture service.
    void flick(Vec2 v) {
        auto& service = engine::GestureService::instance();
        const float t = engine::time::realNow();
        service.pointerDown(0, {300.0f, 500.0f}, t);
        service.pointerMove(0, Vec2{300.0f, 500.0f} + v * 0.5f, t + 0.03f);
        service.pointerMove(0, Vec2{300.0f, 500.0f} + v, t + 0.06f);
        service.pointerUp(0, Vec2{300.0f, 500.0f} + v, t + 0.08f);
        frame();
    }
    bool logged(const std::string& line) const {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }

    engine::Scene scene;
    GameController* gc = nullptr;
    engine::SceneObject player;
    engine::SceneObject character;
    engine::SceneObject cameraObj;
    engine::SceneObject inputObj;
    CharaController* chara = nullptr;
    InputController* input = nullptr;
    std::vector<std::string> logLines;

private:
    int logId_ = 0;
};

enum class Outcome { Nothing, Left, Right, Slide, Jump };

// The same vector is tried twice: moving is the result expected while the finger is still down,
// and lifted the one when it leaves the screen.
struct SwipeCase {
    const char* name;
    Vec2 v;
    Outcome moving;
    Outcome lifted;
};

class InputControllerSwipeTest : public InputControllerTest, public ::testing::WithParamInterface<SwipeCase> {
protected:
    // The order matters if more than one is set: a jump or slide is reported before a turn, so
    // Left or Right also tells that the runner neither jumped nor slid.
    Outcome outcome() const {
        if (chara->isJump) return Outcome::Jump;
        if (chara->isSliding) return Outcome::Slide;
        if (gc->turnDir == turnDirection::left) return Outcome::Left;
        if (gc->turnDir == turnDirection::right) return Outcome::Right;
        return Outcome::Nothing;
    }
};

// A sideways swipe turns at once, while the finger is still moving, whereas a jump or slide waits
// until it lifts.
TEST_P(InputControllerSwipeTest, DecidesFromTheVectorSinceTheTouchBegan) {
    const SwipeCase& c = GetParam();
    clearRunner();
    // The small delta of (1, 1) is far from every vector in the table, so a decision taken from it
    // would fail the turning cases.
    input->On_Swipe(record(engine::GestureEvent::Swipe, c.v, {1.0f, 1.0f}));
    EXPECT_EQ(outcome(), c.moving) << "while moving";
    if (c.moving == Outcome::Left || c.moving == Outcome::Right) {
        // Half a second, the time for which the requested turn stays pending.
        EXPECT_EQ(gc->turnTime, 0.5f);
    }
    EXPECT_EQ(input->m_swipeX, c.v.x);
    EXPECT_EQ(input->m_swipeY, c.v.y);

    // Without this, a turn made while moving would still be set and would pass for the result of
    // the lift.
    clearRunner();
    input->On_SwipeEnd(record(engine::GestureEvent::SwipeEnd, c.v));
    EXPECT_EQ(outcome(), c.lifted) << "when lifted";
    EXPECT_TRUE(logged("Swipe:" + engine::toText(c.v)));
    EXPECT_TRUE(logged("Swipe End:" + engine::toText(c.v)));
}

// The longer axis decides, and its length must exceed 20: -20.5 turns left, but exactly 20 does
// nothing either way. Equal lengths count as vertical, so (25, 25) jumps on lifting and does not
// turn. (15, -10) is sideways but too short. The names become part of the test names, so they must
// be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, InputControllerSwipeTest,
    ::testing::Values(SwipeCase{"Left", {-30.0f, 10.0f}, Outcome::Left, Outcome::Left},
                      SwipeCase{"Right", {30.0f, 10.0f}, Outcome::Right, Outcome::Right},
                      SwipeCase{"JustBeyondLeft", {-20.5f, 0.0f}, Outcome::Left, Outcome::Left},
                      SwipeCase{"SidewaysAtThreshold", {20.0f, 5.0f}, Outcome::Nothing, Outcome::Nothing},
                      SwipeCase{"LeftAtThreshold", {-20.0f, 5.0f}, Outcome::Nothing, Outcome::Nothing},
                      SwipeCase{"DownAtThreshold", {5.0f, -20.0f}, Outcome::Nothing, Outcome::Nothing},
                      SwipeCase{"SidewaysShort", {15.0f, -10.0f}, Outcome::Nothing, Outcome::Nothing},
                      SwipeCase{"Down", {10.0f, -25.0f}, Outcome::Nothing, Outcome::Slide},
                      SwipeCase{"Up", {10.0f, 25.0f}, Outcome::Nothing, Outcome::Jump},
                      SwipeCase{"TieCountsAsVertical", {25.0f, 25.0f}, Outcome::Nothing, Outcome::Jump},
                      SwipeCase{"TieDownward", {-25.0f, -25.0f}, Outcome::Nothing, Outcome::Slide},
                      SwipeCase{"UpAtThreshold", {5.0f, 20.0f}, Outcome::Nothing, Outcome::Nothing}),
    [](const auto& test) { return std::string(test.param.name); });

// Values are rounded to one decimal, 12.26 to 12.3, and whole numbers keep their ".0".
TEST_F(InputControllerTest, LogLinesUseOneDecimal) {
    input->On_Swipe(record(engine::GestureEvent::Swipe, {12.26f, -3.0f}));
    input->On_SwipeEnd(record(engine::GestureEvent::SwipeEnd, {-7.0f, 0.5f}));
    EXPECT_TRUE(logged("Swipe:(12.3, -3.0)"));
    EXPECT_TRUE(logged("Swipe End:(-7.0, 0.5)"));
}

// Both vectors are long enough to act during a run, so it is the TITLE scene that stops them. The
// log line is written all the same.
TEST_F(InputControllerTest, SwipeOutsideTheRunRequestsNothing) {
    gc->scene = GameScene::TITLE;
    input->On_Swipe(record(engine::GestureEvent::Swipe, {-40.0f, 0.0f}));
    input->On_SwipeEnd(record(engine::GestureEvent::SwipeEnd, {0.0f, -40.0f}));
    EXPECT_EQ(gc->turnDir, turnDirection::none);
    EXPECT_EQ(gc->turnTime, 0.0f);
    EXPECT_FALSE(chara->isSliding);
    EXPECT_TRUE(logged("Swipe End:(0.0, -40.0)"));
}

// While paused, the handlers leave the runner, the stored swipe and the log alone, and only the
// camera moves.
TEST_F(InputControllerTest, PausedSwipeSwingsTheCameraAroundTheCharacter) {
    gc->isPause = true;
    // Removes lines logged while the fixture was built, so the checks for an empty log concern
    // these swipes only.
    logLines.clear();
    character.setPosition({0.0f, 1.0f, 0.0f});
    cameraObj.setPosition({0.0f, 1.0f, -4.0f});
    // Each swipe turns the camera by its delta and not by the whole vector, one degree per unit:
    // two deltas of 5 make 10 degrees, although v is -60 and then -80.
    input->On_Swipe(record(engine::GestureEvent::Swipe, {-60.0f, 0.0f}, {5.0f, 0.0f}));
    input->On_Swipe(record(engine::GestureEvent::Swipe, {-80.0f, 0.0f}, {5.0f, 0.0f}));
    EXPECT_NEAR(cameraObj.eulerAngles().y, 10.0f, 1e-3f);
    const float a = glm::radians(10.0f);
    // The camera stays 4 away from the character while it swings, so 10 degrees take it from (0,
    // 1, -4) to about (-0.69, 1, -3.94).
    EXPECT_TRUE(engine::math::nearlyEqual(cameraObj.position(), {-4.0f * std::sin(a), 1.0f, -4.0f * std::cos(a)}));
    EXPECT_EQ(gc->turnDir, turnDirection::none);
    EXPECT_EQ(input->m_swipeX, 0.0f);
    EXPECT_TRUE(logLines.empty());

    // Vertical movement turns about the world's x axis through the character.
    cameraObj.setPosition({0.0f, 1.0f, -4.0f});
    // Position and rotation both go back to the start, or the earlier 10 degrees would tilt the
    // expected result.
    cameraObj.setRotation(engine::math::identity());
    input->On_Swipe(record(engine::GestureEvent::Swipe, {0.0f, 30.0f}, {0.0f, 90.0f}));
    // A quarter turn carries the camera from 4 behind the character to 4 above it, and with the
    // character at height 1 that is 5.
    EXPECT_TRUE(engine::math::nearlyEqual(cameraObj.position(), {0.0f, 5.0f, 0.0f}, 1e-3f));

    const Vec3 before = cameraObj.position();
    // A lift of 80 upwards would be a jump in a running game; while paused it must not even move
    // the camera.
    input->On_SwipeEnd(record(engine::GestureEvent::SwipeEnd, {0.0f, 80.0f}));
    EXPECT_EQ(cameraObj.position(), before);
    EXPECT_FALSE(chara->isJump);
    EXPECT_TRUE(logLines.empty());
}

// Follows the subscription through enabling, disabling, enabling twice and destruction. After each
// change a flick shows whether the handlers still hear the service.
TEST_F(InputControllerTest, GesturesArriveThroughTheServiceOnlyWhileEnabled) {
    flick({0.0f, 80.0f});
    EXPECT_TRUE(chara->isJump);
    EXPECT_EQ(input->m_swipeY, 80.0f);

    clearRunner();
    inputObj.setActive(false);
    // Lets a frame pass after the switch, so the flick comes when the object has been disabled for
    // certain.
    frame();
    flick({0.0f, 80.0f});
    EXPECT_FALSE(chara->isJump);

    inputObj.setActive(true);
    frame();
    input->onEnabled();  // a repeated enable must not subscribe twice
    flick({-80.0f, 0.0f});
    EXPECT_EQ(gc->turnDir, turnDirection::left);
    // One subscription per handler: the turn window was set, not stacked.
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "Swipe End:(-80.0, 0.0)"), 1);

    clearRunner();
    // A destroyed controller must have left the service, or the next flick would call handlers of
    // an object that no longer exists.
    scene.destroy(inputObj);
    frame();
    flick({80.0f, 0.0f});
    EXPECT_EQ(gc->turnDir, turnDirection::none);
}

}  // namespace
