// One finger on the screen for the self-playing mode: a swipe is pressed at
// the screen centre, moved in three equal steps over the next three frames
// and lifted in the fifth, exactly like a scripted swipe.
#pragma once

#include "engine/core/Math.h"

class PilotFinger {
public:
    static constexpr int kMoveFrames = 3;
    // Frames from the press to the lift, the lift included.
    static constexpr int kStrokeFrames = kMoveFrames + 1;
    static constexpr float kPixels = 80.0f;

    PilotFinger(engine::Vec2 screenSize, int pointerId);

    // Starts a stroke in `direction` (screen pixels, y up); refused while a
    // stroke is still under way.
    bool start(engine::Vec2 direction);
    // Feeds this frame's part of the stroke to the gesture service.
    void step(float realTime);
    bool busy() const { return step_ >= 0; }

private:
    engine::Vec2 centre_;
    engine::Vec2 direction_{0.0f};
    int pointerId_;
    int step_ = -1;
};
