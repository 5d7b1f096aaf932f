// What the real binary tells when something around the game goes wrong: a
// damaged or unwritable save folder reaches standard error without --log and
// the trace of the frame it happened in; a trace that cannot be written fails
// the run; a reader that stops reading ends it quietly.
#include "scenarios/HeadlessRun.h"
#include "scenarios/ScriptedPlay.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr auto npos = std::string::npos;

std::vector<std::string> warningsIn(const nlohmann::json& frame) {
    std::vector<std::string> found;
    for (const auto& e : frame["events"])
        if (e.contains("warn")) found.push_back(e["warn"].get<std::string>());
    return found;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The binary on a command line of its own, headless in a fresh save folder,
// standard error kept in `errors`.
std::string headlessCommand(const std::string& args, const fs::path& errors) {
    return shellQuoted(SWIPERUN_BINARY) + " --headless --save-dir " + shellQuoted(freshSaveDir()) + " " + args + " 2>" +
           shellQuoted(errors.string());
}

TEST(ProgramOutputTest, ADamagedSaveIsToldOnStderrAndInFrameZero) {
    const std::string dir = freshSaveDir();
    std::ofstream(fs::path(dir) / "settings.json") << "{\"Unlock\": ";
    const HeadlessRun run = runHeadless("", {"--save-dir", dir, "--frames", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    ASSERT_FALSE(run.frames.empty());
    // The save is read before the first frame: its warning belongs to frame 0.
    const std::vector<std::string> warnings = warningsIn(run.frames[0]);
    ASSERT_EQ(warnings.size(), 1u) << run.frames[0]["events"].dump();
    EXPECT_NE(warnings[0].find(dir + "/settings.json"), npos) << warnings[0];
    EXPECT_NE(warnings[0].find("moved"), npos) << warnings[0];
    EXPECT_NE(run.errorOutput.find("warning: " + warnings[0] + "\n"), npos) << run.errorOutput;
}

TEST(ProgramOutputTest, ASaveThatCannotBeWrittenIsToldOnStderrAndInTheTrace) {
    const std::string dir = freshSaveDir();
    std::ofstream(fs::path(dir) / "plain-file") << "x";
    const std::string file = dir + "/plain-file/save/settings.json";
    const HeadlessRun run = runHeadless("", {"--save-dir", dir + "/plain-file/save", "--frames", "60"});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    const std::string warning = "settings: could not write " + file;
    EXPECT_NE(run.errorOutput.find("warning: " + warning), npos) << run.errorOutput;
    bool traced = false;
    for (const auto& frame : run.frames)
        for (const std::string& w : warningsIn(frame)) traced = traced || w.starts_with(warning);
    EXPECT_TRUE(traced) << "the trace carries the warning in the frame of the failed commit";
}

TEST(ProgramOutputTest, InformationLinesReachStderrOnlyWithLog) {
    for (const bool withLog : {false, true}) {
        // A returning player's records are read with an information line.
        const std::string dir = freshSaveDir();
        std::ofstream(fs::path(dir) / "settings.json") << savedSettings(1);
        std::vector<std::string> args{"--save-dir", dir, "--frames", "3"};
        if (withLog) args.push_back("--log");
        const HeadlessRun run = runHeadless("", args);
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
        std::string line;
        for (const auto& frame : run.frames)
            for (const auto& e : frame["events"])
                if (line.empty() && e.contains("log")) line = e["log"].get<std::string>();
        ASSERT_FALSE(line.empty()) << "no information line in the trace";
        EXPECT_EQ(run.errorOutput.find(line + "\n") != npos, withLog) << "--log " << withLog << ": " << run.errorOutput;
        EXPECT_EQ(run.errorOutput.find("warning:"), npos) << run.errorOutput;
    }
}

TEST(ProgramOutputTest, ATraceThatCannotBeWrittenFailsTheRun) {
    const fs::path errors = fs::path(freshSaveDir()) / "stderr.txt";
    const int status = std::system(headlessCommand("--frames 200 --trace /dev/full", errors).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(readFile(errors).find("swiperun: /dev/full: cannot write the trace ("), npos) << readFile(errors);
}

TEST(ProgramOutputTest, AReaderThatStopsReadingEndsTheRunQuietly) {
    const fs::path errors = fs::path(freshSaveDir()) / "stderr.txt";
    // The program must mend the signal itself: a player's shell leaves a
    // closed pipe deadly, and a signal ignored here would be ignored there too.
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    // Far more frames than the pipe holds: the run is still going when the reader leaves.
    FILE* pipe = ::popen(headlessCommand("--frames 100000 --trace -", errors).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256];
    EXPECT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    const int status = ::pclose(pipe);
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(errors), "");
}

}  // namespace
