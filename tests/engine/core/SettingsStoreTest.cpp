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

#include <signal.h>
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
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

class SettingsStoreTest : public SaveFolderFixture {};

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
    store.setInt("Unlock", 2);
    EXPECT_FALSE(store.dirty());
    EXPECT_TRUE(store.commit());
    EXPECT_FALSE(fs::exists(file()));

    store.setInt("Unlock", 3);
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(readFile(file()), "{\n  \"Unlock\": 3\n}\n");
}

TEST_F(SettingsStoreTest, DamagedFilesAreMovedAsideAndTheStoreStartsEmpty) {
    const struct {
        const char* name;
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
    SettingsStore().open(dir);
    writeFile(file(), "second damage");
    SettingsStore().open(dir);

    const auto damaged = filesStartingWith(dir, "settings.damaged-");
    ASSERT_EQ(damaged.size(), 2u);
    std::vector<std::string> contents{readFile(damaged[0]), readFile(damaged[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(SettingsStoreTest, DeleteAllKeepsTheOldFileAsABackup) {
    SettingsStore store;
    store.open(dir);
    store.setInt("Easy1", 5000);
    store.setInt("Unlock", 4);
    ASSERT_TRUE(store.commit());
    const std::string before = readFile(file());

    store.deleteAll();
    EXPECT_EQ(store.getInt("Easy1"), 0);
    EXPECT_TRUE(store.values().empty());
    store.setInt("DataVersion", 1);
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
    std::vector<std::string> expected{before, "{\n  \"DataVersion\": 1\n}\n"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
    EXPECT_EQ(readFile(file()), "{}\n");
}

TEST_F(SettingsStoreTest, DeleteAllWithoutAFileMakesNoBackup) {
    SettingsStore store;
    store.open(dir);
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

    // A folder where the temporary file belongs makes the write fail, even for root.
    fs::create_directory(dir / "settings.json.tmp");
    store.setInt("Easy1", 200);
    EXPECT_FALSE(store.commit());
    EXPECT_EQ(readFile(file()), before);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.getInt("Easy1"), 200);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(file().string()), std::string::npos) << warnings[0];
    // Every frame retries; the same trouble is not logged again.
    EXPECT_FALSE(store.commit());
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(readFile(file()), before);

    fs::remove(dir / "settings.json.tmp");
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(readFile(file()), "{\n  \"Easy1\": 200\n}\n");
}

TEST_F(SettingsStoreTest, AFailedResetKeepsItsBackupPending) {
    SettingsStore store;
    store.open(dir);
    store.setInt("Hard1", 6500);
    ASSERT_TRUE(store.commit());
    const std::string before = readFile(file());

    fs::create_directory(dir / "settings.json.tmp");
    store.deleteAll();
    EXPECT_FALSE(store.commit());
    fs::remove(dir / "settings.json.tmp");
    ASSERT_TRUE(store.commit());

    const auto backups = filesStartingWith(dir, "settings.backup-");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readFile(backups[0]), before);
    EXPECT_EQ(readFile(file()), "{}\n");
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeKeepsTheStoreInMemory) {
    writeFile(root / "plain-file", "x");
    SettingsStore store;
    store.open(root / "plain-file" / "save");
    EXPECT_FALSE(warnings.empty());
    store.setInt("Unlock", 1);
    warnings.clear();
    EXPECT_FALSE(store.commit());
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.getInt("Unlock"), 1);
}

TEST_F(SettingsStoreTest, AStrayTemporaryFileIsRemovedAndNeverRead) {
    SettingsStore store;
    store.open(dir);
    store.setInt("Easy1", 1);
    ASSERT_TRUE(store.commit());
    writeFile(dir / "settings.json.tmp", "{\"Easy1\": 999}");

    SettingsStore again;
    again.open(dir);
    EXPECT_EQ(again.getInt("Easy1"), 1);
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SettingsStoreTest, BeforeOpenTheEngineStoreWorksInMemoryOnly) {
    SettingsStore& store = SettingsStore::instance();
    store.close();
    settings::setInt("Unlock", 3);
    EXPECT_EQ(settings::getInt("Unlock"), 3);
    EXPECT_EQ(store.getInt("Unlock"), 3);
    EXPECT_TRUE(store.commit());
    EXPECT_TRUE(store.file().empty());
    settings::deleteAll();
    EXPECT_EQ(settings::getInt("Unlock"), 0);
    store.close();
}

TEST_F(SettingsStoreTest, DefaultDirectoryFollowsTheDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";

    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(SettingsStore::defaultDirectory(), fs::path("/data/xdg/swiperun"));
    setenv("XDG_DATA_HOME", "relative/xdg", 1);
    EXPECT_EQ(SettingsStore::defaultDirectory(), fs::path("/home/player/.local/share/swiperun"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SettingsStore::defaultDirectory(), fs::path("/home/player/.local/share/swiperun"));

    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

// A writer killed at any moment leaves the file holding one whole set: every
// key carries the same number, and that number never goes back.
TEST_F(SettingsStoreTest, AKilledWriterLeavesTheOldOrTheNewSet) {
    constexpr int kKeys = 8;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(0, 12000);
    int last = 0;
    bool seen = false;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore writer;
            writer.open(dir);
            for (int value = writer.getInt("K0") + 1;; ++value) {
                for (int k = 0; k < kKeys; ++k) writer.setInt("K" + std::to_string(k), value);
                writer.commit();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        SettingsStore reader;
        reader.open(dir);
        ASSERT_TRUE(filesStartingWith(dir, "settings.damaged-").empty());
        EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
        if (reader.values().empty()) {
            ASSERT_FALSE(seen) << "a committed set vanished";
            continue;
        }
        ASSERT_EQ(reader.values().size(), static_cast<size_t>(kKeys));
        const int value = reader.getInt("K0");
        for (const auto& [key, v] : reader.values()) ASSERT_EQ(v, value) << key;
        ASSERT_GE(value, last);
        last = value;
        seen = true;
    }
    EXPECT_GT(last, 0) << "the writer never got a commit through";
}

}  // namespace

namespace {

TEST_F(SettingsStoreTest, ALinkedSaveIsWrittenWhereTheLinkLeadsAndStaysALink) {
    const std::filesystem::path elsewhere = root / "synced";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(dir);
    { std::ofstream(elsewhere / "records.json") << "{\"Easy1\": 300}"; }
    std::filesystem::create_symlink("../synced/records.json", file());

    SettingsStore store;
    store.open(dir);
    EXPECT_EQ(store.getInt("Easy1"), 300);
    store.setInt("Unlock", 2);
    ASSERT_TRUE(store.commit());
    store.close();

    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(file())));
    SettingsStore again;
    again.open(elsewhere.parent_path() / "save");
    EXPECT_EQ(again.getInt("Easy1"), 300);
    EXPECT_EQ(again.getInt("Unlock"), 2);
    std::ifstream target(elsewhere / "records.json");
    std::stringstream text;
    text << target.rdbuf();
    EXPECT_EQ(text.str(), "{\n  \"Easy1\": 300,\n  \"Unlock\": 2\n}\n");
    EXPECT_TRUE(warnings.empty());
}

}  // namespace
