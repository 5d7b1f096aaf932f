/*
 * Checks what nextSession hands back once a session is over: null to end the program, or a new
 * RunSession that plays a replay or starts afresh. The fixture writes two small replay files to a
 * temporary folder and keeps the launch setup in first. A test builds the ended session with
 * session(), then passes it to nextSession with that setup and the path of the wanted replay,
 * empty when nothing was asked for.
 */
#include "TestProduct.h"
#include "engine/app/SessionSwitch.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

using namespace engine::app;

namespace {

class SessionSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder,
        // which TearDown deletes whole.
        folder = std::filesystem::temp_directory_path() / ("w3session-switch-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ours = write("ours.replay", testProduct().nameAndVersion());
        older = write("older.replay", "enginetest -1");
        first.product = testProduct();
        first.options.seed = 7;
        first.options.frames = 600;
        first.options.screenshots.push_back({40, "title.png"});
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string write(const std::string& name, const std::string& version) {
        const std::filesystem::path file = folder / name;
        std::ofstream(file) << "# replay 1\n# version " << version << "\n# seed 3\n0 dt 0.02\n30 quit\n";
        return file.string();
    }

    std::unique_ptr<RunSession> session(const std::string& replay) {
        RunSetup setup = first;
        setup.options.replay = replay;
        // The launch seed has to go when a replay is named, since the file carries its own: 3
        // here, against 7.
        if (!replay.empty()) setup.options.seed.reset();
        auto made = std::make_unique<RunSession>(setup);
        made->loadReplay();
        return made;
    }

    std::filesystem::path folder;
    std::string ours, older;
    RunSetup first;
};

TEST_F(SessionSwitchTest, AReplayAskedForPlaysAndAFreshRunFollowsIt) {
    const std::unique_ptr<RunSession> played = session("");
    EXPECT_EQ(nextSession(first, *played, ""), nullptr) << "the player's run that asked for nothing ends the run";

    const std::unique_ptr<RunSession> watched = nextSession(first, *played, ours);
    ASSERT_NE(watched, nullptr);
    // The test does not call loadReplay on this session, so nextSession must return it with the
    // replay already loaded.
    EXPECT_TRUE(watched->replaying());
    EXPECT_EQ(watched->options().replay, ours);
    EXPECT_FALSE(watched->options().seed) << "a replay brings its own seed";
    EXPECT_FALSE(watched->options().frames) << "the command line's frame count was the first session's";
    EXPECT_TRUE(watched->options().screenshots.empty()) << "and so were its pictures";

    const std::unique_ptr<RunSession> fresh = nextSession(first, *watched, "");
    ASSERT_NE(fresh, nullptr) << "a replay left or ended goes back to the player's own run";
    EXPECT_FALSE(fresh->replaying());
    EXPECT_EQ(fresh->options().seed, 7u) << "on the command line's seed, as at the launch";
    EXPECT_FALSE(fresh->options().frames);
    EXPECT_TRUE(fresh->options().screenshots.empty());
}

TEST_F(SessionSwitchTest, AReplayThatCannotPlayGivesAFreshRun) {
    const std::unique_ptr<RunSession> played = session("");
    // The first file exists but carries another version, the second does not exist. Both must lead
    // to a fresh session, not to null.
    for (const std::string& bad : {older, (folder / "missing.replay").string()}) {
        const std::unique_ptr<RunSession> next = nextSession(first, *played, bad);
        ASSERT_NE(next, nullptr) << bad;
        EXPECT_FALSE(next->replaying()) << bad;
        EXPECT_TRUE(next->options().replay.empty()) << bad;
        EXPECT_TRUE(next->options().screenshots.empty()) << bad;
    }
}

TEST_F(SessionSwitchTest, AReplayNamedOnTheCommandLineEndsTheRunWhenItEnds) {
    // Here the launch setup itself names the replay, so its end gives null. In the first test the
    // same file was asked for later, and a fresh run followed it.
    first.options.replay = ours;
    first.options.seed.reset();
    const std::unique_ptr<RunSession> named = session(ours);
    ASSERT_TRUE(named->replaying());
    EXPECT_EQ(nextSession(first, *named, ""), nullptr);
}

}  // namespace
