// The shared generator's draws are written out rather than left to the
// standard library's distributions, which differ between the desktop's and
// the page's: a seed must draw the same course in both, and in later versions.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace engine;

TEST(Random, ASeedDrawsTheSameSequenceInEveryBuild) {
    // The first draws of the seed the scenario runs use, as both builds make them.
    seedRandom(20240611);
    std::vector<int> picks;
    for (int i = 0; i < 6; ++i) picks.push_back(randomInt(0, 7));
    EXPECT_EQ(picks, (std::vector<int>{6, 5, 6, 0, 4, 5}));
    EXPECT_EQ(randomInt(INT_MIN, INT_MAX), -945044257);
    EXPECT_EQ(randomInt(-1000, 1000), -372);
    EXPECT_EQ(randomValue(), 0x1.01ed8p-3f);
    EXPECT_EQ(randomValue(), 0x1.1128f2p-1f);
    EXPECT_EQ(randomValue(), 0x1.527218p-6f);
}

TEST(Random, DrawsStayInTheirRanges) {
    seedRandom(3);
    struct Range {
        int min, max;
    };
    for (const Range r :
         {Range{-3, 4}, Range{0, 1}, Range{10, 13}, Range{INT_MIN, INT_MIN + 2}, Range{INT_MAX - 1, INT_MAX}})
        for (int i = 0; i < 2000; ++i) {
            const int v = randomInt(r.min, r.max);
            ASSERT_GE(v, r.min);
            ASSERT_LT(v, r.max);
        }
    EXPECT_EQ(randomInt(5, 5), 5);
    EXPECT_EQ(randomInt(5, 2), 5);
    for (int i = 0; i < 20000; ++i) {
        const float v = randomValue();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}
