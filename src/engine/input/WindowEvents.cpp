/*
 * Window events are queued or flagged as they come. feed replays the mouse queue to the gesture
 * service while matching each press with its release on a control, and deliver clicks the controls
 * matched, so it has to run after feed for a tap to count in the same frame. mouseDown_ follows
 * the button as events arrive, pressedControl_ as they are replayed.
 */
#include "engine/input/WindowEvents.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

#include <utility>

namespace engine::input {

void WindowEvents::mouseDown(Vec2 position) {
    if (mouseDown_) return;
    mouseDown_ = true;
    mouse_.push_back({MouseEvent::Down, position});
}

void WindowEvents::mouseMove(Vec2 position) {
    if (!mouseDown_) return;
    // Many moves can come between two frames; only the latest of a row counts.
    if (!mouse_.empty() && mouse_.back().kind == MouseEvent::Move) mouse_.back().position = position;
    else mouse_.push_back({MouseEvent::Move, position});
}

void WindowEvents::mouseUp(Vec2 position) {
    if (!mouseDown_) return;
    mouseDown_ = false;
    mouse_.push_back({MouseEvent::Up, position});
}

void WindowEvents::focusLost() {
    focusLost_ = true;
    if (mouseDown_) {
        mouseDown_ = false;
        // Only flagged, because the press may still be queued: feed replays it first and cancels
        // afterwards.
        cancelTouch_ = true;
    }
}

void WindowEvents::feed(const Scene& scene, GestureService& gestures, Vec2 screenSize, float time) {
    const CanvasFit fit = CanvasFit::forScreen(screenSize);
    for (const MouseEvent& e : mouse_) {
        switch (e.kind) {
        case MouseEvent::Down:
            pressedControl_ = controlAt(scene, fit.toCanvas(e.position));
            gestures.pointerDown(kMousePointerId, e.position, time);
            break;
        case MouseEvent::Move: gestures.pointerMove(kMousePointerId, e.position, time); break;
        case MouseEvent::Up: {
            // Sliding off a control before letting go lets it be, as on a phone.
            const SceneObject released = controlAt(scene, fit.toCanvas(e.position));
            // Two misses would compare equal as well, so a control must have been pressed in the
            // first place.
            if (pressedControl_ && released == pressedControl_) clicks_.push_back(released);
            pressedControl_ = {};
            gestures.pointerUp(kMousePointerId, e.position, time);
            break;
        }
        }
    }
    mouse_.clear();
    if (std::exchange(cancelTouch_, false)) {
        pressedControl_ = {};
        gestures.cancelAll(time);
    }
}

void WindowEvents::deliver(Scene& scene) {
    // By index: a click may switch on a window whose control is tapped next.
    for (std::size_t i = 0; i < clicks_.size(); ++i) clickObject(clicks_[i]);
    clicks_.clear();
    if (std::exchange(pausePressed_, false)) clickControl(scene, kPauseControl);
    if (std::exchange(focusLost_, false)) {
        const SceneObject pause = scene.find(kPauseControl);
        auto* toggle = pause ? pause.behaviour<ToggleButton>() : nullptr;
        // The control is a toggle: clicking it when it is already on would resume a paused run, so
        // it is clicked only while off.
        if (toggle && toggle->isEnabled() && !toggle->getValue()) clickObject(pause);
    }
}

}  // namespace engine::input
