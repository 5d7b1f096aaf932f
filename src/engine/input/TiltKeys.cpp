/*
 * Keys and stick are stored as they come, target turns them into one goal, and step eases the
 * value toward it at a pace that does not depend on the frame rate.
 */
#include "engine/input/TiltKeys.h"

#include <algorithm>
#include <cmath>

namespace engine::input {

void TiltKeys::setKeys(bool left, bool right) {
    left_ = left;
    right_ = right;
}

void TiltKeys::setStick(float x) { stick_ = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f; }

float TiltKeys::target() const {
    if (left_ || right_) return (right_ ? kLean : 0.0f) - (left_ ? kLean : 0.0f);
    if (std::abs(stick_) < kStickDeadZone) return 0.0f;
    return stick_ * kLean;
}

float TiltKeys::step(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return value_;
    const float goal = target();
    // A frame of 1/60 s closes about 6.4% of the gap, 1 - exp(-4/60).
    value_ += (goal - value_) * (1.0f - std::exp(-kEaseRate * seconds));
    // An exponential ease never quite arrives; close enough is there.
    if (std::abs(goal - value_) < 1e-3f) value_ = goal;
    return value_;
}

}  // namespace engine::input
