/*
 * Key events only change flags, a press count and a queue of moves; the scene hears of them when
 * the frame calls feed and deliver. feed offers each queued move to the keyboard focus and turns a
 * refused direction key into a swipe, which goes on to the gesture service in the same call.
 * deliver then spends the counted presses and the pause flag. Both hold a Quiet on the active
 * recorder, as keyDown and keyUp have already recorded the keys behind what they do.
 */
#include "engine/input/KeyboardInput.h"

#include "engine/core/InputRecorder.h"
#include "engine/input/WindowEvents.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Widgets.h"

#include <utility>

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

// The keys by the names on them (the lean keys are tilt, not keys).
constexpr std::pair<std::string_view, Key> kKeyNames[] = {
    {"left", Key::Left},   {"right", Key::Right},   {"up", Key::Up},       {"down", Key::Down},     {"tab", Key::Tab},
    {"shift", Key::Shift}, {"return", Key::Return}, {"space", Key::Space}, {"escape", Key::Escape},
};

}  // namespace

std::string_view keyName(Key key) {
    for (const auto& [name, k] : kKeyNames)
        if (k == key) return name;
    // An empty name means that the key has no row in the table, so a new Key needs one to be
    // recorded by name.
    return {};
}

bool keyNamed(std::string_view name, Key& out) {
    for (const auto& [candidate, key] : kKeyNames) {
        if (candidate != name) continue;
        out = key;
        return true;
    }
    return false;
}

void KeyboardInput::keyDown(Key key) {
    if (InputRecorder* recorder = activeInputRecorder()) recorder->key(true, keyName(key));
    switch (key) {
    case Key::Shift: shift_ = true; break;
    case Key::Return:
    case Key::Space: ++presses_; break;
    case Key::Escape: pause_ = true; break;
    // Shift is stored with the move because it may be up again before feed runs: Shift down, Tab
    // down, Shift up within one frame still goes back.
    default: moves_.push_back({key, shift_}); break;
    }
}

void KeyboardInput::keyUp(Key key) {
    if (InputRecorder* recorder = activeInputRecorder()) recorder->key(false, keyName(key));
    if (key == Key::Shift) shift_ = false;
}

void KeyboardInput::feed(Scene& scene, GestureService& gestures, Vec2 screenSize, float time) {
    const InputRecorder::Quiet madeByKeys(activeInputRecorder());
    if (!moves_.empty()) {
        KeyboardFocus& focus = scene.extension<KeyboardFocus>();
        for (const Move& m : moves_) {
            // A refused Tab is dropped here, since swipeOf would make it a swipe down.
            if (!focus.move(focusStepOf(m.key, m.shift)) && m.key != Key::Tab) swipes_.press(swipeOf(m.key));
        }
        moves_.clear();
    }
    swipes_.feed(gestures, screenSize, time);
}

void KeyboardInput::deliver(Scene& scene) {
    const InputRecorder::Quiet madeByKeys(activeInputRecorder());
    // Each press on the control focused then: a press may change the screen.
    for (; presses_ > 0; --presses_) scene.extension<KeyboardFocus>().press();
    if (pause_) {
        pause_ = false;
        clickControl(scene, WindowEvents::kPauseControl);
    }
}

}  // namespace engine::input
