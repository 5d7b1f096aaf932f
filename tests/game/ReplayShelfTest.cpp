/*
 * Runs a ReplayShelf on a test folder and checks what lies on disk after each call to keep: the
 * last run of each mode, its best run, and nothing else. Replays are built as text whose score
 * line matches the score passed to keep, and files are placed by hand where a test needs an
 * earlier state. The results of keep, 2 when both files were written and 0 when none was, and the
 * list of warnings show what the shelf decided.
 */
#include "engine/core/FileText.h"
#include "engine/core/SaveFolderFixture.h"
#include "engine/core/SettingsFile.h"
#include "game/ReplayShelf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Goes into the replay text as well as into keep and keptScore; the two must agree for a best
// score to count.
constexpr const char* kVersion = "swiperun 1.0.0";

// The padding is a single run of # characters before the quit line, so it changes the size of the
// file but not its score or version.
std::string replayText(int score, const std::string& version = kVersion, std::size_t padding = 0) {
    return "# replay 1\n# version " + version + "\n# seed 1\n# score " + std::to_string(score) + "\n" +
           std::string(padding, '#') + "\n0 quit\n";
}

std::string readText(const fs::path& file) { return engine::readFileText(file, engine::kMaxDataFileBytes).text; }

class ReplayShelfTest : public SaveFolderFixture {
protected:
    // Lists whatever is in the folder, so leftover temporary files would show up. The error code
    // makes a missing folder an empty list instead of an exception, and sorting is needed because
    // directory order is not fixed.
    std::vector<std::string> filesKept() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir / "replays", ec)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(ReplayShelfTest, KeepsTheLastRunAndTheBestOfEachModeWholeUnderFixedNames) {
    ReplayShelf shelf(dir);
    struct Step {
        const char* mode;
        int score;
        int bestAfter;  // the score the mode's best file names afterwards
    } steps[] = {{"easy", 500, 500}, {"easy", 300, 500}, {"easy", 900, 900}, {"hard", 100, 100}, {"easy", 900, 900}};
    // For easy, 500 sets the best, 300 leaves it, 900 raises it and a second 900 keeps it there.
    // The hard run between them shows that modes do not touch each other's files.
    for (const Step& s : steps) {
        shelf.keep(s.mode, s.score, replayText(s.score), kVersion);
        bool damaged = false;
        EXPECT_EQ(readText(shelf.lastFile(s.mode)), replayText(s.score)) << "the last run is always kept";
        EXPECT_EQ(ReplayShelf::keptScore(shelf.bestFile(s.mode), kVersion, damaged), s.bestAfter);
    }
    // Nothing else is left: the files are written beside and renamed over.
    EXPECT_EQ(filesKept(), (std::vector<std::string>{"easy-best.replay", "easy-last.replay", "hard-best.replay",
                                                     "hard-last.replay"}));
    EXPECT_TRUE(warnings.empty());
}

// The old file's 99999 would beat the new 10 if scores alone were compared.
TEST_F(ReplayShelfTest, ABestOfAnotherVersionIsReplacedForItCannotPlay) {
    ReplayShelf shelf(dir);
    fs::create_directories(shelf.folder());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // keep reads it.
    std::ofstream(shelf.bestFile("easy")) << replayText(99999, "swiperun 0.9.0");
    shelf.keep("easy", 10, replayText(10), kVersion);
    EXPECT_EQ(readText(shelf.bestFile("easy")), replayText(10));
}

TEST_F(ReplayShelfTest, DamagedOrOversizedFilesAreLeftAsTheyAreWithAWarning) {
    // The padding alone equals the limit, so the header lines push the file over it.
    const std::string oversized = replayText(1, kVersion, ReplayShelf::kMaxFileBytes);
    for (const std::string& bad : {std::string("not a replay at all"), oversized}) {
        ReplayShelf shelf(dir);
        // Removes the files of the previous pass; the folder must then be made again before
        // anything can be written by hand.
        fs::remove_all(dir);
        fs::create_directories(shelf.folder());
        std::ofstream(shelf.bestFile("easy")) << bad;
        std::ofstream(shelf.lastFile("easy")) << bad;
        warnings.clear();
        // Zero files kept: both places hold something the shelf cannot read as a replay, and a new
        // run does not replace either.
        EXPECT_EQ(shelf.keep("easy", 10, replayText(10), kVersion), 0);
        EXPECT_EQ(readText(shelf.bestFile("easy")), bad);
        EXPECT_EQ(readText(shelf.lastFile("easy")), bad);
        // Two warnings for two bad files. The list was cleared for this pass, and the fatal check
        // protects the index below.
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_NE(warnings[0].find("it is left as it is"), std::string::npos) << warnings[0];
    }
}

TEST_F(ReplayShelfTest, TheShelfStaysWithinItsBoundsAndClearsDebris) {
    ReplayShelf shelf(dir);
    fs::create_directories(shelf.folder());
    // A temporary file of a game that died writing, an hour ago.
    const fs::path debris = shelf.folder() / "easy-last.replay.tmp-ab12cd";
    std::ofstream(debris) << "half a repl";
    // Set after the write, since writing would renew the time and the file would look fresh.
    fs::last_write_time(debris, fs::file_time_type::clock::now() - std::chrono::hours(1));
    // Too long to keep at all.
    EXPECT_EQ(shelf.keep("easy", 1, replayText(1, kVersion, ReplayShelf::kMaxFileBytes), kVersion), 0);
    EXPECT_FALSE(fs::exists(shelf.lastFile("easy")));
    // Long runs fill the shelf until the next would pass the total.
    const std::string big = replayText(1, kVersion, ReplayShelf::kMaxFileBytes - 100);
    const char* modes[] = {"easy", "normal", "hard", "infinite"};
    for (const char* mode : modes) shelf.keep(mode, 1, big, kVersion);
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(shelf.folder())) total += entry.file_size();
    EXPECT_LE(total, ReplayShelf::kMaxTotalBytes);
    EXPECT_FALSE(fs::exists(debris));
    EXPECT_FALSE(warnings.empty());
    EXPECT_TRUE(fs::exists(shelf.lastFile("easy"))) << "what fits is kept";
}

TEST_F(ReplayShelfTest, WhileAnotherGameWritesOnTheShelfNothingIsReplaced) {
    ReplayShelf shelf(dir);
    // Both the last and the best file are written, which gives the locked part a best of 500 to
    // protect.
    ASSERT_EQ(shelf.keep("easy", 500, replayText(500), kVersion), 2);
    {
        // Another game on the same folder, between reading the best and replacing it.
        const engine::SettingsLock other(shelf.folder(), std::chrono::milliseconds(0));
        ASSERT_TRUE(other.locked()) << other.error();
        EXPECT_EQ(shelf.keep("easy", 900, replayText(900), kVersion), 0);
        // The condition is true, so only the lock held by the other can be why this call keeps
        // nothing.
        EXPECT_FALSE(shelf.keepIf(shelf.folder() / "daily-ghost.txt", "x", [] { return true; }));
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_NE(warnings[0].find("nothing kept"), std::string::npos) << warnings[0];
    }
    EXPECT_EQ(readText(shelf.bestFile("easy")), replayText(500));
    // The lock ended with the block, and the same call that kept nothing before now writes both
    // files.
    EXPECT_EQ(shelf.keep("easy", 900, replayText(900), kVersion), 2);
    EXPECT_EQ(readText(shelf.bestFile("easy")), replayText(900));
    // The lock lies beside the shelf: only replays are on it.
    EXPECT_EQ(filesKept(), (std::vector<std::string>{"easy-best.replay", "easy-last.replay"}));
}
