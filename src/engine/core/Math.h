// The world's maths: value types and the conventions every part of the game
// relies on (left-handed, y up, z forward; Euler degrees applied z, x, then y).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <limits>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct ColorRGBA {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    bool operator==(const ColorRGBA&) const = default;
};

namespace math {

constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};

Quat identity();

// Degrees, applied z first, then x, then y (rotation = y * x * z).
Quat fromEuler(Vec3 degrees);
// Each angle in [0, 360).
Vec3 toEuler(Quat rotation);

Quat angleAxis(float degrees, Vec3 axis);
// The rotation whose forward axis points along `forward` with `up` as close to
// `worldUp` as possible; a zero or vertical forward keeps a usable result.
Quat lookRotation(Vec3 forward, Vec3 worldUp = kUp);

Quat slerp(Quat from, Quat to, float t);
Vec3 lerp(Vec3 from, Vec3 to, float t);
float lerp(float from, float to, float t);
float clamp01(float v);

// Critically damped spring toward `target`: the easing a follower uses to
// slide toward a point. `velocity` is carried between calls by the caller.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = std::numeric_limits<float>::infinity());
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = std::numeric_limits<float>::infinity());

// Wraps degrees into [0, 360).
float wrapDegrees(float degrees);
// The shortest signed difference between two angles in degrees, in (-180, 180].
float deltaAngle(float from, float to);

bool nearlyEqual(Vec3 a, Vec3 b, float epsilon = 1e-4f);

// Counters and scores are 32-bit (so are the records they become): past the
// ends they stay at the end instead of wrapping. Not-a-number counts as 0.
int saturatedInt(double value);
int saturatedAdd(int a, int b);

}  // namespace math
}  // namespace engine
