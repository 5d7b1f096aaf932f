/*
 * Checks how a lean follows keys or a stick over time: it closes in on its target exponentially,
 * and settles exactly on it. Each test sets the input, steps the time and reads the lean back.
 */
#include "engine/input/TiltKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine::input;

namespace {

// Steps in sixtieths of a second, rounded to whole frames: 0.25 s is 15 steps.
float holdFor(TiltKeys& tilt, float seconds) {
    const int frames = static_cast<int>(std::lround(seconds * 60.0f));
    for (int i = 0; i < frames; ++i) tilt.step(1.0f / 60.0f);
    return tilt.value();
}

TEST(TiltKeysTest, LeaningEasesTowardItsTarget) {
    struct Case {
        bool left, right;
        float stick;
        float seconds;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The gap to the target shrinks by exp(-4t): a right key held for 0.25 s gives 0.6 * (1 -
    // exp(-1)), about 0.38. After 3 s the rest is far below the tolerance.
    const Case cases[] = {
        {true, false, 0.0f, 1.0f, -0.6f * (1.0f - std::exp(-4.0f))},
        {false, true, 0.0f, 0.25f, 0.6f * (1.0f - std::exp(-1.0f))},
        {true, true, 0.0f, 1.0f, 0.0f},    // both keys cancel out
        {false, false, 0.5f, 3.0f, 0.3f},  // half a push, half a lean
        {false, false, -1.0f, 3.0f, -0.6f},
        {false, false, 0.15f, 3.0f, 0.0f},  // inside the dead zone
        {false, false, 7.0f, 3.0f, 0.6f},   // a stick cannot push past full
        {false, false, nan, 3.0f, 0.0f},
        {false, true, -1.0f, 3.0f, 0.6f},  // the key wins over the stick
    };
    for (const Case& c : cases) {
        TiltKeys tilt;
        tilt.setKeys(c.left, c.right);
        tilt.setStick(c.stick);
        EXPECT_NEAR(holdFor(tilt, c.seconds), c.expected, 2e-3f)
            << c.left << c.right << " stick " << c.stick << " for " << c.seconds;
    }
}

TEST(TiltKeysTest, LettingGoStraightensAgainAndNeverOvershoots) {
    TiltKeys tilt;
    tilt.setKeys(false, true);
    holdFor(tilt, 1.0f);
    tilt.setKeys(false, false);
    const float after = holdFor(tilt, 0.25f);
    EXPECT_GT(after, 0.0f);
    EXPECT_LT(after, 0.6f * std::exp(-1.0f) + 1e-3f);
    // Pure decay would still leave about a millionth here, so the lean has to snap to zero.
    EXPECT_EQ(holdFor(tilt, 3.0f), 0.0f) << "upright exactly, not nearly";

    tilt.setKeys(true, false);
    EXPECT_EQ(tilt.step(10.0f), -TiltKeys::kLean) << "one long step lands on the lean";
    EXPECT_EQ(tilt.step(0.0f), -TiltKeys::kLean);
    EXPECT_EQ(tilt.step(-1.0f), -TiltKeys::kLean) << "time never runs back";
    EXPECT_EQ(tilt.step(std::numeric_limits<float>::infinity()), -TiltKeys::kLean);
}

}  // namespace
