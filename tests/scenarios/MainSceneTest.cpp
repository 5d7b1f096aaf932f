// The main scene played headless from the title: it loads cleanly, offers the
// tutorial on a first launch, opens the stage select through the skip button
// and starts every stage once it is unlocked.
#include "scenarios/ScriptedPlay.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Warnings are faults of the data or of a script (a click on nothing, a
// missing waypoint); a clean scene writes none.
std::vector<std::string> warnings(const HeadlessRun& run) {
    std::vector<std::string> found;
    for (const auto& frame : run.frames)
        for (const auto& e : frame["events"])
            if (e.contains("warn"))
                found.push_back("frame " + frame["frame"].dump() + ": " + e["warn"].get<std::string>());
    return found;
}

// Reads the camera flight's length from the scene file itself, so the expected frames follow the
// data when it is edited. Gives -1 when StartCameraPath or its CameraPath behaviour is missing,
// which the caller must rule out before using the value.
float flightSeconds() {
    std::ifstream in(SWIPERUN_SOURCE_DIR "/assets/scenes/main.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    for (const auto& object : scene["objects"])
        if (object.value("name", "") == "StartCameraPath")
            for (const auto& b : object["behaviours"])
                if (b["type"] == "CameraPath") return b["duration"].get<float>();
    return -1.0f;
}

}  // namespace

// One scene to play without a warning. `what` also becomes the test name's suffix, so it must be
// unique and hold only letters, digits or underscores; `frames` is both the length asked for and
// the length the trace must have.
struct QuietRun {
    const char* what;
    std::string settings;
    const char* script;
    long frames;
};

void PrintTo(const QuietRun& c, std::ostream* os) { *os << c.what; }

class MainSceneQuiet : public ::testing::TestWithParam<QuietRun> {};

TEST_P(MainSceneQuiet, LoadsAndRunsWithoutWarnings) {
    const QuietRun& c = GetParam();
    const Played played = playOnce(c.script, {c.settings, "3", c.frames});
    ASSERT_EQ(played.failure, "");
    EXPECT_EQ(played.run.errorOutput, "");
    // A run that stops early would leave a shorter trace, and the check for warnings would then
    // pass on frames that were never played.
    ASSERT_EQ(played.run.frames.size(), static_cast<std::size_t>(c.frames));
    // Comparing with an empty list, not just its size, prints each warning with its frame number
    // on failure.
    EXPECT_EQ(warnings(played.run), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scenes, MainSceneQuiet,
                         ::testing::Values(QuietRun{"title", "", "", 600},
                                           QuietRun{"tutorial", "", "10 click StartButton\n", 600},
                                           // Hard lays an obstacle on every piece but the first, barrels included.
                                           QuietRun{"hard", savedSettings(4), "10 click Window3\n", 1200}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(MainScene, FirstLaunchOffersTheTutorial) {
    // A stage window is not on show at level 0: the click finds no control.
    const Played played = playOnce("5 click Window1\n10 click StartButton\n", {"", "3", 20});
    ASSERT_EQ(played.failure, "");
    const auto& first = played.run.game(0);
    EXPECT_EQ(first["scene"], "TITLE");
    EXPECT_EQ(first["unlock"], 0);
    EXPECT_EQ(first["records"], nlohmann::json::parse("[[1200,1000,800],[4000,3000,2000],[6000,5000,4000],"
                                                      "[18000,14000,10000],[18000,14000,10000]]"));
    // The click on the hidden window leaves the mode alone and writes the single warning counted
    // below.
    EXPECT_EQ(played.run.game(5)["mode"], "NONE");
    EXPECT_EQ(warnings(played.run).size(), 1u);
    EXPECT_EQ(played.run.game(10)["mode"], "TUTORIAL");
    EXPECT_EQ(played.run.game(10)["distance"], 1000.0);

    // The save is checked after only 20 frames, long before a run could end, so the defaults must
    // be written without a finished stage. Easy1 is the first entry of the first record row above,
    // Infinite2_3 the last entry of the last row.
    const nlohmann::json save = readSettings(played.saveDir);
    ASSERT_TRUE(save.is_object());
    EXPECT_EQ(save["DataVersion"], 1);
    EXPECT_EQ(save["Unlock"], 0);
    EXPECT_EQ(save["Easy1"], 1200);
    EXPECT_EQ(save["Infinite2_3"], 10000);
}

// Works out the frame of each step from the click to the start of the run and demands exact
// matches. Each expected frame builds on the one before, so a slip of one frame early on shifts
// all the later ones; the first failing check is the one to look at.
TEST(MainScene, ModeChoiceReachesTheRunToTheFrame) {
    const float flight = flightSeconds();
    ASSERT_GT(flight, 0.0f);
    const long chosen = 12;
    const Played played = playOnce(std::to_string(chosen) + " click StartButton\n", {"", "3", 600});
    ASSERT_EQ(played.failure, "");

    // The clocks are floats counted down frame by frame, so the number of frames comes from
    // countDown and not from multiplying seconds by 60, which rounding could put one frame off.
    float titleFade = 0.5f;
    const long demo = chosen + countDown(titleFade, 0.0f);
    float demoClock = 4.0f;
    const long demoSound = demo + countDown(demoClock, 2.5f);
    const long built = demoSound + countDown(demoClock, 0.0f);
    // The flight is converted to the nearest whole frame at 60 frames a second: 2.5 s would be 150
    // frames.
    const long run = built + static_cast<long>(std::lround(flight * 60.0f));

    EXPECT_EQ(sceneFrame(played.run, "STARTDEMO1"), demo);
    EXPECT_EQ(played.run.findEvent({{"sound", "demo"}}), demoSound);
    // A cross-check that does not rest on countDown: 0.5 s of fade plus 1.5 s for the clock to go
    // from 4.0 to 2.5 make 2.0 s, with one and a half frames of slack.
    EXPECT_NEAR(static_cast<double>(demoSound - chosen) / 60.0, 2.0, 1.5 / 60.0);
    EXPECT_EQ(sceneFrame(played.run, "STARTDEMO3"), built);
    EXPECT_EQ(played.run.game(built)["pieces"]["next"], "TutorialTurnLeft(Clone)");
    EXPECT_EQ(sceneFrame(played.run, "GAME"), run);
    EXPECT_EQ(played.run.game(run - 1)["moving"], false);
    EXPECT_EQ(played.run.game(run)["moving"], true);
    // findEvent gives the first match from frame 0, so equality also shows that the event did not
    // come earlier.
    EXPECT_EQ(played.run.findEvent({{"sound", "start"}}), run);
    EXPECT_EQ(played.run.findEvent({{"banner", "start!"}}), run);
    EXPECT_EQ(played.run.findEvent({{"trigger", "Start"}}), run);
    // A second later the runner is on its way along the start piece.
    EXPECT_GT(played.run.game(run + 60)["player"][2].get<double>(), 8.0);
}

TEST(MainScene, SkipButtonOpensTheStageSelect) {
    const Played played =
        playOnce("10 click SkipButton\n20 click StartButton\n25 click Window2\n30 click Window1\n", {"", "3", 40});
    ASSERT_EQ(played.failure, "");
    // Frames 9 and 10 together show that the skip takes effect in the very frame of its click.
    EXPECT_EQ(played.run.game(9)["unlock"], 0);
    EXPECT_EQ(played.run.game(10)["scene"], "TITLE");
    EXPECT_EQ(played.run.game(10)["unlock"], 1);
    EXPECT_EQ(played.run.game(10)["mode"], "NONE");
    // The tutorial button is gone and normal is still locked.
    EXPECT_EQ(played.run.game(25)["mode"], "NONE");
    EXPECT_EQ(played.run.game(30)["mode"], "EASY");
    EXPECT_EQ(played.run.game(30)["distance"], 1000.0);
    EXPECT_EQ(readSettings(played.saveDir)["Unlock"], 1);
}

// What a stage must show on the frame its run begins. A distance of 0 marks an endless mode, which
// is measured by its rising score instead of a distance counting down.
struct StageCase {
    const char* window;
    const char* mode;
    double distance;
    int lives;
    bool guide;
};

void PrintTo(const StageCase& c, std::ostream* os) { *os << c.mode; }

class MainSceneStage : public ::testing::TestWithParam<StageCase> {};

TEST_P(MainSceneStage, StartsOnceUnlocked) {
    const StageCase& c = GetParam();
    // The settings hold only the version and the unlock level, so the stage must also start from a
    // save without record entries. The 580 frames have to reach 90 past the start of the run,
    // which is read below.
    const Played played =
        playOnce(std::string("10 click ") + c.window + "\n", {R"({"DataVersion": 1, "Unlock": 5})", "5", 580});
    ASSERT_EQ(played.failure, "");
    const long run = sceneFrame(played.run, "GAME");
    ASSERT_GT(run, 0);
    const auto& start = played.run.game(run);
    EXPECT_EQ(start["mode"], c.mode);
    EXPECT_EQ(start["distance"], c.distance);
    EXPECT_EQ(start["life"], c.lives);
    EXPECT_EQ(start["navi"], c.guide);
    EXPECT_EQ(start["speed"], 10.0);
    EXPECT_EQ(start["pieces"]["current"], "Start(Clone)");
    EXPECT_FALSE(start["pieces"]["next"].is_null());

    const auto& later = played.run.game(run + 90);
    EXPECT_EQ(later["scene"], "GAME");
    EXPECT_GT(later["player"][2].get<double>(), 12.0);
    // At speed 10, 90 frames or 1.5 s cover 15 units: EASY goes from 1000 to about 985, while an
    // endless mode's score climbs from 0 to about 15.
    if (c.distance > 0.0) {
        EXPECT_NEAR(later["distance"].get<double>(), c.distance - 15.0, 0.5);
    } else {
        EXPECT_NEAR(later["scoref"].get<double>(), 15.0, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, MainSceneStage,
                         ::testing::Values(StageCase{"Window1", "EASY", 1000.0, 3, true},
                                           StageCase{"Window2", "NORMAL", 2000.0, 3, false},
                                           StageCase{"Window3", "HARD", 4000.0, 3, false},
                                           StageCase{"Window4", "INFINITE", 0.0, 1, false},
                                           StageCase{"Window5", "INFINITE2", 0.0, 1, false}),
                         [](const auto& test) { return std::string(test.param.mode); });

// Plays the stage twice. The plain run only finds the frame where GAME begins; the second repeats
// it with the same settings and adds tilts timed from that frame. This works because the first
// tilt comes ten frames into the run and so cannot move its start.
TEST(MainScene, TiltShiftsTheRunnerToTheEdgeOfTheLaneAndKeepsItOnTheFloor) {
    const Played plain = playOnce("10 click Window1\n", {savedSettings(1), "5", 480});
    ASSERT_EQ(plain.failure, "");
    const long run = sceneFrame(plain.run, "GAME");
    ASSERT_GT(run, 0);
    const Played tilted = playOnce(
        "10 click Window1\n" + std::to_string(run + 10) + " tilt 0.5\n" + std::to_string(run + 100) + " tilt -0.1\n",
        {savedSettings(1), "5", run + 160});
    ASSERT_EQ(tilted.failure, "");
    const auto side = [&](long f) { return tilted.run.game(f)["character"][0].get<double>(); };
    EXPECT_NEAR(side(run + 9), 0.0, 1e-6);
    // Five units a second from the frame of the tilt on, up to the limit of 1.2, where it stays.
    EXPECT_NEAR(side(run + 22), 5.0 * 13.0 / 60.0, 1e-4);
    // Starts well after the limit is reached and goes on to the last frame of the trace. It spans
    // the tilt of -0.1 at run + 100, so it also checks that so slight a tilt the other way does
    // not pull the runner back from the edge.
    for (long f = run + 40; f < run + 160; ++f) {
        ASSERT_NEAR(side(f), 1.2, 1e-4) << f;
        ASSERT_EQ(tilted.run.game(f)["ground"], true) << f;
        ASSERT_EQ(tilted.run.game(f)["scene"], "GAME") << f;
    }
}
