// Interface pieces that follow the device in hand: the words of a hint, the
// place of an object held to the screen's edges, a switch's picture, and
// the vibration switch kept with the records.
#include "ui/InputHint.h"
#include "ui/ScreenEdge.h"
#include "ui/SwitchIcon.h"
#include "ui/VibrationSwitch.h"

#include "UiTestScene.h"

#include "engine/core/SettingsStore.h"
#include "engine/input/Gestures.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::device::InputKinds;
using engine::device::SafeArea;

// Device state belongs to the whole process, not to the scene. It is reset on both sides of a
// test, so values left by another suite don't leak in and values set here don't leak out.
class DeviceAwareTest : public uitest::UiTest {
protected:
    DeviceAwareTest() { engine::device::resetDevice(); }
    ~DeviceAwareTest() override { engine::device::resetDevice(); }
};

// The two flags are touch, then keyboard. Touch alone picks the touch words and both together pick
// the combined words, but an empty choice falls back to the keyboard words: {true, true} with an
// empty combined text gives "swipe or arrow keys", not "swipe". With neither flag set the keyboard
// words are used too.
TEST(InputHintPick, NamesWhatThePlayerHasAtHand) {
    const std::string keys = "swipe or arrow keys", touch = "swipe", both = "swipe or keys";
    struct Case {
        const char* what;
        InputKinds kinds;
        std::string touchText, bothText;
        std::string expected;
    } cases[] = {
        {"a desktop", {false, true}, touch, both, keys},
        {"a phone", {true, false}, touch, both, touch},
        {"a tablet with a keyboard", {true, true}, touch, both, both},
        {"both, with no words of their own", {true, true}, touch, "", keys},
        {"a phone, a hint with no touch words", {true, false}, "", both, keys},
        {"nothing known", {false, false}, touch, both, keys},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputHint::pick(c.kinds, keys, c.touchText, c.bothText), c.expected) << c.what;
}

// The label's own text serves as the keyboard wording. The hint overwrites the label, so it has to
// keep that text aside to be able to bring it back at the end.
TEST_F(DeviceAwareTest, AHintFollowsTheDeviceAndShowsTheRightWordsWhenItComesUp) {
    engine::device::setInputKinds({true, false});
    SceneObject page = scene.createObject("Page");
    page.setActive(false);
    SceneObject text = scene.createObject("Text");
    text.setParent(page, false);
    auto& label = text.addBehaviour<engine::TextLabel>();
    label.text = "press a key";
    auto& hint = text.addBehaviour<InputHint>();
    hint.touch = "swipe";
    hint.both = "swipe or press a key";
    scene.startPending();
    frame();

    // No frame runs between this call and the check, so the hint must set its words while the page
    // is being activated. Waiting for the next update would show the wrong words for a frame.
    page.setActive(true);
    EXPECT_EQ(label.text, "swipe") << "in the frame the page comes up";
    engine::device::setInputKinds({true, true});
    frame();
    EXPECT_EQ(label.text, "swipe or press a key");
    engine::device::setInputKinds({false, true});
    frame();
    EXPECT_EQ(label.text, "press a key") << "the data's own text comes back";
}

// The shift on an axis is the room between the canvas and the screen's edge, less the inset on
// that side, in the direction of the edge. It can turn against that direction: with no room and a
// top inset of 40 the result is 0 - 40 = -40. An edge component of 0 leaves its axis alone.
TEST(ScreenEdgeShift, HoldsTheEdgesOfTheScreenClearOfItsNotchAndBars) {
    // A phone of 390 x 844: the canvas fits by its width (scale 390 / 640)
    // and leaves 124.7 canvas pixels of room above and below it.
    const float scale = 390.0f / 640.0f;
    const float room = (844.0f / scale - 1136.0f) * 0.5f;
    // After the screen size the insets come in the order top, right, bottom, left, in screen
    // pixels, so they are divided by the scale. For the 852 x 1136 screen the scale is 1 and the
    // room at the sides is (852 - 640) / 2 = 106: a right inset of 12 leaves 94, and a left inset
    // of 6 leaves 100, negative because it points left.
    struct Case {
        const char* what;
        SafeArea area;
        Vec2 edge;
        Vec2 expected;
    } cases[] = {
        {"no screen known (desktop, headless)", {}, {1.0f, 1.0f}, {0.0f, 0.0f}},
        {"a screen of the canvas's shape", {{640.0f, 1136.0f}}, {1.0f, 1.0f}, {0.0f, 0.0f}},
        {"a tall phone, top", {{390.0f, 844.0f}}, {0.0f, 1.0f}, {0.0f, room}},
        {"a tall phone, bottom right", {{390.0f, 844.0f}}, {1.0f, -1.0f}, {0.0f, -room}},
        {"under a notch", {{390.0f, 844.0f}, 59.0f, 0.0f, 34.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, room - 59.0f / scale}},
        {"above the home bar",
         {{390.0f, 844.0f}, 59.0f, 0.0f, 34.0f, 0.0f},
         {0.0f, -1.0f},
         {0.0f, -room + 34.0f / scale}},
        {"a notch taller than the room moves it down",
         {{640.0f, 1136.0f}, 40.0f, 0.0f, 0.0f, 0.0f},
         {0.0f, 1.0f},
         {0.0f, -40.0f}},
        {"a wide column, right and left", {{852.0f, 1136.0f}, 0.0f, 12.0f, 0.0f, 0.0f}, {1.0f, 0.0f}, {94.0f, 0.0f}},
        {"left", {{852.0f, 1136.0f}, 0.0f, 0.0f, 0.0f, 6.0f}, {-1.0f, 0.0f}, {-100.0f, 0.0f}},
        {"an axis left as laid out", {{390.0f, 844.0f}, 59.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Vec2 shift = ScreenEdge::shift(c.edge, c.area);
        // The tolerance, in canvas pixels, absorbs the rounding of the float divisions by the
        // scale.
        EXPECT_NEAR(shift.x, c.expected.x, 0.01f) << c.what;
        EXPECT_NEAR(shift.y, c.expected.y, 0.01f) << c.what;
    }
}

// Hit testing has to use the shifted place. As laid out, the button covers canvas y from 465 to
// 575, which is 520 with half of 110 on either side.
TEST_F(DeviceAwareTest, AButtonHeldToTheTopIsPressedWhereItIsDrawn) {
    SceneObject pause = scene.createObject("PauseButton");
    pause.setLocalPosition({260.0f, 520.0f, 0.0f});
    pause.addBehaviour<engine::ToggleButton>().hitSize = {110.0f, 110.0f};
    pause.addBehaviour<ScreenEdge>().edge = {1.0f, 1.0f};
    scene.startPending();
    frame();
    EXPECT_EQ(pause.localPosition().y, 520.0f) << "no screen known: as laid out";

    engine::device::setSafeArea({{390.0f, 844.0f}, 59.0f, 0.0f, 0.0f, 0.0f});
    frame();
    // The point is built in screen pixels with y counted up from the bottom, then converted back
    // by the same fit. The canvas fills the width here, so 60 canvas pixels in from the right edge
    // is 320 - 60 = 260, the button's own x.
    const engine::CanvasFit fit = engine::CanvasFit::forScreen({390.0f, 844.0f});
    // 48 canvas pixels below the notch, as the canvas's top is 48 above it.
    const Vec2 underNotch = fit.toCanvas({390.0f - 60.0f * fit.scale, 844.0f - 59.0f - 48.0f * fit.scale});
    EXPECT_EQ(engine::controlAt(scene, underNotch), pause);
    // The shift is about 27.7 (room of 124.5 less 59 / 0.609 = 96.8), which lifts the button's
    // lower edge from 465 to about 492.7. A press at 470 hit it before and must miss it now.
    EXPECT_FALSE(engine::controlAt(scene, {260.0f, 470.0f}))
        << "no longer where the canvas's corner put its lower edge";

    // The widget has to work from the position it was laid out at. If it added shifts to the
    // current position, the button would not return to exactly 520.
    engine::device::setSafeArea({});
    frame();
    EXPECT_EQ(pause.localPosition().y, 520.0f) << "its own place comes back";
}

// The value is changed once by a click and once by setValue, with a frame after each. The picture
// therefore has to follow the toggle's value, whichever way it was changed.
TEST_F(DeviceAwareTest, ASwitchShowsItsState) {
    SceneObject object = scene.createObject("PauseButton");
    auto& sprite = object.addBehaviour<engine::SpriteWidget>();
    auto& toggle = object.addBehaviour<engine::ToggleButton>();
    object.addBehaviour<SwitchIcon>();
    scene.startPending();
    frame();
    EXPECT_EQ(sprite.shape, engine::SpriteShape::Pause);
    toggle.click();
    frame();
    EXPECT_EQ(sprite.shape, engine::SpriteShape::Play) << "a play sign while paused";
    toggle.setValue(false);
    frame();
    EXPECT_EQ(sprite.shape, engine::SpriteShape::Pause);
}

// The base constructor resets the device first, so vibration support must be switched on here,
// after it; without it the switch hides itself. The settings store is shared by the process and is
// closed on both sides, so no test works on a store that another left open.
class VibrationSwitchTest : public DeviceAwareTest {
protected:
    VibrationSwitchTest() {
        engine::SettingsStore::instance().close();
        engine::device::setCanVibrate(true);
    }
    ~VibrationSwitchTest() override { engine::SettingsStore::instance().close(); }

    // The pause screen's switch as the scene lays it out.
    engine::ToggleButton& makeSwitch() {
        button = scene.createObject("VibrationButton");
        auto& toggle = button.addBehaviour<engine::ToggleButton>();
        toggle.value = true;
        // The binding targets the button itself, where the VibrationSwitch sits, so a click on the
        // toggle reaches it as "changed".
        toggle.onChange.push_back(engine::Binding{button, "changed", false});
        button.addBehaviour<VibrationSwitch>();
        SceneObject text = scene.createObject("Label");
        text.setParent(button, false);
        label = &text.addBehaviour<engine::TextLabel>();
        // The label is in place before the behaviours start, because the switch writes its words
        // at that point. Starting them here lets the tests check the toggle and label without
        // running a frame.
        scene.startPending();
        return toggle;
    }

    SceneObject button;
    engine::TextLabel* label = nullptr;
};

// The stored key is the inverse of the toggle: 1 means off. A save that has no entry for it
// therefore reads as on.
TEST_F(VibrationSwitchTest, IsOnAtFirstAndItsChoiceIsKept) {
    engine::ToggleButton& toggle = makeSwitch();
    EXPECT_TRUE(toggle.getValue());
    EXPECT_TRUE(engine::device::vibrationOn());
    EXPECT_EQ(label->text, "vibration on");

    toggle.click();
    EXPECT_FALSE(engine::device::vibrationOn());
    EXPECT_EQ(engine::settings::getInt(VibrationSwitch::kOffKey), 1);
    EXPECT_EQ(label->text, "vibration off");
    // With the switch off, a request to vibrate must leave nothing behind to be taken, so 0 comes
    // back instead of 60.
    engine::device::vibrate(60);
    EXPECT_EQ(engine::device::takeVibration(), 0);
}

// makeSwitch lays the toggle out as on, so starting has to correct it to off. That correction must
// not count as a new choice, which is why the device is checked again before the click.
TEST_F(VibrationSwitchTest, ShowsTheChoiceTheDeviceWasGiven) {
    engine::settings::setInt(VibrationSwitch::kOffKey, 1);
    engine::device::setVibrationOn(false);
    engine::ToggleButton& toggle = makeSwitch();
    EXPECT_FALSE(toggle.getValue());
    EXPECT_FALSE(engine::device::vibrationOn());
    EXPECT_EQ(label->text, "vibration off");
    toggle.click();
    EXPECT_TRUE(engine::device::vibrationOn());
    EXPECT_EQ(engine::settings::getInt(VibrationSwitch::kOffKey), 0);
}

TEST_F(VibrationSwitchTest, ADeviceThatCannotBuzzDoesNotShowIt) {
    // Set before makeSwitch, because the switch decides whether to show itself when it starts.
    engine::device::setCanVibrate(false);
    makeSwitch();
    EXPECT_FALSE(button.activeSelf()) << "no switch on a desktop's pause screen";
}

}  // namespace
