/*
 * Runs the settings store through whole sessions on real files in a temporary folder: open reads
 * the save, setInt and deleteAll change memory, and commit joins those changes with the file and
 * writes it. Checks look at three sides of this: the values in memory, the exact bytes and names
 * on disk, and the warnings the fixture collects. A second store opened on the same folder stands
 * for the next launch or for another running game. Failures are real ones, made with a file size
 * limit, a held lock, a plain file in place of a folder and a killed process.
 */
#include "engine/core/SettingsStore.h"

#include "SaveFolderFixture.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Files in `dir` whose names start with `prefix`, sorted.
std::vector<fs::path> filesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Looks for the prefix at position 0 only, so a name holding it further in does not match.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The name must be the fixed part plus exactly six characters. So settings.json.tmp-a1B2c3, 24
// characters, counts, while settings.json.tmp-notes.txt, 27 characters, does not.
bool isTemporaryFile(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() == std::string("settings.json.tmp-XXXXXX").size() && name.starts_with("settings.json.tmp-");
}

size_t temporaryFiles(const fs::path& dir) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) count += isTemporaryFile(entry.path());
    return count;
}

// Every write to a file past a few bytes fails while this lives, as on a
// full disk; root is held to it too.
class FileSizeLimit {
public:
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default kills the process. It is ignored
    // before the limit drops, so that a write fails with an error the store can handle.
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved_;
        // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
        // without privileges. Two bytes are too few even for an empty set, which takes three with
        // its newline.
        tight.rlim_cur = 2;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    // The limit applies to the whole process, so this object should live no longer than the
    // commits meant to fail. The limit goes back up before the signal gets its old handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    // What signal() returned, put back on destruction so that later tests meet the handling they
    // would have had.
    sighandler_t oldHandler_ = SIG_DFL;
};

class SettingsStoreTest : public SaveFolderFixture {};

// The keys are set out of order and come out sorted by name, one per line, so the whole text can
// be compared. INT_MIN and INT_MAX show that the full int range makes the round trip.
TEST_F(SettingsStoreTest, ValuesSurviveAReopenInASortedReadableFile) {
    SettingsStore store;
    store.open(dir);
    EXPECT_TRUE(fs::is_directory(dir));
    store.setInt("Easy1", 30000);
    store.setInt("DataVersion", 1);
    store.setInt("Low", INT_MIN);
    store.setInt("High", INT_MAX);
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(readFile(file()),
              "{\n  \"DataVersion\": 1,\n  \"Easy1\": 30000,\n  \"High\": 2147483647,\n  \"Low\": -2147483648\n}\n");

    SettingsStore again;
    again.open(dir);
    EXPECT_EQ(again.getInt("Easy1"), 30000);
    EXPECT_EQ(again.getInt("DataVersion"), 1);
    EXPECT_EQ(again.getInt("Low"), INT_MIN);
    EXPECT_EQ(again.getInt("High"), INT_MAX);
    // A missing key reads as 0, the same as a stored 0; hasKey is what tells them apart.
    EXPECT_EQ(again.getInt("Missing"), 0);
    EXPECT_FALSE(again.hasKey("Missing"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsStoreTest, OnlyACommitWithChangesWritesTheFile) {
    SettingsStore store;
    store.open(dir);
    store.setInt("Unlock", 2);
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(store.dirty());
    ASSERT_TRUE(store.commit());
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_FALSE(store.dirty());

    // Writing the value it already holds is no change, so nothing is written.
    fs::remove(file());
    // The file was just removed, so any write, even of identical text, would show by the file
    // coming back.
    store.setInt("Unlock", 2);
    EXPECT_FALSE(store.dirty());
    // A commit with nothing to write counts as a success.
    EXPECT_TRUE(store.commit());
    EXPECT_FALSE(fs::exists(file()));

    // The file is still gone, but a real change makes the commit create it anew.
    store.setInt("Unlock", 3);
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(readFile(file()), "{\n  \"Unlock\": 3\n}\n");
}

TEST_F(SettingsStoreTest, DamagedFilesAreMovedAsideAndTheStoreStartsEmpty) {
    const struct {
        const char* name;
        // The two 32-bit cases are one step outside the int range: 2147483647 and -2147483648 are
        // accepted, as the reopen test shows, while 2147483648 and -2147483649 condemn the whole
        // file.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", "{\n  \"Easy1\": 12"},
        {"not JSON", "hello there"},
        {"an array", "[1, 2, 3]"},
        {"a string value", "{\"Easy1\": \"1200\"}"},
        {"a fraction", "{\"Easy1\": 1.5}"},
        {"above 32 bits", "{\"Easy1\": 2147483648}"},
        {"below 32 bits", "{\"Easy1\": -2147483649}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(file(), c.bytes);
        // All cases share the fixture's list, and exactly one warning is expected for each.
        warnings.clear();

        SettingsStore store;
        store.open(dir);
        EXPECT_TRUE(store.values().empty());
        EXPECT_FALSE(fs::exists(file()));
        const auto damaged = filesStartingWith(dir, "settings.damaged-");
        ASSERT_EQ(damaged.size(), 1u);
        EXPECT_EQ(damaged[0].extension(), ".json");
        EXPECT_EQ(readFile(damaged[0]), c.bytes);
        ASSERT_EQ(warnings.size(), 1u);
        // The warning has to name both the save and the place it went, so that a player can find
        // the old records.
        EXPECT_NE(warnings[0].find(file().string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(damaged[0].string()), std::string::npos) << warnings[0];

        // The next write starts a fresh file and leaves the damaged one be.
        store.setInt("DataVersion", 1);
        ASSERT_TRUE(store.commit());
        EXPECT_EQ(readFile(damaged[0]), c.bytes);
    }
}

TEST_F(SettingsStoreTest, ASecondDamagedFileNeverReplacesTheFirst) {
    fs::create_directories(dir);
    writeFile(file(), "first damage");
    // Each temporary store opens the folder once and is gone at the end of the statement. The two
    // opens follow closely, so names built from the time in seconds alone could clash.
    SettingsStore().open(dir);
    writeFile(file(), "second damage");
    SettingsStore().open(dir);

    const auto damaged = filesStartingWith(dir, "settings.damaged-");
    ASSERT_EQ(damaged.size(), 2u);
    std::vector<std::string> contents{readFile(damaged[0]), readFile(damaged[1])};
    // Sorted by content, because the order of the names need not follow the order of the moves.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(SettingsStoreTest, DeleteAllKeepsTheOldFileAsABackup) {
    SettingsStore store;
    store.open(dir);
    store.setInt("Easy1", 5000);
    store.setInt("Unlock", 4);
    ASSERT_TRUE(store.commit());
    // The exact text is kept, since the backup must match the old file byte for byte and not just
    // value for value.
    const std::string before = readFile(file());

    store.deleteAll();
    EXPECT_EQ(store.getInt("Easy1"), 0);
    EXPECT_TRUE(store.values().empty());
    store.setInt("DataVersion", 1);
    // deleteAll changes memory only; a game that ends before the commit still has its old save and
    // no backup.
    EXPECT_TRUE(filesStartingWith(dir, "settings.backup-").empty()) << "nothing may happen before the commit";
    ASSERT_TRUE(store.commit()) << (warnings.empty() ? "" : warnings.back());

    auto backups = filesStartingWith(dir, "settings.backup-");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readFile(backups[0]), before);
    EXPECT_EQ(readFile(file()), "{\n  \"DataVersion\": 1\n}\n");

    // A second reset, most likely within the same second, gets its own name.
    store.deleteAll();
    ASSERT_TRUE(store.commit());
    backups = filesStartingWith(dir, "settings.backup-");
    ASSERT_EQ(backups.size(), 2u);
    std::vector<std::string> contents{readFile(backups[0]), readFile(backups[1])};
    std::sort(contents.begin(), contents.end());
    // The second backup holds what the first reset had written, so each reset saves the file it
    // found.
    std::vector<std::string> expected{before, "{\n  \"DataVersion\": 1\n}\n"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
    // A reset with nothing set after it is still a change, and writes an empty object rather than
    // removing the file.
    EXPECT_EQ(readFile(file()), "{}\n");
}

TEST_F(SettingsStoreTest, DeleteAllWithoutAFileMakesNoBackup) {
    SettingsStore store;
    store.open(dir);
    // This value is set but not committed, so there is no file for the reset to back up.
    store.setInt("Easy1", 1);
    store.deleteAll();
    store.setInt("DataVersion", 1);
    ASSERT_TRUE(store.commit());
    EXPECT_TRUE(filesStartingWith(dir, "settings.backup-").empty());
    EXPECT_EQ(readFile(file()), "{\n  \"DataVersion\": 1\n}\n");
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldFileAndTheChanges) {
    SettingsStore store;
    store.open(dir);
    store.setInt("Easy1", 100);
    ASSERT_TRUE(store.commit());
    const std::string before = readFile(file());

    {
        // The limit lasts until the end of this block, and the commit after it then finds room
        // again.
        FileSizeLimit full;
        store.setInt("Easy1", 200);
        EXPECT_FALSE(store.commit());
        EXPECT_EQ(readFile(file()), before);
        EXPECT_EQ(temporaryFiles(dir), 0u) << "the cut-short temporary file stayed";
        // The change stays pending after the failure, which is what lets a later commit succeed
        // without setting the value again.
        EXPECT_TRUE(store.dirty());
        EXPECT_EQ(store.getInt("Easy1"), 200);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file().string()), std::string::npos) << warnings[0];
        // Every frame retries; the same trouble is not logged again.
        EXPECT_FALSE(store.commit());
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(readFile(file()), before);
    }
    // The same store recovers by itself once writing works; no reopen is needed.
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(readFile(file()), "{\n  \"Easy1\": 200\n}\n");
}

TEST_F(SettingsStoreTest, AFailedResetKeepsItsBackupPending) {
    SettingsStore store;
    store.open(dir);
    store.setInt("Hard1", 6500);
    ASSERT_TRUE(store.commit());
    const std::string before = readFile(file());

    store.deleteAll();
    {
        FileSizeLimit full;
        // Even the empty set of three bytes exceeds the limit, so both tries fail after the reset
        // has asked for a backup.
        EXPECT_FALSE(store.commit());
        EXPECT_FALSE(store.commit());
    }
    // The reset is still pending here, so this try both completes it and must leave a single
    // backup of the old file.
    ASSERT_TRUE(store.commit());

    const auto backups = filesStartingWith(dir, "settings.backup-");
    ASSERT_EQ(backups.size(), 1u) << "one reset, one backup, however often it was tried";
    EXPECT_EQ(readFile(backups[0]), before);
    EXPECT_EQ(readFile(file()), "{}\n");
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeKeepsTheStoreInMemory) {
    // A folder cannot be made beneath a plain file, whoever runs the test, so this fails for root
    // too, unlike a missing permission.
    writeFile(root / "plain-file", "x");
    SettingsStore store;
    store.open(root / "plain-file" / "save");
    EXPECT_FALSE(warnings.empty());
    store.setInt("Unlock", 1);
    // Drops what open() logged, so the count below is the commit's own warning.
    warnings.clear();
    EXPECT_FALSE(store.commit());
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.getInt("Unlock"), 1);
}

TEST_F(SettingsStoreTest, StrayTemporaryFilesOfDeadGamesAreRemovedAndNeverRead) {
    SettingsStore store;
    store.open(dir);
    store.setInt("Easy1", 1);
    ASSERT_TRUE(store.commit());
    // Old enough for the store to take the writer for dead.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const struct {
        const char* name;
        bool old;
        // Removal needs both a name the store itself writes and enough age: the fresh file stays
        // for its age, the notes and the backup for their names.
        bool removed;
    } cases[] = {
        {"settings.json.tmp-a1B2c3", true, true},
        {"settings.json.tmp", true, true},           // the name earlier versions wrote
        {"settings.json.tmp-d4E5f6", false, false},  // a game may be writing it right now
        {"settings.json.tmp-notes.txt", true, false},
        {"settings.backup-20240101-120000.json", true, false},
    };
    for (const auto& c : cases) {
        writeFile(dir / c.name, "{\"Easy1\": 999}");
        // Writing the file stamps it with the present time, so the old stamp has to be set
        // afterwards.
        if (c.old) fs::last_write_time(dir / c.name, longAgo);
    }

    SettingsStore again;
    again.open(dir);
    // The strays carry 999 for the same key, so a store that read one of them would show it here.
    EXPECT_EQ(again.getInt("Easy1"), 1);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(warnings.empty());
}

// Two games on one save folder: each commit joins the other's, so neither
// game's records or level are lost, whoever writes last.
TEST_F(SettingsStoreTest, TwoGamesOnOneFolderKeepEachOthersCommits) {
    {
        // Writes the common starting file and is gone before the two games open it, so both begin
        // from the same base.
        SettingsStore first;
        first.open(dir);
        for (const auto& [key, value] : {std::pair{"Easy1", 80},
                                         {"Easy2", 40},
                                         {"Easy3", 0},
                                         {"Hard1", 80},
                                         {"Hard2", 40},
                                         {"Hard3", 0},
                                         {"Unlock", 1},
                                         {"DataVersion", 1}})
            first.setInt(key, value);
        ASSERT_TRUE(first.commit());
    }
    // Both stores open before either commits, so the second one to commit holds an outdated view
    // of the file.
    SettingsStore a, b;
    for (SettingsStore* store : {&a, &b}) {
        store->keepBest({"Easy1", "Easy2", "Easy3"});
        store->keepBest({"Hard1", "Hard2", "Hard3"});
        store->keepBest({"Unlock"});
        store->open(dir);
    }
    // One game ranks into one row and opens a level, the other ranks into
    // both rows; each wrote the rows it holds whole, as the game does.
    a.setInt("Easy1", 99);
    a.setInt("Easy2", 80);
    a.setInt("Easy3", 40);
    a.setInt("Unlock", 3);
    ASSERT_TRUE(a.commit());
    b.setInt("Easy1", 85);
    b.setInt("Easy2", 80);
    b.setInt("Easy3", 40);
    b.setInt("Hard1", 120);
    b.setInt("Hard2", 80);
    b.setInt("Hard3", 40);
    b.setInt("Unlock", 2);
    b.setInt("Volume", 7);
    ASSERT_TRUE(b.commit());

    // The first row started as 80, 40, 0. The first game added 99 and the second 85, while 80 and
    // 40 are shared, so the best three are 99, 85, 80. "Unlock" takes the higher of 3 and 2, and
    // "Volume" comes from the only game that set it.
    const SettingsValues expected{{"DataVersion", 1}, {"Easy1", 99}, {"Easy2", 85}, {"Easy3", 80}, {"Hard1", 120},
                                  {"Hard2", 80},      {"Hard3", 40}, {"Unlock", 3}, {"Volume", 7}};
    // The commit brings the other game's changes into memory as well, not just into the file.
    EXPECT_EQ(b.values(), expected) << "the store holds what it merged";
    SettingsStore reader;
    reader.open(dir);
    EXPECT_EQ(reader.values(), expected);

    // The first game's next commit starts from the file as it is now, not
    // from what it read at start.
    a.setInt("Hard1", 90);
    a.setInt("Hard2", 80);
    a.setInt("Hard3", 40);
    // The file has 120, 80, 40 by now and this game adds only 90, so the row becomes 120, 90, 80.
    // Writing its memory as it stands would lose the 120.
    ASSERT_TRUE(a.commit());
    // Opening the same store again reads the file afresh.
    reader.open(dir);
    EXPECT_EQ(reader.getInt("Hard1"), 120);
    EXPECT_EQ(reader.getInt("Hard2"), 90);
    EXPECT_EQ(reader.getInt("Hard3"), 80);
    EXPECT_EQ(reader.getInt("Volume"), 7);
    // The first game still held 80 here from its own commit but did not change it since, so the 85
    // on disk stays.
    EXPECT_EQ(reader.getInt("Easy2"), 85);
    EXPECT_TRUE(warnings.empty());
}

// Two games resetting the same file of another version: the second reset
// finds the first one's fresh file and joins it instead of replacing it, so
// what the first game saved meanwhile stays and only one backup is made.
TEST_F(SettingsStoreTest, ASecondResetJoinsTheFirstOnesFile) {
    fs::create_directories(dir);
    writeFile(file(), "{\"DataVersion\": 2, \"Easy1\": 5}");
    SettingsStore a, b;
    for (SettingsStore* store : {&a, &b}) {
        store->keepBest({"Easy1", "Easy2", "Easy3"});
        store->open(dir);
        // Both games reset before either commits, so each has a reset pending against the same old
        // file.
        store->deleteAll();
        for (const auto& [key, value] : {std::pair{"Easy1", 1200}, {"Easy2", 1000}, {"Easy3", 800}, {"DataVersion", 1}})
            store->setInt(key, value);
    }
    ASSERT_TRUE(a.commit());
    a.setInt("Easy1", 1500);
    a.setInt("Easy2", 1200);
    a.setInt("Easy3", 1000);
    ASSERT_TRUE(a.commit());
    // This game holds 1200, 1000, 800 and the file 1500, 1200, 1000. The values they share count
    // once, so the file's row stands; counted twice, it would become 1500, 1200, 1200.
    ASSERT_TRUE(b.commit());

    EXPECT_EQ(readFile(file()),
              "{\n  \"DataVersion\": 1,\n  \"Easy1\": 1500,\n  \"Easy2\": 1200,\n  \"Easy3\": 1000\n}\n");
    const auto backups = filesStartingWith(dir, "settings.backup-");
    // The one backup is the file of the other version; the fresh file the second reset found was
    // joined and not backed up.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readFile(backups[0]), "{\"DataVersion\": 2, \"Easy1\": 5}");
}

// A game that finds the save locked keeps its changes, touches nothing, and
// writes them once the lock is free.
TEST_F(SettingsStoreTest, ALockedSaveIsLeftAloneUntilTheLockIsFree) {
    SettingsStore store;
    store.open(dir);
    store.setInt("Unlock", 1);
    ASSERT_TRUE(store.commit());
    const std::string before = readFile(file());

    // Another open file description locks against this process too.
    const int other = ::open((dir / "settings.json.lock").c_str(), O_RDWR | O_CLOEXEC);
    // Opened without O_CREAT, so this also shows that the commit above left the lock file in
    // place.
    ASSERT_GE(other, 0);
    // LOCK_NB makes this return at once with an error if the lock were still held after the
    // commit, instead of hanging the test.
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    store.setInt("Unlock", 2);
    EXPECT_FALSE(store.commit());
    EXPECT_FALSE(store.commit());
    EXPECT_EQ(readFile(file()), before);
    EXPECT_TRUE(store.dirty());
    // Two refused commits, one warning, as with other repeated trouble.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("settings.json.lock"), std::string::npos) << warnings[0];

    ::close(other);
    // Closing the only descriptor of that open file gave up its lock, so the pending change now
    // goes through.
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(readFile(file()), "{\n  \"Unlock\": 2\n}\n");
}

TEST_F(SettingsStoreTest, BeforeOpenTheEngineStoreWorksInMemoryOnly) {
    SettingsStore& store = SettingsStore::instance();
    // The instance is shared by the whole process, so it is closed first, in case something before
    // this left it open, and again at the end.
    store.close();
    settings::setInt("Unlock", 3);
    EXPECT_EQ(settings::getInt("Unlock"), 3);
    EXPECT_EQ(store.getInt("Unlock"), 3);
    // Without a folder there is nowhere to write, and the commit reports success rather than a
    // failure to retry.
    EXPECT_TRUE(store.commit());
    EXPECT_TRUE(store.file().empty());
    settings::deleteAll();
    EXPECT_EQ(settings::getInt("Unlock"), 0);
    store.close();
}

TEST_F(SettingsStoreTest, DefaultDirectoryFollowsTheDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the pointers from getenv may no longer hold the old text after the
    // setenv calls below.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";

    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(SettingsStore::defaultDirectory("swiperun"), fs::path("/data/xdg/swiperun"));
    // The XDG rules have a relative path ignored, so the answer falls back to .local/share under
    // the home folder.
    setenv("XDG_DATA_HOME", "relative/xdg", 1);
    EXPECT_EQ(SettingsStore::defaultDirectory("swiperun"), fs::path("/home/player/.local/share/swiperun"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SettingsStore::defaultDirectory("swiperun"), fs::path("/home/player/.local/share/swiperun"));

    // The variable is already unset at this point, so only a value that existed before needs
    // putting back; HOME was overwritten and needs both branches.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
}

// A writer killed at any moment leaves the file holding one whole set: every
// key carries the same number, and that number never goes back.
TEST_F(SettingsStoreTest, AKilledWriterLeavesTheOldOrTheNewSet) {
    constexpr int kKeys = 8;
    // A fixed seed gives the same pauses on each run, though where in a write the kill lands still
    // depends on timing.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(0, 12000);
    int last = 0;
    bool seen = false;
    // The folder is not cleared between rounds, so each writer goes on from the file the last
    // killed one left.
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child loops without end and leaves only by being killed, so it does not return into
        // the test framework and run the remaining tests a second time.
        if (child == 0) {
            SettingsStore writer;
            writer.open(dir);
            for (int value = writer.getInt("K0") + 1;; ++value) {
                // All keys get one number, so a file mixing two commits would show as keys that
                // disagree.
                for (int k = 0; k < kKeys; ++k) writer.setInt("K" + std::to_string(k), value);
                writer.commit();
            }
        }
        // Up to 12 ms, so the kill may come before the first commit, between commits or in the
        // middle of one.
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        // SIGKILL cannot be caught, so the writer has no chance to tidy up.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, and reaps it; a writer still running could change
        // the file while it is checked.
        waitpid(child, &status, 0);

        SettingsStore reader;
        reader.open(dir);
        ASSERT_TRUE(filesStartingWith(dir, "settings.damaged-").empty());
        // A writer killed mid-write leaves its own temporary file and nothing else.
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "settings.json" || name == "settings.json.lock" || isTemporaryFile(entry.path()))
                << name;
        }
        // An empty store is fine while no writer has got a commit through, but not once a set has
        // been seen.
        if (reader.values().empty()) {
            ASSERT_FALSE(seen) << "a committed set vanished";
            continue;
        }
        ASSERT_EQ(reader.values().size(), static_cast<size_t>(kKeys));
        const int value = reader.getInt("K0");
        for (const auto& [key, v] : reader.values()) ASSERT_EQ(v, value) << key;
        // Writers count up from the number they find, so a lower one would mean that an older set
        // had come back.
        ASSERT_GE(value, last);
        last = value;
        seen = true;
    }
    // Guards against a run in which each round was skipped as empty and nothing was checked.
    EXPECT_GT(last, 0) << "the writer never got a commit through";
}

}  // namespace

namespace {

TEST_F(SettingsStoreTest, ALinkedSaveIsWrittenWhereTheLinkLeadsAndStaysALink) {
    const std::filesystem::path elsewhere = root / "synced";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(dir);
    { std::ofstream(elsewhere / "records.json") << "{\"Easy1\": 300}"; }
    // A relative target is resolved from the folder holding the link, so it leads from save/ to
    // synced/records.json beside it.
    std::filesystem::create_symlink("../synced/records.json", file());

    SettingsStore store;
    store.open(dir);
    EXPECT_EQ(store.getInt("Easy1"), 300);
    store.setInt("Unlock", 2);
    ASSERT_TRUE(store.commit());
    store.close();

    // symlink_status looks at the link itself, not its target. Renaming a new file onto the link's
    // own path would have left a plain file here.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(file())));
    SettingsStore again;
    // The same folder as `dir`, reached by another route.
    again.open(elsewhere.parent_path() / "save");
    EXPECT_EQ(again.getInt("Easy1"), 300);
    EXPECT_EQ(again.getInt("Unlock"), 2);
    // Read directly, not through the link, to show that the new value reached the target file.
    std::ifstream target(elsewhere / "records.json");
    std::stringstream text;
    text << target.rdbuf();
    EXPECT_EQ(text.str(), "{\n  \"Easy1\": 300,\n  \"Unlock\": 2\n}\n");
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
