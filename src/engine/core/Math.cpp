/*
 * Implements the rotation, angle, easing and saturating helpers on top of glm. Both Euler
 * conversions share one order of axes, so a change to one must be matched in the other. The angle
 * functions go through wrapDegrees, and the scalar spring runs through the vector one, so each
 * rule is kept in a single place.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

Quat identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

Quat angleAxis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis)); }

Quat fromEuler(Vec3 degrees) {
    return angleAxis(degrees.y, kUp) * angleAxis(degrees.x, kRight) * angleAxis(degrees.z, kForward);
}

float wrapDegrees(float degrees) {
    // fmod keeps the sign of its input: -390 gives -30, which the next line lifts to 330.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // fmod of a tiny negative value rounds up to exactly 360.
    if (wrapped >= 360.0f) wrapped = 0.0f;
    return wrapped;
}

Vec3 toEuler(Quat q) {
    q = glm::normalize(q);
    const Vec3 right = q * kRight;
    const Vec3 up = q * kUp;
    const Vec3 forward = q * kForward;
    // With the order y * x * z, the turned forward axis is (sin y cos x, -sin x, cos y cos x), so
    // its height alone gives the pitch.
    const float sinPitch = -forward.y;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // The limit is about a quarter of a degree from vertical. Nearer than that the atan2 arguments
    // below shrink towards zero, and rounding could push the sine past 1, where asin has no
    // answer.
    if (std::abs(sinPitch) > 0.99999f) {
        // Looking straight up or down: yaw and roll share one axis; put it all in yaw.
        x = sinPitch > 0.0f ? 90.0f : -90.0f;
        y = std::atan2(-right.z, right.x) * kRadToDeg;
        z = 0.0f;
    } else {
        x = std::asin(sinPitch) * kRadToDeg;
        y = std::atan2(forward.x, forward.z) * kRadToDeg;
        z = std::atan2(right.y, up.y) * kRadToDeg;
    }
    return {wrapDegrees(x), wrapDegrees(y), wrapDegrees(z)};
}

Quat lookRotation(Vec3 forward, Vec3 worldUp) {
    const float length = glm::length(forward);
    if (length < 1e-6f) return identity();
    forward /= length;
    // The order of the operands matters: up cross forward gives right, as y cross z gives x.
    Vec3 right = glm::cross(worldUp, forward);
    if (glm::length(right) < 1e-6f) {
        // Forward is parallel to up: any right axis at a right angle will do.
        right = glm::cross(kForward, forward);
        // Reached when forward lies along both worldUp and the z axis.
        if (glm::length(right) < 1e-6f) right = kRight;
    }
    right = glm::normalize(right);
    const Vec3 up = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
}

Quat slerp(Quat from, Quat to, float t) { return glm::slerp(from, to, t); }
// t is not clamped here, so values outside 0 to 1 go past the ends.
Vec3 lerp(Vec3 from, Vec3 to, float t) { return from + (to - from) * t; }
float lerp(float from, float to, float t) { return from + (to - from) * t; }
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    // One axis of the vector spring: its length clamp and overshoot test
    // reduce to the scalar ones.
    Vec3 v(velocity, 0.0f, 0.0f);
    const float result = smoothDamp(Vec3(current, 0.0f, 0.0f), Vec3(target, 0.0f, 0.0f), v, smoothTime, dt, maxSpeed).x;
    velocity = v.x;
    return result;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt, float maxSpeed) {
    if (dt <= 0.0f) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x). From 0 towards 10 at rest, with smoothTime 1 and dt 0.5, x is 1 and
    // decay about 0.368; the result is about 2.63 and the velocity about 7.37.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float changeLength = glm::length(change);
    if (changeLength > maxChange) change *= maxChange / changeLength;
    const Vec3 limitedTarget = current - change;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    Vec3 result = limitedTarget + (change + temp) * decay;
    // A positive product means the result passed the real target, so it stops there at rest.
    if (glm::dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = Vec3(0.0f);
    }
    return result;
}

float deltaAngle(float from, float to) {
    // From 350 to 10 gives 20; from 10 to 350 gives 340, then -20.
    float delta = wrapDegrees(to - from);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

bool nearlyEqual(Vec3 a, Vec3 b, float epsilon) {
    return std::abs(a.x - b.x) <= epsilon && std::abs(a.y - b.y) <= epsilon && std::abs(a.z - b.z) <= epsilon;
}

int saturatedInt(double value) {
    // Only not-a-number differs from itself. This and the range checks come before the cast, which
    // is undefined for values an int cannot hold.
    if (!(value == value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int saturatedAdd(int a, int b) { return saturatedInt(static_cast<double>(a) + static_cast<double>(b)); }

}  // namespace engine::math
