/*
 * Feeds WebInput the calls a web page would make for touches, mouse, keys, motion and focus, and
 * checks what reaches the game. Calls only queue up until frame() runs, apart from a few effects
 * seen at once, such as takePress and the input kinds. frame() then takes them through WebInput,
 * the gesture service and the scene in a fixed order. Results are read from three places: the
 * gesture records in seen, the clicks in log, and the device state. The gesture service and the
 * device are shared by the whole process, so the fixture resets them before and after a test.
 */
#include "engine/input/ClickLog.h"
#include "engine/ui/Widgets.h"
#include "platform/web/WebInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::input;

namespace {

// A page whose canvas is 640 x 1136 CSS pixels, so the interface canvas
// fits at scale 1: page point (320 + x, 568 - y) is canvas point (x, y).
class WebInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        GestureService::instance().reset();
        device::resetDevice();
        for (GestureEvent e : {GestureEvent::Cancel, GestureEvent::TouchStart, GestureEvent::TouchUp,
                               GestureEvent::SimpleTap, GestureEvent::SwipeEnd, GestureEvent::TouchStart2Fingers})
            GestureService::instance().subscribe(e, [this](const GestureRecord& g) { seen.push_back(g); });
        SceneObject target = scene.createObject("Target");
        log = &target.addBehaviour<ClickLog>();
        SceneObject start = scene.createObject("StartButton");
        start.setLocalPosition({0.0f, -300.0f, 0.0f});
        start.addBehaviour<Button>().onClick.push_back(Binding{target, "tapStartButton", false});
        pause = scene.createObject("PauseButton");
        pause.setLocalPosition({260.0f, 520.0f, 0.0f});
        toggle = &pause.addBehaviour<ToggleButton>();
        // The controls are started before any input is sent, so the first frame of a test already
        // finds them ready.
        scene.startPending();
        input.setCanvasRect({0.0f, 0.0f, 640.0f, 1136.0f});
    }
    void TearDown() override {
        GestureService::instance().reset();
        device::resetDevice();
    }

    // The start button's centre (0, -300) becomes page point (320, 868), and the pause control's
    // (260, 520) becomes (580, 48).
    static Vec2 page(float x, float y) { return {320.0f + x, 568.0f - y}; }

    // The order matters: input is fed first, the gesture service then updates at the same time
    // stamp and delivers its records, and WebInput delivers to the scene last. Time moves on
    // before all of this, so no frame is stamped 0.
    void frame() {
        time += 1.0f / 60.0f;
        input.feed(scene, time, 1.0f / 60.0f);
        GestureService::instance().update(time);
        GestureService::instance().deliver();
        input.deliver(scene);
    }

    // Counts since the start of the test, as seen is not cleared on the way. An event that SetUp
    // does not subscribe to would count 0 however often it happened.
    int count(GestureEvent event) const {
        int n = 0;
        for (const GestureRecord& g : seen) n += g.event == event;
        return n;
    }

    Scene scene;
    WebInput input;
    ClickLog* log = nullptr;
    SceneObject pause;
    ToggleButton* toggle = nullptr;
    std::vector<GestureRecord> seen;
    float time = 0.0f;
};

TEST_F(WebInputTest, AOneFingerTapClicksTheControlItBeganAndEndedOn) {
    struct Case {
        const char* what;
        Vec2 down, up;
        bool secondFinger;
        bool clicked;
    };
    const Case cases[] = {
        {"tap on the button", {0, -300}, {0, -300}, false, true},
        {"slid off before lifting", {0, -300}, {0, 100}, false, false},
        {"began beside the button", {0, 100}, {0, -300}, false, false},
        {"a second finger joined", {0, -300}, {0, -300}, true, false},
    };
    for (const Case& c : cases) {
        log->clicks.clear();
        input.touchStart(7, page(c.down.x, c.down.y));
        frame();
        // The second finger comes and goes while the first stays on the button, so the first both
        // begins and ends there and still must not click.
        if (c.secondFinger) {
            input.touchStart(8, page(100, 100));
            frame();
            input.touchEnd(8, page(100, 100));
            frame();
        }
        // The move and the lift fall in the same frame, so the lift has to be judged at its own
        // position and not at that of the frame before.
        input.touchMove(7, page(c.up.x, c.up.y));
        input.touchEnd(7, page(c.up.x, c.up.y));
        frame();
        EXPECT_EQ(log->clicks.size(), c.clicked ? 1u : 0u) << c.what;
        EXPECT_EQ(input.touchesDown(), 0) << c.what;
        // A third of a second of empty frames; every case uses finger 7, and most lie on or near
        // the same spot.
        for (int i = 0; i < 20; ++i) frame();  // no double tap with the next case
    }
}

TEST_F(WebInputTest, ACanvasInAWideWindowTakesClicksAndTapsWhereItStands) {
    // The canvas stands 340 px in; every pointer comes in window coordinates.
    input.setCanvasRect({340.0f, 0.0f, 640.0f, 1136.0f});
    // Page point (660, 868). Without taking off the canvas's 340 px this would be canvas x = 340,
    // outside the half width of 320, and would hit nothing.
    const Vec2 button = page(0, -300) + Vec2(340, 0);
    input.mouseDown(button);
    input.mouseMove(button);
    frame();
    input.mouseUp(button);
    frame();
    EXPECT_EQ(log->clicks.size(), 1u) << "the mouse";
    EXPECT_EQ(count(GestureEvent::SwipeEnd), 0) << "a click is no swipe";
    for (int i = 0; i < 20; ++i) frame();

    input.touchStart(1, button);
    frame();
    input.touchEnd(1, button);
    frame();
    EXPECT_EQ(log->clicks.size(), 2u) << "a finger";
    EXPECT_EQ(count(GestureEvent::SwipeEnd), 0);
}

TEST_F(WebInputTest, TouchesBecomeFingersWithYUp) {
    // A flick up the page (towards smaller page y) is an upward swipe.
    input.touchStart(1, page(0, 0));
    frame();
    input.touchMove(1, page(0, 60));
    frame();
    input.touchEnd(1, page(0, 60));
    frame();
    ASSERT_EQ(count(GestureEvent::SwipeEnd), 1);
    // Another record may follow the swipe in the same frame, so the swipe is either the last one
    // or the one before it.
    const GestureRecord& swipe = seen.back().event == GestureEvent::SwipeEnd ? seen.back() : seen[seen.size() - 2];
    // The start at 568 is the middle of the 1136 px height and reads the same with y up or down.
    // Only the difference shows the flip: about +60 here, -60 without it.
    EXPECT_GT(swipe.position.y - swipe.startPosition.y, 50.0f);
    EXPECT_NEAR(swipe.startPosition.x, 320.0f, 0.01f);
    EXPECT_NEAR(swipe.startPosition.y, 568.0f, 0.01f);
}

TEST_F(WebInputTest, BrowserIdentifiersTellFingersApartWhateverTheirValue) {
    // 0 is a real identifier here, so it cannot stand for "no finger", and the other is far too
    // large to index a small table of fingers.
    input.touchStart(0, page(-100, 0));
    input.touchStart(2147483000L, page(100, 0));
    frame();
    EXPECT_EQ(count(GestureEvent::TouchStart2Fingers), 1);
    EXPECT_EQ(GestureService::instance().fingersDown(), 2);
    input.touchStart(0, page(-50, 0));  // a start repeated for a finger already down
    input.touchEnd(99, page(0, 0));     // an end for a finger never seen
    frame();
    EXPECT_EQ(GestureService::instance().fingersDown(), 2);
    input.touchEnd(0, page(-100, 0));
    input.touchEnd(2147483000L, page(100, 0));
    frame();
    EXPECT_EQ(GestureService::instance().fingersDown(), 0);
    EXPECT_EQ(input.touchesDown(), 0);
}

TEST_F(WebInputTest, ACancelledTouchEndsWithCancelAndNoClick) {
    input.touchStart(3, page(0, -300));
    frame();
    input.touchCancel();
    frame();
    EXPECT_EQ(count(GestureEvent::Cancel), 1);
    EXPECT_EQ(count(GestureEvent::SimpleTap), 0);
    EXPECT_TRUE(log->clicks.empty());
    EXPECT_EQ(GestureService::instance().fingersDown(), 0);

    // Started and cancelled within one frame: the gesture service never saw it.
    input.touchStart(4, page(0, -300));
    input.touchCancel();
    frame();
    EXPECT_EQ(count(GestureEvent::Cancel), 1);
    // skip
    EXPECT_EQ(count(GestureEvent::TouchStart), 1);
}

TEST_F(WebInputTest, ThePageGoingToTheBackgroundCancelsTheTouchAndPauses) {
    input.touchStart(5, page(0, -300));
    frame();
    input.focusLost();
    frame();
    EXPECT_EQ(count(GestureEvent::Cancel), 1);
    EXPECT_TRUE(log->clicks.empty());
    EXPECT_TRUE(toggle->getValue()) << "a running game pauses";
    // The finger is already forgotten, so its end must neither click nor take the number of
    // fingers below zero.
    input.touchEnd(5, page(0, -300));  // the browser's late end of the cancelled finger
    frame();
    EXPECT_TRUE(log->clicks.empty());
    EXPECT_EQ(GestureService::instance().fingersDown(), 0);
}

TEST_F(WebInputTest, MotionIsReadInGAsAPhoneHeldUprightReportsIt) {
    const float g = WebInput::kGravity;
    struct Case {
        const char* what;
        Vec3 browser;
        int angle;
        Vec3 game;
    };
    // At angle 0 the game's value is the browser's divided by -kGravity: x = -0.5 g gives 0.5, and
    // lying face up gives z = -1. At 90 the game's x comes from the browser's y with its sign
    // kept, at 270 from y negated, and at 180 both x and y keep their sign. 360 must act as 0.
    const Case cases[] = {
        {"lying face up", {0, 0, g}, 0, {0, 0, -1}},
        {"upright in portrait", {0, g, 0}, 0, {0, -1, 0}},
        {"right edge dipped", {-g * 0.5f, 0, g * 0.8f}, 0, {0.5f, 0, -0.8f}},
        {"left edge dipped", {g * 0.5f, 0, g * 0.8f}, 0, {-0.5f, 0, -0.8f}},
        // Turned, the screen's right is another edge of the device.
        {"landscape 90, the device's bottom (the screen's right) dipped", {0, g * 0.5f, 0}, 90, {0.5f, 0, 0}},
        {"landscape 270, the device's top (the screen's right) dipped", {0, -g * 0.5f, 0}, 270, {0.5f, 0, 0}},
        {"upside down, the device's left (the screen's right) dipped", {g * 0.5f, 0, 0}, 180, {0.5f, 0, 0}},
        {"upside down, the screen's top dipped", {0, g * 0.5f, 0}, 180, {0, 0.5f, 0}},
        {"an angle past a full turn", {-g * 0.5f, 0, 0}, 360, {0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 a = WebInput::accelerationFromMotion(c.browser, c.angle);
        EXPECT_NEAR(a.x, c.game.x, 1e-5f) << c.what;
        EXPECT_NEAR(a.y, c.game.y, 1e-5f) << c.what;
        EXPECT_NEAR(a.z, c.game.z, 1e-5f) << c.what;
    }
}

TEST_F(WebInputTest, TheSensorSteersUnlessTheKeysLean) {
    frame();
    EXPECT_EQ(device::acceleration().x, 0.0f) << "no sensor, no keys: upright";
    // x = -0.3 g reads as 0.3 and z = g as -1, by the same change of sign as in the table above.
    input.motion({-WebInput::kGravity * 0.3f, 0.0f, WebInput::kGravity}, 0);
    ASSERT_TRUE(input.hasMotion());
    frame();
    EXPECT_NEAR(device::acceleration().x, 0.3f, 1e-5f);
    EXPECT_NEAR(device::acceleration().z, -1.0f, 1e-5f);

    EXPECT_TRUE(input.key("KeyQ", true, false));
    // Half a second is enough for the key's lean to pass -0.3; the two seconds after its release
    // give it time to fade out fully.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_LT(device::acceleration().x, -0.3f) << "the Q key leans left over the sensor";
    input.key("KeyQ", false, false);
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_NEAR(device::acceleration().x, 0.3f, 1e-5f) << "once the key's lean has eased off, the sensor again";

    const float nan = std::nanf("");
    input.motion({nan, 0.0f, 0.0f}, 0);
    frame();
    EXPECT_NEAR(device::acceleration().x, 0.3f, 1e-5f) << "a reading that is no number is dropped";
}

TEST_F(WebInputTest, KeysAsOnADesktop) {
    EXPECT_FALSE(input.key("KeyZ", true, false)) << "unused keys are left to the page";
    EXPECT_TRUE(input.key("ArrowUp", true, false));
    EXPECT_TRUE(input.key("ArrowUp", true, true)) << "auto-repeat is taken but makes no swipe";
    EXPECT_TRUE(input.key("ArrowUp", false, false));
    // The frames let the key's swipe play out. A count of exactly 1 also shows that the repeated
    // press added no second one.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(count(GestureEvent::SwipeEnd), 1);

    EXPECT_TRUE(input.key("Escape", true, false));
    frame();
    EXPECT_TRUE(toggle->getValue()) << "Escape presses the pause control";
}

TEST_F(WebInputTest, TheBackKeyIsDownForTheFrameAfterTheBrowserWentBack) {
    frame();
    EXPECT_FALSE(device::backKeyDown());
    input.backPressed();
    frame();
    EXPECT_TRUE(device::backKeyDown());
    frame();
    EXPECT_FALSE(device::backKeyDown()) << "one press, one frame";
}

TEST_F(WebInputTest, ATouchOrAKeyTellsTheHintsWhatThePlayerHasAtHand) {
    // The first flag is touch and the second the keyboard, as the calls below switch them on. A
    // new kind is added to what was known and takes none away, with no frame needed.
    device::setInputKinds({false, true});
    input.touchStart(7, page(0.0f, 0.0f));
    EXPECT_EQ(device::inputKinds(), (device::InputKinds{true, true})) << "a laptop's touch screen";

    device::setInputKinds({true, false});
    input.key("ArrowUp", false, false);
    EXPECT_EQ(device::inputKinds(), (device::InputKinds{true, false})) << "a lift alone proves nothing";
    input.key("ShiftLeft", true, false);
    EXPECT_EQ(device::inputKinds(), (device::InputKinds{true, true})) << "a keyboard joined the phone";
}

TEST_F(WebInputTest, WhatLeavesAReplayIsAPressOfAnyKindTheGameHears) {
    struct Case {
        const char* what;
        // A plain function pointer will do, as the lambdas capture nothing; they can call page
        // because it is static.
        void (*act)(WebInput&);
        bool press;
    };
    const Case cases[] = {
        {"a finger down", [](WebInput& in) { in.touchStart(7, page(0, 0)); }, true},
        {"a mouse press", [](WebInput& in) { in.mouseDown(page(0, 0)); }, true},
        {"a key of the game's", [](WebInput& in) { in.key("Space", true, false); }, true},
        {"the back key", [](WebInput& in) { in.backPressed(); }, true},
        {"a key left to the browser", [](WebInput& in) { in.key("F5", true, false); }, false},
        {"Shift alone", [](WebInput& in) { in.key("ShiftLeft", true, false); }, false},
        {"a held key repeating", [](WebInput& in) { in.key("Space", true, true); }, false},
        {"a key lifted", [](WebInput& in) { in.key("Space", false, false); }, false},
        {"the mouse moved", [](WebInput& in) { in.mouseMove(page(0, 0)); }, false},
    };
    for (const Case& c : cases) {
        // Drops the finger, button or key the last case left down, as well as a press not yet
        // taken, so the cases do not depend on their order.
        input.clear();
        c.act(input);
        EXPECT_EQ(input.takePress(), c.press) << c.what;
        // takePress clears the press as it reports it, so a second call has to come back false.
        EXPECT_FALSE(input.takePress()) << c.what << ": taken once";
    }
}

TEST_F(WebInputTest, ClearingForgetsWhatTheLastSceneWasToldAndWhatWaitsForIt) {
    input.touchStart(7, page(0, -300));
    frame();
    // No frame runs between these calls and clear, so they are still waiting, while the touch
    // above has already reached the gesture service. Both kinds must be forgotten.
    input.mouseDown(page(0, -300));
    input.key("ArrowUp", true, false);
    input.backPressed();
    input.clear();
    EXPECT_EQ(input.touchesDown(), 0);
    // The finger lifted and the mouse let go after the switch click nothing, swipe nothing.
    input.touchEnd(7, page(0, -300));
    input.mouseUp(page(0, -300));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_TRUE(log->clicks.empty());
    EXPECT_EQ(count(GestureEvent::SwipeEnd), 0);
    EXPECT_EQ(count(GestureEvent::TouchUp), 0);
    EXPECT_FALSE(device::backKeyDown());
    EXPECT_FALSE(input.takePress());
}

}  // namespace
