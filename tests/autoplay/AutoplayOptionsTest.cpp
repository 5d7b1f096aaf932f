/*
 * These tests pin down how the autoplay flags are split from the engine's command line. Each test
 * hands a list of arguments to take(), which fills the options object and returns what is left for
 * the engine in its original order. Bad input comes back as a UsageError exception, not as a
 * return value. Every call gets a fresh options object, so no state passes from one case to the
 * next.
 */
#include "autoplay/AutoplayOptions.h"

#include "engine/app/Options.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(AutoplayOptionsTest, TakesItsFlagsAndLeavesTheEngineItsOwn) {
    AutoplayOptions o;
    const Args rest = AutoplayOptions::take(
        {"--seed", "4", "--autoplay", "--mode", "infinite2", "--trace", "-", "--mistakes", "0.05", "--boost"}, o);
    EXPECT_EQ(rest, (Args{"--seed", "4", "--trace", "-"}));
    EXPECT_TRUE(o.enabled);
    // Stops the test here when no mode was set, because the next check dereferences it.
    ASSERT_TRUE(o.mode);
    EXPECT_EQ(*o.mode, GameMode::INFINITE2);
    EXPECT_FLOAT_EQ(o.mistakes, 0.05f);
    EXPECT_TRUE(o.boost);
}

// With no --autoplay the list comes back unchanged and the options keep their defaults: off, no
// mode and zero mistakes.
TEST(AutoplayOptionsTest, WithoutAutoplayNothingChanges) {
    AutoplayOptions o;
    const Args args{"--headless", "--frames", "10"};
    EXPECT_EQ(AutoplayOptions::take(args, o), args);
    EXPECT_FALSE(o.enabled);
    EXPECT_FALSE(o.mode);
    EXPECT_EQ(o.mistakes, 0.0f);
}

// A round trip: modeName() writes the name and take() must read it back as the same mode. The list
// is written by hand, so a new mode has to be added here to be covered.
TEST(AutoplayOptionsTest, EveryModeByItsName) {
    for (GameMode m : {GameMode::TUTORIAL, GameMode::EASY, GameMode::NORMAL, GameMode::HARD, GameMode::INFINITE,
                       GameMode::INFINITE2}) {
        AutoplayOptions o;
        AutoplayOptions::take({"--autoplay", "--mode", AutoplayOptions::modeName(m)}, o);
        ASSERT_TRUE(o.mode) << AutoplayOptions::modeName(m);
        EXPECT_EQ(*o.mode, m);
    }
}

TEST(AutoplayOptionsTest, AHeadlessAutoplayRunLastsTenMinutesUnlessToldOtherwise) {
    struct Case {
        Args args;
        Args rest;
    };
    // Only --autoplay together with --headless gains the default, appended at the end: 36000
    // frames over ten minutes is 60 a second. An explicit --frames 90 wins, and a run with a
    // window gets no limit.
    const Case cases[] = {
        {{"--autoplay", "--headless"}, {"--headless", "--frames", "36000"}},
        {{"--headless", "--autoplay", "--frames", "90"}, {"--headless", "--frames", "90"}},
        {{"--autoplay"}, {}},
        // A value that happens to read "--headless" is the scene's, not a flag.
        {{"--autoplay", "--scene", "--headless"}, {"--scene", "--headless"}},
    };
    for (const Case& c : cases) {
        AutoplayOptions o;
        EXPECT_EQ(AutoplayOptions::take(c.args, o), c.rest);
    }
}

TEST(AutoplayOptionsTest, BadValuesAreUsageErrors) {
    // Covers names that are unknown or differ in case, missing values, numbers outside 0 to 1 and
    // trailing characters. The last three rows use autoplay's own flags without --autoplay, which
    // is an error too. "nan" needs its own row because it compares false with both bounds.
    const Args cases[] = {
        {"--autoplay", "--mode", "expert"},
        {"--autoplay", "--mode", "Easy"},
        {"--autoplay", "--mode"},
        {"--autoplay", "--mistakes", "-0.1"},
        {"--autoplay", "--mistakes", "1.5"},
        {"--autoplay", "--mistakes", "nan"},
        {"--autoplay", "--mistakes", "0.5x"},
        {"--autoplay", "--mistakes", ""},
        {"--autoplay", "--mistakes"},
        {"--mode", "easy"},
        {"--mistakes", "0.1"},
        {"--boost"},
    };
    for (const Args& args : cases) {
        AutoplayOptions o;
        EXPECT_THROW(AutoplayOptions::take(args, o), engine::app::UsageError) << ::testing::PrintToString(args);
    }
}

TEST(AutoplayOptionsTest, TheEdgesOfTheProbabilityAreAccepted) {
    for (const char* p : {"0", "1", "0.0", "1.0"}) {
        AutoplayOptions o;
        EXPECT_NO_THROW(AutoplayOptions::take({"--autoplay", "--mistakes", p}, o)) << p;
    }
}

}  // namespace
