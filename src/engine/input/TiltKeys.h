// Leaning the device from a desktop: while Q or E is held (or the left stick
// is pushed) the accelerometer's x eases toward a lean to that side, and back
// to upright once let go, the way a phone is tilted and straightened.
#pragma once

namespace engine::input {

class TiltKeys {
public:
    static constexpr float kLean = 0.6f;      // accelerometer x at a full lean
    static constexpr float kEaseRate = 4.0f;  // per second
    static constexpr float kStickDeadZone = 0.2f;

    // Keys win over the stick; both keys together cancel out.
    void setKeys(bool left, bool right);
    // -1 full left .. 1 full right; a broken reading counts as centred.
    void setStick(float x);
    float target() const;
    // Eases toward the target over `seconds` and returns the new value.
    float step(float seconds);
    float value() const { return value_; }

private:
    bool left_ = false;
    bool right_ = false;
    float stick_ = 0.0f;
    float value_ = 0.0f;
};

}  // namespace engine::input
