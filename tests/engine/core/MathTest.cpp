/*
 * Checks the engine's angle, rotation and smoothing helpers against values worked out by hand.
 * Rotations are compared through the vectors or Euler angles they yield, not their components,
 * since q and -q are the same rotation.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
void expectNear(Vec3 actual, Vec3 expected, float epsilon = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, epsilon);
    EXPECT_NEAR(actual.y, expected.y, epsilon);
    EXPECT_NEAR(actual.z, expected.z, epsilon);
}
}  // namespace

TEST(Math, EulerAnglesRoundTripIntoTheZeroTo360Range) {
    struct Case {
        Vec3 in;
        Vec3 out;
    } cases[] = {
        {{32.84234f, 0, 0}, {32.84234f, 0, 0}}, {{0, -180, 0}, {0, 180, 0}}, {{-10, 0, 0}, {350, 0, 0}},
        {{10, 270, 30}, {10, 270, 30}},         {{0, 0, -90}, {0, 0, 270}},
    };
    for (const Case& c : cases) expectNear(math::toEuler(math::fromEuler(c.in)), c.out);
}

TEST(Math, AxesFollowTheLeftHandedConvention) {
    // Yaw 90 turns forward to the right; a positive pitch looks down.
    expectNear(math::fromEuler({0, 90, 0}) * math::kForward, {1, 0, 0});
    expectNear(math::fromEuler({90, 0, 0}) * math::kForward, {0, -1, 0});
    // z is applied before x and y: roll first, then pitch, then yaw.
    const Quat q = math::fromEuler({90, 90, 0});
    // Pitch 90 carries up (0, 1, 0) to (0, 0, 1), then yaw 90 carries that to (1, 0, 0). With yaw
    // first, up would stay put and end at (0, 0, 1).
    expectNear(q * math::kUp, {1, 0, 0});
}

TEST(Math, LookRotationPointsForwardAtTheTarget) {
    const Quat q = math::lookRotation({0, 0, -1});
    expectNear(q * math::kForward, {0, 0, -1});
    expectNear(math::toEuler(q), {0, 180, 0});
    // Straight down is parallel to the up axis, which leaves the roll open, so just the forward
    // direction is checked.
    const Quat down = math::lookRotation({0, -1, 0});
    expectNear(down * math::kForward, {0, -1, 0});
}

TEST(Math, SmoothDampArrivesWithoutOvershooting) {
    float velocity = 0.0f;
    float x = 0.0f;
    float previous = 0.0f;
    for (int i = 0; i < 600; ++i) {
        x = math::smoothDamp(x, 10.0f, velocity, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(x, 10.0f);
        ASSERT_GE(x, previous);
        previous = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);
    Vec3 v(0.0f);
    Vec3 p(0.0f);
    // 18 steps of 1/60 s make the 0.3 s smoothing time.
    for (int i = 0; i < 18; ++i) p = math::smoothDamp(p, Vec3(10.0f, 0, 0), v, 0.3f, 1.0f / 60.0f);
    // After one smoothing time a critically damped spring has covered 1 - 3/e^2 of the way.
    EXPECT_NEAR(p.x, 5.94f, 0.05f);
}

TEST(Math, DeltaAngleTakesTheShortWay) {
    EXPECT_FLOAT_EQ(math::deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(math::deltaAngle(10, 350), -20);
    // In float, 360 - 1e-7 rounds to 360 itself, which is outside the range; the expected answer
    // is 0.
    EXPECT_FLOAT_EQ(math::wrapDegrees(-1e-7f), 0.0f);
}
