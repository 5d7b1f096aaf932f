#include "ClickLog.h"
#include "engine/input/KeyboardInput.h"
#include "engine/input/WindowEvents.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::input;

namespace {

// A menu of three focusable buttons, in drawing order A, B, C:
//        A (0, 100)
//        B (0, 0)      C (200, 0)
// beside a button that is not focusable, a focusable one switched off, and
// the pause switch, which is no focus target.
class KeyboardInputTest : public ::testing::Test {
protected:
    static constexpr Vec2 kScreen{640.0f, 1136.0f};

    void SetUp() override {
        GestureService::instance().reset();
        GestureService::instance().subscribe(
            GestureEvent::SwipeEnd, [this](const GestureRecord& g) { swipes.push_back(g.position - g.startPosition); });
        target = scene.createObject("Target");
        log = &target.addBehaviour<ClickLog>();
        menu = scene.createObject("Menu");
        button("A", {0.0f, 100.0f}, true);
        button("B", {0.0f, 0.0f}, true);
        button("C", {200.0f, 0.0f}, true);
        button("Plain", {0.0f, -100.0f}, false);
        button("Hidden", {0.0f, -200.0f}, true).setActive(false);
        SceneObject pause = scene.createObject("PauseButton");
        pause.addBehaviour<ToggleButton>().onChange.push_back(Binding{target, "tapPauseButton", false});
        scene.startPending();
    }
    void TearDown() override { GestureService::instance().reset(); }

    SceneObject button(const std::string& name, Vec2 at, bool focusable) {
        SceneObject o = scene.createObject(name, menu);
        o.setLocalPosition({at, 0.0f});
        Button& b = o.addBehaviour<Button>();
        b.focusable = focusable;
        b.onClick.push_back(Binding{target, "tap" + name, false});
        return o;
    }

    std::string focusedName() {
        const SceneObject f = scene.extension<KeyboardFocus>().focused();
        return f ? f.name() : "none";
    }

    // One frame's input and delivery, as the frame loop runs them.
    void frame(std::initializer_list<Key> down) {
        for (Key k : down) keys.keyDown(k);
        keys.feed(scene, GestureService::instance(), kScreen, 0.0f);
        GestureService::instance().update(0.0f);
        GestureService::instance().deliver();
        keys.deliver(scene);
    }

    Scene scene;
    SceneObject target;
    SceneObject menu;
    ClickLog* log = nullptr;
    KeyboardInput keys;
    std::vector<Vec2> swipes;
};

TEST_F(KeyboardInputTest, FocusStepsGoToTheNearestControlOnThatSideAndRoundInDrawingOrder) {
    KeyboardFocus& focus = scene.extension<KeyboardFocus>();
    struct Step {
        FocusStep step;
        const char* expected;
    };
    const Step steps[] = {
        {FocusStep::Down, "A"},  // the first key takes the focus up on the first control
        {FocusStep::Down, "B"},  // not "Plain": it is no focus target
        {FocusStep::Down, "B"},  // nothing focusable below
        {FocusStep::Right, "C"},    {FocusStep::Right, "C"},    {FocusStep::Left, "B"},
        {FocusStep::Up, "A"},       {FocusStep::Right, "C"},  // to the side and down, the only one
        {FocusStep::Next, "A"},                               // round the end
        {FocusStep::Previous, "C"}, {FocusStep::Previous, "B"}, {FocusStep::Next, "C"},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(focus.move(s.step));
        EXPECT_EQ(focusedName(), s.expected) << "after step " << static_cast<int>(s.step);
    }
}

TEST_F(KeyboardInputTest, FocusFollowsTheScreenAndGivesTheKeysUpWithoutFocusableControls) {
    KeyboardFocus& focus = scene.extension<KeyboardFocus>();
    EXPECT_EQ(focusedName(), "none") << "nothing is focused before a key asks";
    focus.move(FocusStep::Down);
    focus.move(FocusStep::Right);
    ASSERT_EQ(focusedName(), "C");
    menu.child("C").setActive(false);
    EXPECT_EQ(focusedName(), "none");
    EXPECT_TRUE(focus.move(FocusStep::Right));
    EXPECT_EQ(focusedName(), "A") << "a control gone: the next key starts at the first";

    menu.setActive(false);
    EXPECT_FALSE(focus.move(FocusStep::Down));
    EXPECT_FALSE(focus.press());
    EXPECT_EQ(focusedName(), "none");
    EXPECT_TRUE(log->clicks.empty());
}

TEST_F(KeyboardInputTest, ArrowsMoveTheFocusWhileAFocusableControlIsUpAndSwipeOtherwise) {
    frame({Key::Down, Key::Down, Key::Right});
    EXPECT_EQ(focusedName(), "C");
    EXPECT_TRUE(swipes.empty()) << "arrows taken by the focus make no swipe";
    frame({Key::Shift, Key::Tab});
    EXPECT_EQ(focusedName(), "B") << "Shift+Tab goes back";
    keys.keyUp(Key::Shift);
    frame({Key::Tab});
    EXPECT_EQ(focusedName(), "C");
    frame({Key::Return});
    frame({Key::Space});
    EXPECT_EQ(log->clicks, (std::vector<std::string>{"tapC", "tapC"}));

    // The run: no focusable control, so the arrows are swipes, whole in the
    // frame of the key; Tab and Return do nothing.
    menu.setActive(false);
    log->clicks.clear();
    frame({Key::Up, Key::Tab, Key::Return});
    EXPECT_EQ(swipes, (std::vector<Vec2>{{0.0f, KeyboardSwipes::kLength}}));
    EXPECT_TRUE(log->clicks.empty());
}

TEST_F(KeyboardInputTest, ReturnOnAFreshScreenPressesItsFirstControl) {
    frame({Key::Return});
    EXPECT_EQ(log->clicks, (std::vector<std::string>{"tapA"}));
}

TEST_F(KeyboardInputTest, EscapePressesThePauseControl) {
    frame({Key::Escape});
    EXPECT_EQ(log->clicks, (std::vector<std::string>{"tapPauseButton"}));
    EXPECT_TRUE(scene.find(WindowEvents::kPauseControl).behaviour<ToggleButton>()->getValue());
}

}  // namespace
