/*
 * Plays a swipe from a frame counter that start() sets to 0 and step() advances.
 */
#include "autoplay/PilotFinger.h"

#include "engine/input/Gestures.h"

PilotFinger::PilotFinger(engine::Vec2 screenSize, int pointerId) : centre_(screenSize * 0.5f), pointerId_(pointerId) {}

bool PilotFinger::start(engine::Vec2 direction) {
    if (busy()) return false;
    direction_ = direction;
    step_ = 0;
    return true;
}

void PilotFinger::step(float realTime) {
    if (!busy()) return;
    engine::GestureService& gestures = engine::GestureService::instance();
    // Steps 1, 2 and 3 lie about 27, 53 and 80 pixels from the centre.
    const engine::Vec2 at = centre_ + direction_ * (kPixels * static_cast<float>(step_) / kMoveFrames);
    if (step_ == 0) gestures.pointerDown(pointerId_, centre_, realTime);
    else if (step_ <= kMoveFrames) gestures.pointerMove(pointerId_, at, realTime);
    else gestures.pointerUp(pointerId_, centre_ + direction_ * kPixels, realTime);
    // After the lift at step 4 the counter returns to -1, so start() accepts a new stroke.
    step_ = step_ >= kStrokeFrames ? -1 : step_ + 1;
}
