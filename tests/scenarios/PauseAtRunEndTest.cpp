// A pause pressed on the frame a run ends, played headless with the
// self-playing mode: the run's interface, pause switch included, goes away
// then, and the pause must go with it so that the result and the title follow.
#include "scenarios/ScriptedPlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct RunEndCase {
    const char* name;
    const char* mode;
    int unlock;
    const char* mistakes;  // chance of a missed action, so that an endless run ends
    const char* endScene;  // the scene whose first frame the press is timed by
    long offset;           // frames after that first frame
    long frames;
};

class PauseAtRunEnd : public ::testing::TestWithParam<RunEndCase> {};

HeadlessRun autoplay(const RunEndCase& c, const std::string& script) {
    const std::string saveDir = freshSaveDir();
    std::ofstream(std::filesystem::path(saveDir) / "settings.json") << savedSettings(c.unlock);
    return runHeadless(script, {"--autoplay", "--mode", c.mode, "--mistakes", c.mistakes, "--save-dir", saveDir,
                                "--seed", "7", "--frames", std::to_string(c.frames)});
}

TEST_P(PauseAtRunEnd, TheRunStillReachesItsResultAndTheTitle) {
    const RunEndCase& c = GetParam();
    const HeadlessRun plain = autoplay(c, "");
    ASSERT_EQ(plain.exitCode, 0) << plain.errorOutput;
    const long end = sceneFrame(plain, c.endScene);
    ASSERT_GT(end, 0) << "the run never reached " << c.endScene;
    ASSERT_GT(sceneFrame(plain, "INITIALIZE", static_cast<std::size_t>(end)), end);

    const long press = end + c.offset;
    const HeadlessRun run = autoplay(c, std::to_string(press) + " click PauseButton\n");
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_EQ(run.findEvent({{"warn", "click: no active button or switch named PauseButton"}}), -1)
        << "the switch was there to press";

    const long result = sceneFrame(run, "RESULT", static_cast<std::size_t>(press));
    ASSERT_GE(result, press) << "stuck in " << run.game(run.frames.size() - 1)["scene"];
    const long restart = sceneFrame(run, "INITIALIZE", static_cast<std::size_t>(result));
    ASSERT_GT(restart, result) << "stuck in " << run.game(run.frames.size() - 1)["scene"];
    for (long f = result; f <= restart; ++f) {
        ASSERT_EQ(run.frames[f]["scale"], 1.0) << f;
        ASSERT_EQ(run.game(f)["pause"], false) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseAtRunEnd,
                         ::testing::Values(RunEndCase{"FirstGoalFrame", "easy", 1, "0", "GOAL", 0, 7600},
                                           RunEndCase{"SecondGoalFrame", "easy", 1, "0", "GOAL", 1, 7600},
                                           RunEndCase{"FirstResultFrameOfAnEndlessRun", "infinite", 4, "0.5", "RESULT",
                                                      0, 2400}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
