// Direction keys (and a controller's d-pad) as swipes: each press becomes a
// short pointer track from the middle of the screen over a few frames, the
// flick a finger would make, on a pointer of its own so that mouse drags and
// scripted swipes never mix with it.
#pragma once

#include "engine/input/Gestures.h"

#include <deque>

namespace engine::input {

enum class SwipeDirection { Left, Right, Up, Down };

class KeyboardSwipes {
public:
    static constexpr int kPointerId = 2;
    // The track moves over this many frames after its press, then lifts.
    static constexpr int kMoveFrames = 3;
    static constexpr float kLength = 80.0f;  // screen pixels
    // Presses beyond this many waiting swipes are dropped: a held-down key
    // hammered by auto-repeat must not queue swipes for seconds to come.
    static constexpr std::size_t kMaxWaiting = 3;

    // Queued; the swipe starts at the next feed after the one before it ends.
    void press(SwipeDirection direction);
    // Once a frame, before gestures are recognised: the swipe in progress
    // goes one step on (press, moves, lift on successive frames).
    void feed(GestureService& gestures, Vec2 screenSize, float time);
    bool idle() const { return step_ < 0 && waiting_.empty(); }

    static Vec2 vectorOf(SwipeDirection direction);  // unit, y up

private:
    std::deque<SwipeDirection> waiting_;
    int step_ = -1;  // frames since the press of the swipe in progress; -1 none
    Vec2 start_{0.0f};
    Vec2 direction_{0.0f};
};

}  // namespace engine::input
