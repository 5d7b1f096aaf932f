// Whole games played by the self-playing mode on the real binary and the main
// scene, read back from the trace.
#include "scenarios/HeadlessRun.h"

#include "engine/render/OffscreenContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr long kPerSecond = 60;
constexpr long kMinute = 60 * kPerSecond;

std::string sceneAt(const HeadlessRun& run, std::size_t frame) {
    const auto& g = run.game(frame);
    return g.is_object() ? g["scene"].get<std::string>() : std::string();
}

// The frames at which the game enters `scene`.
std::vector<long> entries(const HeadlessRun& run, const std::string& scene) {
    std::vector<long> out;
    for (std::size_t f = 0; f < run.frames.size(); ++f)
        if (sceneAt(run, f) == scene && (f == 0 || sceneAt(run, f - 1) != scene)) out.push_back(static_cast<long>(f));
    return out;
}

std::vector<long> accidents(const HeadlessRun& run) {
    std::vector<long> out = entries(run, "HITWALL1");
    const std::vector<long> falls = entries(run, "FALL1");
    out.insert(out.end(), falls.begin(), falls.end());
    std::sort(out.begin(), out.end());
    return out;
}

// The first frame after `from` whose scene is not `scene`.
long leaves(const HeadlessRun& run, long from, const std::string& scene) {
    for (std::size_t f = from; f < run.frames.size(); ++f)
        if (sceneAt(run, f) != scene) return static_cast<long>(f);
    return -1;
}

// A save folder as a player has it after opening every stage.
std::string everyStageOpen() {
    const std::string dir = freshSaveDir();
    std::ofstream(std::filesystem::path(dir) / "settings.json")
        << R"({"DataVersion": 1, "Easy1": 1200, "Easy2": 1000, "Easy3": 800,
               "Normal1": 4000, "Normal2": 3000, "Normal3": 2000, "Hard1": 6000, "Hard2": 5000, "Hard3": 4000,
               "Infinite1": 18000, "Infinite2": 14000, "Infinite3": 10000,
               "Infinite2_1": 18000, "Infinite2_2": 14000, "Infinite2_3": 10000, "Unlock": 4})";
    return dir;
}

HeadlessRun autoplay(const std::string& saveDir, long frames, std::vector<std::string> extra,
                     const std::string& seed = "20240611") {
    std::vector<std::string> args{"--autoplay", "--save-dir",          saveDir, "--seed", seed,
                                  "--frames",   std::to_string(frames)};
    args.insert(args.end(), extra.begin(), extra.end());
    return runHeadless("", args);
}

// Nothing waits for ever besides the run itself: each other scene gives way
// within half a minute (the longest is the title, the demo and its flight).
void expectNoStuckScene(const HeadlessRun& run) {
    std::size_t since = 0;
    for (std::size_t f = 1; f < run.frames.size(); ++f) {
        if (sceneAt(run, f) != sceneAt(run, f - 1)) since = f;
        if (sceneAt(run, f) != "GAME" && f - since > 30 * kPerSecond) {
            ADD_FAILURE() << sceneAt(run, f) << " since frame " << since;
            return;
        }
    }
}

// Every accident has the outcome the rules give it: with a life left the run
// goes on within the knock-back (and the recovery after a fall); with none a
// timed run goes back to the start-up without a result and an endless one
// shows its result.
void expectAccidentsPlayOut(const HeadlessRun& run, bool endless) {
    for (long at : accidents(run)) {
        const int life = run.game(at)["life"].get<int>();
        long next = leaves(run, at, sceneAt(run, at));
        while (next >= 0 &&
               (sceneAt(run, next) == "HITWALL2" || sceneAt(run, next) == "FALL2" || sceneAt(run, next) == "FALL3"))
            next = leaves(run, next, sceneAt(run, next));
        if (next < 0) continue;  // the run ended in the middle of it
        SCOPED_TRACE("accident at frame " + std::to_string(at));
        if (life >= 1) {
            EXPECT_EQ(sceneAt(run, next), "GAME");
            EXPECT_LE(next - at, 4 * kPerSecond);
        } else {
            EXPECT_EQ(sceneAt(run, next), endless ? "RESULT" : "INITIALIZE");
            EXPECT_LE(next - at, 8 * kPerSecond);
        }
    }
}

TEST(AutoplayTest, ASaveCarriesTheRunnerFromTheTutorialThroughEveryStage) {
    struct Step {
        const char* mode;  // empty: the pilot's own choice
        long frames;
        const char* played;
        int unlockAfter;
    };
    // Each stage at normal speed is its distance over 10 per second, plus the
    // title, the demo, the goal and the result.
    const Step steps[] = {
        {"", 7400, "TUTORIAL", 1},
        {"easy", 7600, "EASY", 2},
        {"normal", 13600, "NORMAL", 3},
        {"hard", 25600, "HARD", 4},
    };
    const std::string save = freshSaveDir();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.played);
        std::vector<std::string> extra;
        if (*step.mode) extra = {"--mode", step.mode};
        const HeadlessRun run = autoplay(save, step.frames, extra);
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
        const std::vector<long> results = entries(run, "RESULT");
        ASSERT_FALSE(results.empty()) << "no result";
        EXPECT_EQ(run.game(results[0])["mode"], step.played);
        EXPECT_TRUE(accidents(run).empty()) << "first accident at frame " << accidents(run)[0];
        EXPECT_EQ(run.game(run.frames.size() - 1)["unlock"], step.unlockAfter);
        // Tapped away after it settled: back to the title, where it begins again.
        EXPECT_GE(leaves(run, results[0], "RESULT"), 0) << "the result was never left";
        EXPECT_GE(run.findState("scene", "STARTDEMO1", results[0]), 0) << "not started again";
    }
    std::ifstream saved(std::filesystem::path(save) / "settings.json");
    const nlohmann::json records = nlohmann::json::parse(saved);
    EXPECT_EQ(records["Unlock"], 4);
    EXPECT_GT(records["Hard1"].get<int>(), 6000);
}

TEST(AutoplayTest, EveryStageIsWonAtBoostSpeed) {
    struct Stage {
        const char* mode;
        const char* played;
        long frames;  // half the distance's time at normal speed, and the rest
    };
    const Stage stages[] = {{"easy", "EASY", 4600}, {"normal", "NORMAL", 7600}, {"hard", "HARD", 13600}};
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.played);
        const HeadlessRun run = autoplay(everyStageOpen(), stage.frames, {"--mode", stage.mode, "--boost"}, "7");
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
        const std::vector<long> results = entries(run, "RESULT");
        ASSERT_FALSE(results.empty()) << "no result";
        EXPECT_EQ(run.game(results[0])["mode"], stage.played);
        EXPECT_EQ(run.game(results[0] - 1)["speed"], 20.0);
        EXPECT_TRUE(accidents(run).empty()) << "first accident at frame " << accidents(run)[0];
    }
}

struct EndlessCase {
    const char* label;
    const char* mode;
    bool boost;
    long minutes;
};

class AutoplayEndlessTest : public ::testing::TestWithParam<EndlessCase> {};

TEST_P(AutoplayEndlessTest, RunsWithoutLosingALife) {
    const EndlessCase& c = GetParam();
    std::vector<std::string> extra{"--mode", c.mode};
    if (c.boost) extra.push_back("--boost");
    // The title and the demo take about eight seconds before the run.
    const HeadlessRun run = autoplay(everyStageOpen(), c.minutes * kMinute + 10 * kPerSecond, extra);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    const std::vector<long> starts = entries(run, "GAME");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(accidents(run).empty()) << "first accident at frame " << accidents(run)[0];
    const auto& last = run.game(run.frames.size() - 1);
    EXPECT_EQ(last["scene"], "GAME");
    EXPECT_EQ(last["life"], 1);
    EXPECT_EQ(last["speed"], c.boost ? 20.0 : 10.0);
    // The distance score of the whole time run: 10 a second, 30 with boost.
    const double seconds = static_cast<double>(run.frames.size() - starts[0]) / kPerSecond;
    EXPECT_NEAR(last["scoref"].get<double>(), seconds * (c.boost ? 30.0 : 10.0), 5.0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AutoplayEndlessTest,
                         ::testing::Values(EndlessCase{"infinite", "infinite", false, 2},
                                           EndlessCase{"infinite_boost", "infinite", true, 2},
                                           EndlessCase{"infinite2", "infinite2", false, 2},
                                           EndlessCase{"infinite2_boost", "infinite2", true, 2},
                                           EndlessCase{"infinite2_ten_minutes", "infinite2", false, 10},
                                           EndlessCase{"infinite2_boost_ten_minutes", "infinite2", true, 10}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST(AutoplayTest, MistakesCostLivesAndTheEndlessGameGoesOn) {
    const HeadlessRun run = autoplay(everyStageOpen(), 10 * kMinute, {"--mode", "infinite", "--mistakes", "0.05"});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    ASSERT_GE(accidents(run).size(), 2u);
    ASSERT_GE(entries(run, "RESULT").size(), 2u);
    expectAccidentsPlayOut(run, true);
    expectNoStuckScene(run);
    // Each result is left again and followed by a new run.
    const std::vector<long> results = entries(run, "RESULT");
    const std::vector<long> games = entries(run, "GAME");
    for (std::size_t i = 0; i + 1 < results.size(); ++i)
        EXPECT_TRUE(std::any_of(games.begin(), games.end(), [&](long g) { return g > results[i]; }));
}

TEST(AutoplayTest, MistakesCostLivesAndATimedStageGoesOn) {
    const HeadlessRun run = autoplay(everyStageOpen(), 10 * kMinute, {"--mode", "easy", "--mistakes", "0.05"});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    const std::vector<long> hits = accidents(run);
    ASSERT_FALSE(hits.empty());
    // A life is gone after the first accident and the run went on.
    EXPECT_LT(run.game(hits[0])["life"].get<int>(), 3);
    expectAccidentsPlayOut(run, false);
    expectNoStuckScene(run);
    EXPECT_FALSE(entries(run, "RESULT").empty()) << "no stage was finished";
}

TEST(AutoplayTest, ALockedModeIsNotStarted) {
    const HeadlessRun run = autoplay(freshSaveDir(), 10 * kPerSecond, {"--mode", "hard"});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.findState("scene", "STARTDEMO1"), -1);
    EXPECT_GE(run.findEvent({{"warn", "autoplay: hard is locked"}}), 0);
}

TEST(AutoplayTest, BadFlagsAreRefused) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--autoplay", "--mode", "expert"},
                                                 {"--autoplay", "--mistakes", "2"},
                                                 {"--mistakes", "0.1"}}) {
        const HeadlessRun run = runHeadless("", args);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.errorOutput.find("--autoplay"), std::string::npos) << "the usage lists the flags";
    }
}

// Whether a frame is drawn never changes the run: pictures taken off-screen
// all through an endless game with accidents leave its trace as it was.
TEST(AutoplayTest, PicturesTakenDuringARunLeaveItsTraceAsItWas) {
    std::string whyNot;
    if (!engine::render::OffscreenContext::create(whyNot)) GTEST_SKIP() << "no EGL display: " << whyNot;
    const long frames = 2400;
    const std::vector<std::string> play{"--mode", "infinite", "--mistakes", "0.3"};
    const HeadlessRun undrawn = autoplay(everyStageOpen(), frames, play, "3");
    std::vector<std::string> withPictures = play;
    const std::filesystem::path pictures = freshSaveDir();
    for (long f = 200; f < frames; f += 200) {
        withPictures.push_back("--screenshot");
        withPictures.push_back(std::to_string(f) + ":" + (pictures / (std::to_string(f) + ".png")).string());
    }
    const HeadlessRun drawn = autoplay(everyStageOpen(), frames, withPictures, "3");
    ASSERT_EQ(undrawn.exitCode, 0) << undrawn.errorOutput;
    ASSERT_EQ(drawn.exitCode, 0) << drawn.errorOutput;
    ASSERT_EQ(drawn.frames.size(), undrawn.frames.size());
    ASSERT_FALSE(entries(undrawn, "HITWALL1").empty()) << "the run is meant to hold an accident";
    for (std::size_t f = 0; f < drawn.frames.size(); ++f)
        ASSERT_EQ(drawn.frames[f], undrawn.frames[f]) << "the runs part at frame " << f;
}

}  // namespace
