// The daily course on the real binary and the main scene: the same course
// for one day whatever else is drawn, its own records beside the others, and
// the ghost of the day's best run racing the next one.
#include "engine/core/FileText.h"
#include "game/GhostRunner.h"
#include "scenarios/HeadlessRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Base save for the daily tests. It has no key beginning with Daily, so daily records found after
// a run come from that run or from what a test wrote itself. The other records are there to be
// compared unchanged afterwards.
constexpr const char* kSave = R"({"DataVersion": 1, "Easy1": 1200, "Easy2": 1000, "Easy3": 800,
  "Normal1": 4000, "Normal2": 3000, "Normal3": 2000, "Hard1": 6000, "Hard2": 5000, "Hard3": 4000,
  "Infinite1": 18000, "Infinite2": 14000, "Infinite3": 10000,
  "Infinite2_1": 18000, "Infinite2_2": 14000, "Infinite2_3": 10000, "Unlock": 2})";

// A new folder on each call keeps runs apart; a test that wants one run to see another's records
// must hold on to the returned path. The temporary stream closes at the end of its statement, so
// the save is complete on disk before a game opens it.
std::string savedFolder() {
    const std::string dir = freshSaveDir();
    std::ofstream(fs::path(dir) / "settings.json") << kSave;
    return dir;
}

// The input script is empty because the autoplay does the playing. Date and seed are separate
// arguments so that a test can vary one and hold the other.
HeadlessRun play(const std::string& dir, const std::string& mode, const std::string& date, const std::string& seed,
                 long frames) {
    return runHeadless("", {"--autoplay", "--mode", mode, "--date", date, "--seed", seed, "--save-dir", dir, "--frames",
                            std::to_string(frames)});
}

// The pieces in the order the course joins them.
std::vector<std::string> pieces(const HeadlessRun& run) {
    std::vector<std::string> out;
    // Starts as null, so the first name seen counts as a change.
    nlohmann::json last;
    for (std::size_t f = 0; f < run.frames.size(); ++f) {
        const nlohmann::json& next = run.game(f)["pieces"]["next"];
        // A name is taken when the value changes, not once per frame: A, A, B, B gives A, B. Two
        // equal pieces in direct succession would therefore show up as one, while a null between
        // them makes the second count again.
        if (next != last && next.is_string()) out.push_back(next.get<std::string>());
        last = next;
    }
    return out;
}

nlohmann::json savedRecords(const std::string& dir) {
    std::ifstream in(fs::path(dir) / "settings.json");
    // Exceptions are off: a missing or malformed file gives a discarded value instead of throwing
    // out of the test.
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

TEST(DailyCourseScenarioTest, OneDayOneCourseWhateverTheSeed) {
    struct Run {
        std::string mode, date, seed;
    };
    // Each call plays on its own save, so no record or ghost passes from one run to the next. The
    // checks inside are EXPECT because a fatal ASSERT cannot be used in a lambda that returns a
    // value.
    const auto course = [](const Run& r) {
        const HeadlessRun run = play(savedFolder(), r.mode, r.date, r.seed, 2400);
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
        std::vector<std::string> p = pieces(run);
        EXPECT_GE(p.size(), 8u) << r.mode << " " << r.date;
        // Runs may get different distances in 2400 frames, so equal prefixes are compared. A
        // shorter list has already failed the check above and is merely padded with empty names
        // here.
        p.resize(8);
        return p;
    };
    const auto today = course({"daily", "2026-12-24", "1"});
    EXPECT_EQ(course({"daily", "2026-12-24", "77"}), today);
    EXPECT_NE(course({"daily", "2026-12-25", "1"}), today);
    // The normal stage follows the seed: the check above could see a difference.
    EXPECT_NE(course({"normal", "2026-12-24", "1"}), course({"normal", "2026-12-24", "77"}));
}

TEST(DailyCourseScenarioTest, TheDaysBestRunRacesTheNextAsAGhost) {
    // The day before left its three records and its ghost: a new day replaces both.
    const std::string dir = freshSaveDir();
    // Kept unmodified as the reference for the records that the daily run must not touch.
    nlohmann::json before = nlohmann::json::parse(kSave);
    nlohmann::json yesterday = before;
    yesterday["DailyDate"] = 20261223;
    yesterday["Daily1"] = 99999;
    yesterday["Daily2"] = 88888;
    yesterday["Daily3"] = 77777;
    std::ofstream(fs::path(dir) / "settings.json") << yesterday.dump();
    fs::create_directories(fs::path(dir) / "replays");
    // The score matches yesterday's first place and beats a normal run, so a game that ignored the
    // date would keep this ghost.
    std::ofstream(fs::path(dir) / "replays" / "daily-ghost.txt")
        << "swiperun ghost 1\ndate 2026-12-23\nscore 99999\nsamples 2\n0.000 0.00 0.00 0.00 0.0 r\n"
           "500.000 0.00 0.00 0.00 0.0 r\n";
    // A whole daily run (about 210 s), its result, and the next run's start.
    const HeadlessRun run = play(dir, "daily", "2026-12-24", "5", 16000);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;

    const nlohmann::json saved = savedRecords(dir);
    for (const auto& [key, value] : before.items()) EXPECT_EQ(saved[key], value) << key;
    // The date is stored as one number, year * 10000 + month * 100 + day: 2026-12-24 gives
    // 20261224.
    EXPECT_EQ(saved["DailyDate"], 20261224);
    ASSERT_TRUE(saved["Daily1"].is_number_integer());
    const int best = saved["Daily1"].get<int>();
    EXPECT_GT(best, 4000);
    // Zero here also proves that 99999 was dropped: had it stayed in first place, today's score
    // would have landed in second.
    EXPECT_EQ(saved["Daily2"], 0);
    EXPECT_EQ(saved["Daily3"], 0);
    // The four are DailyDate and Daily1 to Daily3; with the 17 keys of the base save that makes
    // 21, and a stray new key fails the test.
    EXPECT_EQ(saved.size(), before.size() + 4);

    const fs::path ghost = fs::path(dir) / "replays" / "daily-ghost.txt";
    ASSERT_TRUE(fs::is_regular_file(ghost));
    std::ifstream in(ghost);
    std::string magic, date;
    std::getline(in, magic);
    std::getline(in, date);
    EXPECT_EQ(magic, "swiperun ghost 1");
    EXPECT_EQ(date, "date 2026-12-24");
    // Yesterday's ghost never ran on today's course.
    const long result = run.findState("scene", "RESULT");
    ASSERT_GT(result, 0);
    for (long f = 0; f < result; ++f) ASSERT_FALSE(run.game(f)["daily"]["ghost"]["shown"].get<bool>()) << f;
    EXPECT_LT(fs::file_size(ghost), 300000u);

    // The title shows the day's first place; the next run brings the ghost,
    // which the same pilot and seed keep right beside the runner.
    const long title = run.findState("scene", "TITLE", 13000);
    ASSERT_GT(title, 0);
    long shown = 0;
    long firstShown = -1;
    for (std::size_t f = 0; f < run.frames.size(); ++f) {
        const nlohmann::json& g = run.game(f)["daily"]["ghost"];
        if (!g["shown"].get<bool>()) continue;
        if (firstShown < 0) firstShown = static_cast<long>(f);
        ++shown;
        const nlohmann::json& at = g["position"];
        const nlohmann::json& runner = run.game(f)["player"];
        // Distance is measured over the first and third coordinates: offsets of 0.6 and 0.8 give
        // 1.0 and pass, 1.2 and 1.6 give 2.0 and fail.
        const double dx = at[0].get<double>() - runner[0].get<double>();
        const double dz = at[2].get<double>() - runner[2].get<double>();
        EXPECT_LT(std::hypot(dx, dz), 1.5) << "frame " << f;
    }
    // Without these two checks the loop above would pass just as well if no ghost had ever
    // appeared.
    ASSERT_GT(firstShown, 0);
    EXPECT_GT(shown, 100);
    // A picture only: the run beside the ghost is the run without one, frame by frame.
    const long first = run.findState("scene", "GAME");
    // Searching from the title skips the first run, so this is the opening frame of the run that
    // has the ghost.
    const long second = run.findState("scene", "GAME", static_cast<std::size_t>(title));
    ASSERT_GT(second, first);
    // Both runs are read at the same offset from their own start, until the trace ends. As the
    // first starts earlier, its index stays in range too.
    for (long k = 0; second + k < static_cast<long>(run.frames.size()); ++k)
        for (const char* key : {"player", "character", "coins", "distance", "time", "life", "pieces"})
            ASSERT_EQ(run.game(first + k)[key], run.game(second + k)[key]) << key << " " << k << " frames in";
    EXPECT_EQ(run.game(firstShown)["daily"]["ghost"]["score"], best);
    EXPECT_EQ(run.ui(title + 2)["daily"][0]["records"][0], "[ffff00]1st[-]:" + std::to_string(best));
    EXPECT_EQ(run.ui(title + 2)["daily"][0]["locked"], false);
}

TEST(DailyCourseScenarioTest, ANewDayKeepsItsOwnBestAndYesterdaysStillPlaysOnItsDay) {
    // Yesterday a run without mistakes; today one with many, which scores less.
    const std::string dir = savedFolder();
    // Both days share one folder and one seed, so the second run meets the records and ghost of
    // the first.
    const auto daily = [&dir](const char* date, const char* mistakes) {
        return runHeadless("", {"--autoplay", "--mode", "daily", "--date", date, "--mistakes", mistakes, "--seed", "5",
                                "--save-dir", dir, "--frames", "14500"});
    };
    const fs::path replays = fs::path(dir) / "replays";
    const HeadlessRun yesterday = daily("2026-12-24", "0");
    ASSERT_EQ(yesterday.exitCode, 0) << yesterday.errorOutput;
    const int yesterdaysBest = savedRecords(dir)["Daily1"].get<int>();
    const fs::path kept = fs::path(freshSaveDir()) / "yesterday.replay";
    // Copied out before the second day is played, because that run writes its own best under the
    // same file name.
    ASSERT_TRUE(fs::copy_file(replays / "daily-best.replay", kept));

    const HeadlessRun today = daily("2026-12-25", "0.1");
    ASSERT_EQ(today.exitCode, 0) << today.errorOutput;
    const nlohmann::json saved = savedRecords(dir);
    EXPECT_EQ(saved["DailyDate"], 20261225);
    const int todaysBest = saved["Daily1"].get<int>();
    // A higher score today would replace yesterday's files even if the day were ignored.
    ASSERT_LT(todaysBest, yesterdaysBest) << "today's run must score less for this test to tell";
    for (const char* name : {"daily-best.replay", "daily-last.replay"}) {
        const std::string text = engine::readFileText(replays / name, engine::kMaxDataFileBytes).text;
        // The line breaks on both sides make this match a whole line; for the score below, 1234 is
        // then not found inside 12345.
        EXPECT_NE(text.find("\n# day 2026-12-25\n"), std::string::npos) << name;
        EXPECT_NE(text.find("\n# score " + std::to_string(todaysBest) + "\n"), std::string::npos) << name;
    }
    const std::optional<GhostTrack> ghost =
        GhostRunner::load(replays / "daily-ghost.txt", *DailyDate::parse("2026-12-25"));
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->score, todaysBest);
    const long todaysResult = today.findState("scene", "RESULT");
    ASSERT_GT(todaysResult, 0);
    for (long f = 0; f < todaysResult; ++f)
        ASSERT_FALSE(today.game(f)["daily"]["ghost"]["loaded"].get<bool>()) << "yesterday's ghost, frame " << f;

    // Yesterday's best plays on yesterday's course to yesterday's score.
    const HeadlessRun again = runHeadless("", {"--replay", kept.string(), "--save-dir", freshSaveDir()});
    ASSERT_EQ(again.exitCode, 0) << again.errorOutput;
    const long result = again.findState("scene", "RESULT");
    ASSERT_GT(result, 0);
    EXPECT_EQ(again.game(result)["daily"]["date"], "2026-12-24");
    std::vector<std::string> course = pieces(again);
    std::vector<std::string> recorded = pieces(yesterday);
    ASSERT_GE(course.size(), 8u);
    ASSERT_GE(recorded.size(), 8u);
    course.resize(8);
    recorded.resize(8);
    EXPECT_EQ(course, recorded);
    EXPECT_EQ(again.game(again.frames.size() - 1)["daily"]["best"][0], yesterdaysBest);
}

TEST(DailyCourseScenarioTest, GamesSharingASaveKeepTheGhostAndBestOfTheDaysFirstPlace) {
    // Each game read the save before any other kept a result, so each takes
    // its own run for the day's first. The best run ends first: the others,
    // with mistakes, at twice the frame rate, end later and must not replace
    // its ghost and best.
    const std::string dir = savedFolder();
    struct Game {
        const char* seed;
        const char* mistakes;
        const char* dt;
        const char* frames;
    };
    // All three cover about 241.7 seconds of game time: 14500 frames at 0.0166667 and 29000 at
    // 0.0083333. The halved step doubles the frames to compute, which is what makes the last two
    // finish later.
    const Game games[] = {
        {"1", "0", "0.0166667", "14500"}, {"2", "0.1", "0.0083333", "29000"}, {"3", "0.1", "0.0083333", "29000"}};
    std::vector<std::thread> running;
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock.
    std::vector<HeadlessRun> runs(std::size(games));
    for (std::size_t g = 0; g < std::size(games); ++g)
        running.emplace_back([&, g] {
            runs[g] = runHeadless(
                "", {"--autoplay", "--mode", "daily", "--date", "2026-12-24", "--mistakes", games[g].mistakes, "--seed",
                     games[g].seed, "--dt", games[g].dt, "--save-dir", dir, "--frames", games[g].frames});
        });
    // Joined before any ASSERT: a failed one returns from the test, and destroying a thread that
    // is still joinable ends the whole program.
    for (std::thread& t : running) t.join();
    for (const HeadlessRun& run : runs) ASSERT_EQ(run.exitCode, 0) << run.errorOutput;

    const nlohmann::json saved = savedRecords(dir);
    ASSERT_EQ(saved["DailyDate"], 20261224);
    const int first = saved["Daily1"].get<int>();
    // With equal scores, the checks below could not tell whose ghost and replay were kept.
    ASSERT_GT(first, saved["Daily2"].get<int>()) << "two different results are needed for this test to tell";
    const fs::path replays = fs::path(dir) / "replays";
    const std::optional<GhostTrack> ghost = GhostRunner::load(replays / "daily-ghost.txt", DailyDate{2026, 12, 24});
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->score, first);
    const std::string best = engine::readFileText(replays / "daily-best.replay", engine::kMaxDataFileBytes).text;
    EXPECT_NE(best.find("\n# score " + std::to_string(first) + "\n"), std::string::npos) << best.substr(0, 400);
}

TEST(DailyCourseScenarioTest, ADamagedGhostFileGivesAWarningAndNoGhost) {
    const std::string dir = savedFolder();
    fs::create_directories(fs::path(dir) / "replays");
    std::ofstream(fs::path(dir) / "replays" / "daily-ghost.txt") << "swiperun ghost 1\ndate 2026-12-24\nscore x\n";
    const HeadlessRun run = play(dir, "daily", "2026-12-24", "5", 900);
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    EXPECT_NE(run.errorOutput.find("ghost: "), std::string::npos) << run.errorOutput;
    EXPECT_NE(run.errorOutput.find("line 3"), std::string::npos) << run.errorOutput;
    const long game = run.findState("scene", "GAME");
    ASSERT_GT(game, 0);
    // Looked at 60 frames into the run, so the game has gone on playing despite the unreadable
    // file.
    EXPECT_EQ(run.game(game + 60)["daily"]["ghost"]["loaded"], false);
    EXPECT_EQ(run.game(game + 60)["daily"]["ghost"]["shown"], false);
    // The damaged file is the player's to look at: it stays as it was.
    EXPECT_TRUE(fs::is_regular_file(fs::path(dir) / "replays" / "daily-ghost.txt"));
}

TEST(DailyCourseScenarioTest, ADayThatDoesNotExistIsRefused) {
    // February 2026 has 28 days: the text is well formed, but the day is not in the calendar.
    const HeadlessRun bad = runHeadless("", {"--date", "2026-02-30"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.errorOutput.find("--date"), std::string::npos) << bad.errorOutput;
}

TEST(DailyCourseScenarioTest, TheEntryOpensWithEasy) {
    struct Case {
        const char* save;
        bool open;
    };
    // A null save writes no settings file at all, which stands for the first launch; the other
    // case has the unlock level at 1.
    const Case cases[] = {
        {nullptr, false},
        {R"({"DataVersion": 1, "Unlock": 1})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open ? "level 1" : "first launch");
        const std::string dir = freshSaveDir();
        if (c.save) std::ofstream(fs::path(dir) / "settings.json") << c.save;
        // Without the autoplay, the scripted click on frame 40 is the one thing that can choose a
        // mode.
        const HeadlessRun run = runHeadless("40 click DailyWindow\n", {"--save-dir", dir, "--frames", "60"});
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
        // Frame 39 is the last before the click and frame 59 the last of the 60, so the lock is
        // read before the press and its effect afterwards. A locked entry must leave the mode at
        // NONE.
        EXPECT_EQ(run.ui(39)["daily"][0]["locked"], !c.open);
        EXPECT_EQ(run.game(59)["mode"], c.open ? "DAILY" : "NONE");
    }
}
