// The interface as the trace shows it ("ui"), read from headless runs of the
// main scene: the title's fade, the stage windows, the start banner, the HUD,
// the guide, the follow camera and the result window.
#include "scenarios/ScriptedPlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

double number(const nlohmann::json& value) { return value.get<double>(); }

}  // namespace

TEST(InterfaceTrace, TheTitleFadeClearsTheMaskInHalfASecondOfFrames) {
    const Played played = playOnce("", {"", "3", 40});
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& run = played.run;
    // The fade is asked for when the title is set up, the frame its task moves on.
    const long asked = run.findState("task", 1);
    ASSERT_GT(asked, 0);
    ASSERT_EQ(run.game(asked)["scene"], "TITLE");

    for (long f = 0; f <= asked; ++f) EXPECT_EQ(run.ui(f)["fade"]["alpha"], 1.0) << f;
    for (long f = asked + 1; f < asked + 30; ++f) {
        EXPECT_LT(number(run.ui(f)["fade"]["alpha"]), number(run.ui(f - 1)["fade"]["alpha"])) << f;
        EXPECT_GT(number(run.ui(f)["fade"]["alpha"]), 0.0) << f;
    }
    EXPECT_NEAR(number(run.ui(asked + 15)["fade"]["alpha"]), 0.5, 1e-5);
    EXPECT_EQ(run.ui(asked + 30)["fade"]["alpha"], 0.0);
    EXPECT_EQ(run.ui(39)["fade"]["alpha"], 0.0);
}

struct LockCase {
    int unlock;
    std::vector<bool> locked;  // Window1 to Window5
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << "unlock " << c.unlock; }

class InterfaceTraceLocks : public ::testing::TestWithParam<LockCase> {};

TEST_P(InterfaceTraceLocks, TheStageWindowsShowTheSavedUnlockAndTheRecords) {
    const LockCase& c = GetParam();
    const Played played = playOnce("", {savedSettings(c.unlock), "3", 3});
    ASSERT_EQ(played.failure, "");
    const nlohmann::json& stages = played.run.ui(2)["stages"];
    ASSERT_EQ(stages.size(), 5u);
    std::vector<bool> locked;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        EXPECT_EQ(stages[i]["name"], "Window" + std::to_string(i + 1));
        locked.push_back(stages[i]["locked"].get<bool>());
    }
    EXPECT_EQ(locked, c.locked);
    EXPECT_EQ(stages[0]["records"],
              (nlohmann::json{"[ffff00]1st[-]:1200", "[cccccc]2nd[-]:1000", "[cc8800]3rd[-]:800"}));
    EXPECT_EQ(stages[4]["records"][2], "[cc8800]3rd[-]:10000");
}

INSTANTIATE_TEST_SUITE_P(Unlock, InterfaceTraceLocks,
                         ::testing::Values(LockCase{0, {true, true, true, true, true}},
                                           LockCase{1, {false, true, true, true, true}},
                                           LockCase{3, {false, false, false, true, true}},
                                           // Both endless modes open together.
                                           LockCase{4, {false, false, false, false, false}}),
                         [](const auto& test) { return "Level" + std::to_string(test.param.unlock); });

TEST(InterfaceTrace, TheTutorialStartShowsTheBannerHudGuideAndCamera) {
    const Played played = playOnce("12 click StartButton\n520 swipe down\n", {"", "3", 700});
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& run = played.run;
    const long start = sceneFrame(run, "GAME");
    ASSERT_GT(start, 0);
    ASSERT_EQ(run.findEvent({{"banner", "start!"}}), start);

    // The banner shows at full size and opacity on the frame it is called,
    // swells to 1.5 over 1.5 s and, held half a second, fades out over the
    // last second: both end on the same frame.
    const auto banner = [&run](long f) -> const nlohmann::json& { return run.ui(f)["banner"]; };
    EXPECT_EQ(banner(start - 1)["alpha"], 0.0);
    EXPECT_EQ(banner(start)["text"], "start!");
    EXPECT_EQ(banner(start)["scale"], 1.0);
    EXPECT_EQ(banner(start)["alpha"], 1.0);
    EXPECT_EQ(banner(start + 30)["alpha"], 1.0);
    EXPECT_LT(number(banner(start + 31)["alpha"]), 1.0);
    EXPECT_LT(number(banner(start + 89)["scale"]), 1.5);
    EXPECT_GT(number(banner(start + 89)["alpha"]), 0.0);
    EXPECT_EQ(banner(start + 90)["scale"], 1.5);
    EXPECT_EQ(banner(start + 90)["alpha"], 0.0);

    // The distance label counts the game's distance down in whole metres.
    EXPECT_EQ(run.ui(start)["hud"]["distance"], "1000 m");
    for (long f = start; f < start + 200; ++f) {
        const int metres = static_cast<int>(run.game(f)["distance"].get<float>());
        ASSERT_EQ(run.ui(f)["hud"]["distance"], std::to_string(metres) + " m") << f;
    }
    EXPECT_LT(run.game(start + 199)["distance"].get<double>(), 970.0);
    // The tutorial plays with one life; the other slots are scaled away.
    EXPECT_EQ(run.ui(start)["hud"]["lives"], (nlohmann::json{1.0, 0.0, 0.0}));

    // At the normal speed the guide keeps its depth scale of 0.6; the areas
    // of the course start green.
    EXPECT_EQ(run.ui(start)["navi"]["scale"], (nlohmann::json{1.0, 1.0, 0.6}));
    const nlohmann::json& areas = run.ui(start)["navi"]["areas"]["current"];
    ASSERT_FALSE(areas.empty());
    EXPECT_EQ(areas[0]["tint"][0], 0.0);
    EXPECT_EQ(areas[0]["tint"][1], 1.0);

    // A slide lowers the camera over 0.3 s, holds it for a second from the
    // start of the slide, and raises it over 0.3 s.
    const long slide = run.findState("sliding", true, static_cast<std::size_t>(start));
    ASSERT_GT(slide, start);
    const auto height = [&run](long f) { return number(run.ui(f)["camera"]["position"][1]); };
    EXPECT_EQ(run.ui(slide)["camera"]["position"], (nlohmann::json{0.0, 3.5, -4.0}));
    EXPECT_GT(height(slide + 17), 1.0);
    EXPECT_EQ(height(slide + 18), 1.0);
    EXPECT_EQ(height(slide + 60), 1.0);
    EXPECT_GT(height(slide + 61), 1.0);
    EXPECT_LT(height(slide + 77), 3.5);
    EXPECT_EQ(height(slide + 78), 3.5);
}

TEST(InterfaceTrace, TheResultWindowShowsItsLinesOnceTheRunIsOver) {
    const Played played = playOnce("10 click Window4\n", {savedSettings(4), "7", 1200});
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& run = played.run;
    const long result = sceneFrame(run, "RESULT");
    ASSERT_GT(result, 0);
    for (long f = 0; f <= result; ++f) ASSERT_EQ(run.ui(f)["result"]["shown"], false) << f;

    const long last = static_cast<long>(run.frames.size()) - 1;
    const nlohmann::json& window = run.ui(last)["result"];
    EXPECT_EQ(window["shown"], true);
    const nlohmann::json& lines = window["lines"];
    for (const char* line : {"stage", "time", "coins", "score"}) EXPECT_EQ(lines[line]["shown"], true) << line;
    EXPECT_EQ(lines["stage"]["text"], "infinite");
    EXPECT_EQ(lines["coins"]["text"], run.game(last)["coins"].dump());
    EXPECT_EQ(lines["score"]["text"], run.game(last)["score"].dump());
    // Far below the records: nothing to announce.
    EXPECT_EQ(lines["newRecord"]["shown"], false);
    EXPECT_EQ(run.ui(last)["hud"]["lives"][0], 0.0) << "the last life's icon has shrunk away";
}
