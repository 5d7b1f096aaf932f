#include "engine/input/KeyboardInput.h"

#include "engine/input/WindowEvents.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Widgets.h"

namespace engine::input {

namespace {

FocusStep focusStepOf(Key key, bool shift) {
    switch (key) {
    case Key::Left: return FocusStep::Left;
    case Key::Right: return FocusStep::Right;
    case Key::Up: return FocusStep::Up;
    case Key::Down: return FocusStep::Down;
    default: return shift ? FocusStep::Previous : FocusStep::Next;
    }
}

SwipeDirection swipeOf(Key key) {
    switch (key) {
    case Key::Left: return SwipeDirection::Left;
    case Key::Right: return SwipeDirection::Right;
    case Key::Up: return SwipeDirection::Up;
    default: return SwipeDirection::Down;
    }
}

}  // namespace

void KeyboardInput::keyDown(Key key) {
    switch (key) {
    case Key::Shift: shift_ = true; break;
    case Key::Return:
    case Key::Space: ++presses_; break;
    case Key::Escape: pause_ = true; break;
    default: moves_.push_back({key, shift_}); break;
    }
}

void KeyboardInput::keyUp(Key key) {
    if (key == Key::Shift) shift_ = false;
}

void KeyboardInput::feed(Scene& scene, GestureService& gestures, Vec2 screenSize, float time) {
    if (!moves_.empty()) {
        KeyboardFocus& focus = scene.extension<KeyboardFocus>();
        for (const Move& m : moves_) {
            if (!focus.move(focusStepOf(m.key, m.shift)) && m.key != Key::Tab) swipes_.press(swipeOf(m.key));
        }
        moves_.clear();
    }
    swipes_.feed(gestures, screenSize, time);
}

void KeyboardInput::deliver(Scene& scene) {
    // Each press on the control focused then: a press may change the screen.
    for (; presses_ > 0; --presses_) scene.extension<KeyboardFocus>().press();
    if (pause_) {
        pause_ = false;
        clickControl(scene, WindowEvents::kPauseControl);
    }
}

}  // namespace engine::input
