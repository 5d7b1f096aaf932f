// Save files as they turn up on players' devices: cut short, edited by hand,
// written by another version, grown huge. Each either loads whole or is moved
// aside byte for byte; nothing a player earned is lost without a trace.
#include "engine/core/SettingsStore.h"

#include "SaveFolderFixture.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int, std::less<>>;

// Binary mode keeps every byte as it is, zero bytes included. A missing file reads as an empty
// string, so callers check existence separately where it matters.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream closes on return, so the bytes are in the file before a store opens it.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// About 4 MB of records, the way a long-lived save of some later version with
// many more keys might look.
std::string hugeRecords(Values& values) {
    std::string text = "{\n";
    for (int i = 0; i < 150000; ++i) {
        const std::string key = "Record" + std::to_string(i);
        // The largest magnitude, 149999 * 9973 + 7 = 1495940034, still fits an int. The signs
        // alternate, starting 7, -9980, so both kinds are read back.
        const int value = (i % 2 == 0 ? 1 : -1) * (i * 9973 + 7);
        values[key] = value;
        // JSON allows no comma after the last member, so the final record ends with a bare
        // newline.
        text += "  \"" + key + "\": " + std::to_string(value) + (i + 1 < 150000 ? ",\n" : "\n");
    }
    return text + "}\n";
}

class SettingsStoreDamageTest : public SaveFolderFixture {
protected:
    // The cases of one test share a fixture, so each starts by dropping the files and warnings of
    // the case before it; otherwise the counts of one damaged file and one warning would fail from
    // the second case on.
    void freshFolder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        warnings.clear();
    }
    // The folder must exist, or the iterator throws. The order found is unspecified, which does
    // not matter while callers expect at most one entry.
    std::vector<fs::path> damagedFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().starts_with("settings.damaged-")) found.push_back(entry.path());
        return found;
    }
};

TEST_F(SettingsStoreDamageTest, RefusedFilesAreMovedAsideByteForByte) {
    // Each repeat opens an object and an array and closes neither, so the text is both several MB
    // long and nested ever deeper.
    std::string hugeTruncated;
    while (hugeTruncated.size() < 5u * 1024 * 1024) hugeTruncated += "{\"Easy1\": 30000, \"Hard1\": [";
    const struct {
        const char* name;
        // A std::string, because some cases hold zero bytes that would end a C string. The one
        // inside a number passes its length, 16, for the same reason.
        std::string bytes;
    } cases[] = {
        {"only white space", " \n\t\r\n"},
        {"zero bytes left by a crash", std::string(4096, '\0')},
        {"zero bytes inside a number", std::string("{\"Easy1\": 30\0\0\0}", 16)},
        {"a second document after the first", "{\"Easy1\": 30000}{\"Easy1\": 1}"},
        {"a key that is not UTF-8", "{\"Easy1\": 30000, \"\xff\xfe\": 1}"},
        {"a null value", "{\"Easy1\": 30000, \"Unlock\": null}"},
        {"a true value", "{\"Easy1\": 30000, \"Unlock\": true}"},
        {"an object value", "{\"Easy1\": 30000, \"Unlock\": {\"value\": 4}}"},
        {"an integer in exponent form", "{\"Easy1\": 3e4}"},
        {"a number beyond any double", "{\"Easy1\": 1e999}"},
        {"far below 32 bits", "{\"Easy1\": -99999999999999999999999}"},
        {"several MB cut short", hugeTruncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshFolder();
        writeFile(file(), c.bytes);

        SettingsStore store;
        store.open(dir);
        EXPECT_TRUE(store.values().empty());
        EXPECT_FALSE(fs::exists(file()));
        const auto damaged = damagedFiles();
        // Stops the test here on a wrong count, since the lines below index the first entry.
        ASSERT_EQ(damaged.size(), 1u);
        // Comparing inside EXPECT_TRUE makes a mismatch print the short message instead of
        // megabytes of content.
        EXPECT_TRUE(readFile(damaged[0]) == c.bytes) << "the moved file differs from what was there";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(damaged[0].string()), std::string::npos) << warnings[0];

        // A commit writes only when something changed, so a value is set first to make it really
        // write beside the moved file.
        store.setInt("Unlock", 1);
        ASSERT_TRUE(store.commit());
        EXPECT_TRUE(readFile(damaged[0]) == c.bytes) << "the first commit touched the moved file";
    }
}

TEST_F(SettingsStoreDamageTest, AcceptedFilesKeepEveryKeyThroughACommit) {
    Values huge;
    const std::string hugeText = hugeRecords(huge);
    const struct {
        const char* name;
        std::string bytes;
        // What the store must hold after opening; the same set plus "Unlock" must come back after
        // a commit, including keys the game itself has no use for.
        Values values;
    } cases[] = {
        {"a byte-order mark from a text editor", "\xEF\xBB\xBF{\"Easy1\": 30000}", {{"Easy1", 30000}}},
        {"keys this version does not know",
         "{\"Easy1\": 5, \"Stage9\": 77, \"\": 3, \"a/b~c\": 4}",
         {{"Easy1", 5}, {"Stage9", 77}, {"", 3}, {"a/b~c", 4}}},
        {"the ends of the range and minus zero",
         "{\"Low\": -2147483648, \"High\": 2147483647, \"Zero\": -0}",
         {{"Low", INT_MIN}, {"High", INT_MAX}, {"Zero", 0}}},
        {"several MB of records", hugeText, huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshFolder();
        writeFile(file(), c.bytes);

        SettingsStore store;
        store.open(dir);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        EXPECT_TRUE(damagedFiles().empty());
        EXPECT_TRUE(store.values() == c.values) << store.values().size() << " values read";

        store.setInt("Unlock", 2);
        ASSERT_TRUE(store.commit());
        store.close();
        Values expected = c.values;
        expected["Unlock"] = 2;
        // A second store has nothing in memory, so what it holds can only come from the file just
        // written.
        SettingsStore again;
        again.open(dir);
        EXPECT_TRUE(again.values() == expected) << again.values().size() << " values after the commit";
        EXPECT_TRUE(warnings.empty());
    }
}

TEST_F(SettingsStoreDamageTest, AFolderWhereTheFileBelongsIsMovedAsideWithItsContents) {
    // Makes a directory named settings.json, so the path exists but cannot be read as a file.
    fs::create_directories(file());
    writeFile(file() / "note.txt", "kept");

    SettingsStore store;
    store.open(dir);
    EXPECT_TRUE(store.values().empty());
    const auto damaged = damagedFiles();
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(readFile(damaged[0] / "note.txt"), "kept");
    EXPECT_EQ(warnings.size(), 1u);

    store.setInt("Unlock", 1);
    ASSERT_TRUE(store.commit());
    // The path is free again after the move, so an ordinary file with just the new value takes its
    // place.
    EXPECT_EQ(readFile(file()), "{\n  \"Unlock\": 1\n}\n");
}

TEST_F(SettingsStoreDamageTest, AStrayTemporaryFileWithoutASaveIsDebrisNotData) {
    fs::create_directories(dir);
    writeFile(dir / "settings.json.tmp-x1Y2z3", "{\"Easy1\": 999}");
    // Age is what tells debris from a file another game is still writing, so the stamp is set back
    // an hour; a fresh one would be left in place.
    fs::last_write_time(dir / "settings.json.tmp-x1Y2z3", fs::file_time_type::clock::now() - std::chrono::hours(1));

    SettingsStore store;
    store.open(dir);
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp-x1Y2z3"));
    EXPECT_TRUE(damagedFiles().empty());
    EXPECT_TRUE(warnings.empty());
}

// Stands for a file the player may not read (another user's, or one the
// disk fails on); root reads past any permission, so a reader stands in.
bool gUnreadable = true;
// Stands in for the store's file reader. The flag is looked at on each call, so a test can make
// the same store's reads fail and succeed in turn.
SettingsRead unreadableWhileAsked(const fs::path& file) {
    if (!gUnreadable) return readSettingsFile(file);
    SettingsRead read;
    read.outcome = SettingsRead::Outcome::Unreadable;
    read.error = "Permission denied";
    return read;
}

// A save that cannot be read is not known to be damaged: it stays where
// it is, untouched, and the session writes nothing over it.
TEST_F(SettingsStoreDamageTest, AnUnreadableSaveIsLeftAloneAndNeverWritten) {
    const std::string records = "{\n  \"Easy1\": 30000,\n  \"Unlock\": 4\n}\n";
    // The first pass fails the read in open(). The second lets open() read the records and fails
    // from the commit on, when the store reads the file again to join it.
    for (const bool fromTheStart : {true, false}) {
        SCOPED_TRACE(fromTheStart ? "unreadable at start" : "unreadable from the first commit");
        freshFolder();
        writeFile(file(), records);
        gUnreadable = fromTheStart;
        SettingsStore store(unreadableWhileAsked);
        store.open(dir);
        // Set only after open(), so in the second pass the store already holds the records when
        // reading starts to fail.
        gUnreadable = true;
        EXPECT_EQ(store.values().empty(), fromTheStart);
        ASSERT_EQ(warnings.size(), fromTheStart ? 1u : 0u);

        store.setInt("Unlock", 1);
        EXPECT_FALSE(store.commit());
        // One warning in both passes: in the first it came from open() and the commit adds none,
        // in the second the commit logs it.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file().string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("Permission denied"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("nothing is saved"), std::string::npos) << warnings[0];
        // Even once the file reads again, this session leaves it be.
        gUnreadable = false;
        // The refusal lasts for the session: the change is still pending and the file readable,
        // yet nothing is written and nothing more is logged.
        EXPECT_FALSE(store.commit());
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(store.getInt("Unlock"), 1) << "the records stay in memory";
        EXPECT_EQ(readFile(file()), records);
        EXPECT_TRUE(damagedFiles().empty());
    }
}

// The same with a real permission, where the test does not run as root.
TEST_F(SettingsStoreDamageTest, ASaveWithoutReadPermissionIsLeftAlone) {
    // With effective user 0 the open would succeed despite the missing permission, and the checks
    // below would fail for no fault of the store.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads past permissions; the reader test above covers it";
    freshFolder();
    writeFile(file(), "{\"Unlock\": 4}");
    fs::permissions(file(), fs::perms::none);
    SettingsStore store;
    store.open(dir);
    store.setInt("Unlock", 1);
    EXPECT_FALSE(store.commit());
    // Read permission is given back first, or readFile would return an empty string and the
    // comparison would fail.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile(file()), "{\"Unlock\": 4}");
    EXPECT_TRUE(damagedFiles().empty());
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
