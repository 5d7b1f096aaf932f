#include "engine/input/KeyboardSwipes.h"

#include <algorithm>

namespace engine::input {

Vec2 KeyboardSwipes::vectorOf(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::Left: return {-1.0f, 0.0f};
        case SwipeDirection::Right: return {1.0f, 0.0f};
        case SwipeDirection::Up: return {0.0f, 1.0f};
        case SwipeDirection::Down: return {0.0f, -1.0f};
    }
    return {0.0f, 0.0f};
}

void KeyboardSwipes::press(SwipeDirection direction) {
    if (waiting_.size() < kMaxWaiting) waiting_.push_back(direction);
}

void KeyboardSwipes::feed(GestureService& gestures, Vec2 screenSize, float time) {
    if (step_ < 0) {
        if (waiting_.empty()) return;
        direction_ = vectorOf(waiting_.front());
        waiting_.pop_front();
        start_ = screenSize * 0.5f;
        step_ = 0;
        gestures.pointerDown(kPointerId, start_, time);
        return;
    }
    ++step_;
    const Vec2 at = start_ + direction_ * (kLength * static_cast<float>(std::min(step_, kMoveFrames)) / kMoveFrames);
    if (step_ <= kMoveFrames) {
        gestures.pointerMove(kPointerId, at, time);
    } else {
        gestures.pointerUp(kPointerId, at, time);
        step_ = -1;
    }
}

}  // namespace engine::input
