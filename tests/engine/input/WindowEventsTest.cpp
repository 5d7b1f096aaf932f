/*
 * Drives window input (mouse, pause key, loss of focus) through to clicks on controls and to
 * gestures. Calls on the event queue only take effect in a frame, which feeds them to the scene
 * and the gesture service, lets the service update and deliver, and finally delivers the clicks.
 * The scene holds a start button and a pause switch, both bound to a log that the tests compare.
 * The gesture service is shared, so it is reset around each test.
 */
#include "engine/input/WindowEvents.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::input;

namespace {

// Counts the clicks it is bound to, by control.
struct ClickLog : BehaviourOf<ClickLog> {
    std::vector<std::string> clicks;
    // Writes the control's name after the colon when the binding passes one, and "-" otherwise:
    // "tapPauseButton:PauseButton" against "tapStartButton:-".
    bool receive(std::string_view name, SceneObject argument) override {
        clicks.push_back(std::string(name) + ":" + (argument ? argument.name() : std::string("-")));
        return true;
    }
};

// A canvas the size of the screen (640 x 1136, scale 1): screen point
// (320 + x, 568 + y) is canvas point (x, y).
class WindowEventsTest : public ::testing::Test {
protected:
    static constexpr Vec2 kScreen{640.0f, 1136.0f};

    void SetUp() override {
        GestureService::instance().reset();
        GestureService::instance().subscribe(GestureEvent::SwipeEnd, [this](const GestureRecord&) { ++swipes; });
        GestureService::instance().subscribe(GestureEvent::Cancel, [this](const GestureRecord&) { ++cancels; });
        SceneObject target = scene.createObject("Target");
        log = &target.addBehaviour<ClickLog>();
        start = button("StartButton", {0.0f, -300.0f});
        pause = scene.createObject("PauseButton");
        pause.setLocalPosition({260.0f, 520.0f, 0.0f});
        toggle = &pause.addBehaviour<ToggleButton>();
        // The last value, true, makes the binding pass the control along as the argument; the
        // start button's binding has false there.
        toggle->onChange.push_back(Binding{target, "tapPauseButton", true});
        scene.startPending();
    }
    void TearDown() override { GestureService::instance().reset(); }

    // Looks the target up by name, so "Target" must be in the scene before the first button is
    // made.
    SceneObject button(const std::string& name, Vec2 at) {
        SceneObject o = scene.createObject(name);
        o.setLocalPosition({at, 0.0f});
        Button& b = o.addBehaviour<Button>();
        b.onClick.push_back(Binding{scene.find("Target"), "tap" + name, false});
        return o;
    }

    // Turns a canvas point into a screen point: the pause switch at (260, 520) lies at (580,
    // 1088).
    static Vec2 screen(float x, float y) { return kScreen * 0.5f + Vec2(x, y); }

    // The order matters: feeding comes first so that input queued before the call is handled in
    // this very frame, and clicks are delivered last, after the gestures.
    void frame() {
        time += 1.0f / 60.0f;
        events.feed(scene, GestureService::instance(), kScreen, time);
        GestureService::instance().update(time);
        GestureService::instance().deliver();
        events.deliver(scene);
    }

    Scene scene;
    WindowEvents events;
    ClickLog* log = nullptr;
    SceneObject start, pause;
    ToggleButton* toggle = nullptr;
    float time = 0.0f;
    int swipes = 0, cancels = 0;
};

TEST_F(WindowEventsTest, ATapClicksTheControlItBeganAndEndedOn) {
    struct Case {
        Vec2 down, up;
        std::vector<std::string> clicks;
    };
    // The start button is centred on (0, -300), so the second case wanders from 70 right and 20 up
    // to 70 left and 20 down of its centre.
    const Case cases[] = {
        {{0, -300}, {0, -300}, {"tapStartButton:-"}},
        {{70, -280}, {-70, -320}, {"tapStartButton:-"}},  // wandering inside its hit area
        {{0, -300}, {0, 0}, {}},                          // slid off before letting go
        {{0, 0}, {0, -300}, {}},                          // began outside
        {{260, 520}, {260, 520}, {"tapPauseButton:PauseButton"}},
    };
    for (const Case& c : cases) {
        log->clicks.clear();
        // Press and release fall in different frames, so the control the tap began on has to be
        // remembered between them.
        events.mouseDown(screen(c.down.x, c.down.y));
        frame();
        events.mouseMove(screen(c.up.x, c.up.y));
        events.mouseUp(screen(c.up.x, c.up.y));
        frame();
        EXPECT_EQ(log->clicks, c.clicks) << c.down.x << "," << c.down.y << " -> " << c.up.x << "," << c.up.y;
    }
    start.setActive(false);
    log->clicks.clear();
    // Here both come in one frame; the tap finds no control because the button is inactive,
    // whatever its position.
    events.mouseDown(screen(0, -300));
    events.mouseUp(screen(0, -300));
    frame();
    EXPECT_TRUE(log->clicks.empty()) << "a switched-off control takes no taps";
}

TEST_F(WindowEventsTest, TheMouseIsAlsoAFingerForGestures) {
    events.mouseDown(screen(0, 0));
    frame();
    events.mouseMove(screen(40, 0));
    // Two moves in one frame take the finger 90 pixels from its start before it lifts in the next.
    events.mouseMove(screen(90, 0));
    frame();
    events.mouseUp(screen(90, 0));
    frame();
    EXPECT_EQ(swipes, 1);
    EXPECT_EQ(GestureService::instance().fingersDown(), 0);
}

TEST_F(WindowEventsTest, ThePauseKeyPressesThePauseControl) {
    events.pausePressed();
    frame();
    EXPECT_TRUE(toggle->getValue());
    events.pausePressed();
    frame();
    EXPECT_FALSE(toggle->getValue()) << "and again to go on";
    pause.setActive(false);
    events.pausePressed();
    frame();
    EXPECT_FALSE(toggle->getValue()) << "not while the control is away";
}

TEST_F(WindowEventsTest, LosingFocusPausesARunningGameOnly) {
    events.focusLost();
    frame();
    EXPECT_TRUE(toggle->getValue());
    // The pause goes through the control's own binding, so the game hears of it as it would of a
    // click.
    EXPECT_EQ(log->clicks, (std::vector<std::string>{"tapPauseButton:PauseButton"}));
    events.focusLost();
    frame();
    EXPECT_TRUE(toggle->getValue()) << "already paused: left paused";
    EXPECT_EQ(log->clicks.size(), 1u);

    // With the switch back at false, only the inactive control can be what keeps the next loss of
    // focus from pausing.
    toggle->setValue(false);
    pause.setActive(false);
    events.focusLost();
    frame();
    EXPECT_FALSE(toggle->getValue()) << "no run (no pause control showing): nothing to pause";
}

TEST_F(WindowEventsTest, LosingFocusMidTouchCancelsItWithoutATap) {
    events.mouseDown(screen(0, -300));
    frame();
    events.focusLost();
    events.mouseUp(screen(0, -300));  // never comes from a real window; ignored if it does
    frame();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(GestureService::instance().fingersDown(), 0);
    // Losing focus still presses the pause control, so exactly that one click is expected.
    EXPECT_EQ(log->clicks, (std::vector<std::string>{"tapPauseButton:PauseButton"})) << "no start button click";
}

}  // namespace
