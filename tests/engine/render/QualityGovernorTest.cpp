/*
 * Drives a QualityGovernor with made-up frame times and checks which quality levels it moves to.
 * No real time passes: each test computes a frame's duration from the current level, feeds it to
 * addFrame and notes the level whenever that reports a change. This closes the loop, since a
 * change of level alters the next frame's cost. The tests cover stepping down and climbing back,
 * fixed levels, invalid durations and the growing wait between failed climbs.
 */
#include "engine/render/QualityGovernor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using engine::render::Quality;
using engine::render::QualityGovernor;

namespace {

// Level 0 is the highest quality and larger indices are lower ones, so the last index is the
// floor.
constexpr std::size_t kFloor = QualityGovernor::kLevels.size() - 1;

// A fake clock: each frame takes what `frameTime` says for the level it is
// drawn at, for `seconds` of frames. Returns the levels changed to, in order.
std::vector<std::size_t> play(QualityGovernor& governor, double seconds,
                              const std::function<double(std::size_t level)>& frameTime) {
    std::vector<std::size_t> changes;
    // The check comes before the frame, so a phase may overrun by part of a frame: 0.2 seconds of
    // 0.25-second frames plays exactly one.
    for (double t = 0.0; t < seconds;) {
        const double dt = frameTime(governor.levelIndex());
        t += dt;
        if (governor.addFrame(dt)) changes.push_back(governor.levelIndex());
    }
    return changes;
}

std::function<double(std::size_t)> steady(double seconds) {
    return [seconds](std::size_t) { return seconds; };
}

std::string levels(const std::vector<std::size_t>& changes) {
    std::string s;
    for (std::size_t level : changes) s += std::to_string(level) + " ";
    return s;
}

}  // namespace

TEST(QualityGovernor, FollowsSustainedFrameTimesOnly) {
    struct Phase {
        double seconds;
        std::function<double(std::size_t)> frameTime;
    };
    // One frame of a quarter second every `every` frames, 60 a second otherwise.
    const auto spikes = [](int every) {
        // The counter lives in the closure and carries on from call to call. With every = 30, 29
        // normal frames and one spike take about 0.73 seconds, a mean of 24 ms, so a governor that
        // followed the plain average would see a slow machine.
        return [every, n = 0](std::size_t) mutable { return ++n % every == 0 ? 0.25 : 1.0 / 60.0; };
    };
    struct Case {
        const char* name;
        std::vector<Phase> phases;
        std::vector<std::size_t> changes;
    };
    const double vsync = 1.0 / 60.0;
    // In the last two cases, 1.2 seconds at 30 ms is enough for one step down but not two. The
    // second phase then ends either shortly before the governor tries the level above or shortly
    // after it.
    const std::vector<Case> cases = {
        {"steady slow steps down to the floor and stops", {{20.0, steady(0.030)}}, {1, 2, 3}},
        {"far too slow steps down just as surely", {{8.0, steady(0.1)}}, {1, 2, 3}},
        {"steady fast climbs back to the top", {{20.0, steady(0.030)}, {5.0, steady(0.008)}}, {1, 2, 3, 2, 1, 0}},
        {"60 a second at the top stays", {{30.0, steady(vsync)}}, {}},
        {"a single slow frame changes nothing", {{3.0, steady(vsync)}, {0.2, steady(0.25)}, {5.0, steady(vsync)}}, {}},
        {"a slow frame now and then changes nothing", {{30.0, spikes(30)}}, {}},
        {"between slow and roomy holds until it tries the level above",
         {{1.2, steady(0.030)}, {QualityGovernor::kProbe - 1.5, steady(0.015)}},
         {1}},
        {"under vertical sync a level that holds 60 tries the one above",
         {{1.2, steady(0.030)}, {QualityGovernor::kProbe + 1.5, steady(vsync)}},
         {1, 0}},
    };
    for (const Case& c : cases) {
        // One governor lives through all phases of a case, so what it learnt in the first carries
        // into the next.
        QualityGovernor governor(Quality::Auto);
        std::vector<std::size_t> changes;
        for (const Phase& phase : c.phases) {
            const std::vector<std::size_t> more = play(governor, phase.seconds, phase.frameTime);
            changes.insert(changes.end(), more.begin(), more.end());
        }
        EXPECT_EQ(changes, c.changes) << c.name << ": went to " << levels(changes);
    }
}

TEST(QualityGovernor, FixedLevelsNeverChange) {
    struct Case {
        Quality quality;
        std::size_t level;
    };
    // Medium is index 2, so level 1 is not the fixed level of any of these three.
    for (const Case& c : {Case{Quality::High, 0}, Case{Quality::Medium, 2}, Case{Quality::Low, kFloor}}) {
        QualityGovernor governor(c.quality);
        EXPECT_FALSE(governor.adaptive());
        EXPECT_EQ(governor.levelIndex(), c.level);
        // Very slow and then very fast frames would push an adaptive governor both ways.
        EXPECT_TRUE(play(governor, 20.0, steady(0.1)).empty());
        EXPECT_TRUE(play(governor, 20.0, steady(0.004)).empty());
        EXPECT_EQ(governor.levelIndex(), c.level);
        // Compares addresses: both calls must return a reference to the same table entry, not to a
        // copy.
        EXPECT_EQ(&QualityGovernor::fixedLevel(c.quality), &governor.level());
    }
    EXPECT_EQ(&QualityGovernor::fixedLevel(Quality::Auto), &QualityGovernor::kLevels[0]) << "pictures draw high";
}

TEST(QualityGovernor, IgnoresTimesThatAreNoDuration) {
    QualityGovernor governor(Quality::Auto);
    // Starts from the floor, where a zero or negative time mistaken for a very fast frame would
    // show up as a climb.
    play(governor, 20.0, steady(0.030));
    ASSERT_EQ(governor.levelIndex(), kFloor);
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL})
        for (int i = 0; i < 200; ++i) EXPECT_FALSE(governor.addFrame(bad));
    EXPECT_EQ(governor.levelIndex(), kFloor);
}

// A machine where the top level misses 60 and the next holds it: the
// governor settles on the next one, and each climb that fails waits longer
// than the one before, so the picture does not flicker.
TEST(QualityGovernor, ClimbsThatFailWaitLongerEachTime) {
    struct Case {
        const char* name;
        bool verticalSync;
        std::vector<double> work;  // seconds a frame takes at each level
        std::size_t settled;
    };
    // With sync, level 0 takes 25 ms and misses 16.7 ms while level 1 needs 14 ms and holds it.
    // Without sync, 30 and 21 ms both miss and level 2 holds at 15 ms. Each list needs an entry
    // for every level, as it is indexed by the current one.
    const std::vector<Case> cases = {
        {"vertical sync", true, {0.025, 0.014, 0.010, 0.005}, 1},
        {"no sync", false, {0.030, 0.021, 0.015, 0.006}, 2},
    };
    for (const Case& c : cases) {
        QualityGovernor governor(Quality::Auto);
        double t = 0.0;
        std::vector<double> climbsAboveSettled;  // when they happened
        std::size_t worst = 0;
        while (t < 600.0) {
            const double work = c.work[governor.levelIndex()];
            // Under sync a frame never appears shorter than 16.7 ms, so 14, 10 and 5 ms of work
            // look the same. The governor cannot see the spare time and has to try a higher level
            // to find out.
            const double dt = c.verticalSync ? std::max(work, 1.0 / 60.0) : work;
            t += dt;
            if (!governor.addFrame(dt)) continue;
            // The first five seconds are left out because the governor is still finding its level
            // then.
            if (t > 5.0) worst = std::max(worst, governor.levelIndex());
            if (governor.levelIndex() < c.settled) climbsAboveSettled.push_back(t);
        }
        EXPECT_EQ(governor.levelIndex(), c.settled) << c.name;
        EXPECT_EQ(worst, c.settled) << c.name << ": once settled it never went below";
        // Three entries give two gaps, the fewest that allow one wait to be compared with another.
        ASSERT_GE(climbsAboveSettled.size(), 3u) << c.name << ": it keeps trying";
        double gap = 0.0;
        for (std::size_t i = 1; i < climbsAboveSettled.size(); ++i) {
            const double next = climbsAboveSettled[i] - climbsAboveSettled[i - 1];
            EXPECT_GE(next, QualityGovernor::kProbe) << c.name << ": climb " << i;
            // Each gap must be at least half as long again as the last, until the cap: after 20
            // seconds the next must reach 30, or kLongestWait if that is less. The first gap is
            // compared with zero, so only kProbe limits it.
            EXPECT_GE(next, std::min(gap * 1.5, QualityGovernor::kLongestWait))
                << c.name << ": climb " << i << " waited no longer than the one before";
            gap = next;
        }
    }
}
