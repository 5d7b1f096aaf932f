// Direction keys (and a controller's d-pad) as swipes: each press becomes a
// whole pointer track from the middle of the screen — pressed, moved in a few
// steps, lifted — fed at once in the frame the key went down, so the runner
// acts in that very frame as it would on a finger's lift. It goes on a pointer
// of its own so that mouse drags and scripted swipes never mix with it.
#pragma once

#include "engine/input/Gestures.h"

#include <vector>

namespace engine::input {

enum class SwipeDirection { Left, Right, Up, Down };

class KeyboardSwipes {
public:
    static constexpr int kPointerId = 2;
    // The track's moves between its press and its lift: a swipe in progress
    // is reported on each, further along every time.
    static constexpr int kMoveSteps = 3;
    static constexpr float kLength = 80.0f;  // screen pixels
    // Presses beyond this many in one frame are dropped: keys hammered
    // between two frames must not pile up swipes.
    static constexpr std::size_t kMaxWaiting = 3;

    void press(SwipeDirection direction);
    // Once a frame, before gestures are recognised: every swipe pressed
    // since the last feed, one after the other.
    void feed(GestureService& gestures, Vec2 screenSize, float time);
    bool idle() const { return waiting_.empty(); }

    static Vec2 vectorOf(SwipeDirection direction);  // unit, y up

private:
    std::vector<SwipeDirection> waiting_;
};

}  // namespace engine::input
