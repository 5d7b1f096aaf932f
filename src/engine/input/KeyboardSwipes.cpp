#include "engine/input/KeyboardSwipes.h"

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
    const Vec2 start = screenSize * 0.5f;
    // All at one time stamp: a track that leaves the dead zone at once is a
    // flick, never a drag, and its lift ends it as a swipe.
    for (const SwipeDirection direction : waiting_) {
        const Vec2 way = vectorOf(direction) * kLength;
        gestures.pointerDown(kPointerId, start, time);
        for (int step = 1; step <= kMoveSteps; ++step)
            gestures.pointerMove(kPointerId, start + way * (static_cast<float>(step) / kMoveSteps), time);
        gestures.pointerUp(kPointerId, start + way, time);
    }
    waiting_.clear();
}

}  // namespace engine::input
