/*
 * Checks the recorded ghost of a daily run: its text form, playback between samples, the limits on
 * sampling, and the loading and keeping of its file. Track tests work in memory on one small
 * sample track. File tests write into a temporary folder and count the warnings logged while
 * loading, since a damaged file must give one warning and no ghost, while an absent one must stay
 * silent. The last test goes through the shared settings store, whose open folder decides where
 * the ghost file lies.
 */
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"
#include "game/GhostRunner.h"
#include "game/GhostTrack.h"

#include "engine/core/DataError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const DailyDate kDay{2026, 12, 24};

GhostTrack sampleTrack() {
    GhostTrack t;
    t.date = kDay;
    t.score = 7368;
    t.add({0.0f, {0.0f, 0.0f, 0.17f}, 0.0f, 'r'});
    t.add({0.1f, {0.0f, 0.0f, 1.17f}, 0.0f, 'r'});
    t.add({0.2f, {0.5f, 1.25f, 2.0f}, 350.0f, 'j'});
    t.add({0.3f, {1.0f, 0.0f, 3.0f}, 10.0f, 's'});
    t.add({0.45f, {-2.345f, 0.0f, -123.456f}, -90.0f, 'r'});
    return t;
}

// Owns a fresh folder for one test and removes it with everything inside at the end of the scope.
// mkdtemp fills in the X's in place, so the pattern has to be a writable string.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "swiperun-ghost-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        // The error code form reports a failed removal through ec; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Collects the warnings logged during its lifetime. The listener holds this object's address, so
// the object must stay where it is, and the destructor takes the listener out before the lines are
// destroyed.
struct Warnings {
    Warnings() {
        id = engine::log::addListener([this](engine::log::Level level, std::string_view line) {
            // The view is copied into a string of its own, to be read after the log call has
            // returned.
            if (level == engine::log::Level::Warning) lines.emplace_back(line);
        });
    }
    ~Warnings() { engine::log::removeListener(id); }
    int id;
    std::vector<std::string> lines;
};

// The stream is a temporary, so it is flushed and closed when the statement ends and a following
// load sees the whole text. Binary mode keeps the bytes as given.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

TEST(GhostTrackTest, RoundTripsThroughItsFile) {
    const GhostTrack track = sampleTrack();
    const std::string text = track.render();
    const GhostTrack back = GhostTrack::parse(text, "ghost.txt");
    EXPECT_EQ(back.date, kDay);
    EXPECT_EQ(back.score, 7368);
    ASSERT_EQ(back.samples.size(), track.samples.size());
    for (std::size_t i = 0; i < track.samples.size(); ++i) {
        const GhostSample& a = track.samples[i];
        const GhostSample& b = back.samples[i];
        // The tolerances are half a unit of the last digit written: three decimals for time, two
        // for position, one for yaw.
        EXPECT_NEAR(b.time, a.time, 0.0005f) << i;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.position[k], a.position[k], 0.005f) << i;
        EXPECT_NEAR(b.yaw, a.yaw, 0.05f) << i;
        EXPECT_EQ(b.pose, a.pose) << i;
    }
    // Rounding happens only on the first writing; rendering what was read back must not drift
    // further.
    EXPECT_EQ(back.render(), text);
    EXPECT_EQ(text.substr(0, text.find('\n', text.find("date"))), "swiperun ghost 1\ndate 2026-12-24");
}

TEST(GhostTrackTest, PlaysBackBetweenItsSamples) {
    const GhostTrack track = sampleTrack();
    struct Case {
        float time;
        bool shown;
        engine::Vec3 position;
        float yaw;
        char pose;
    };
    // Both ends of the track count as shown, and times beyond them give nothing. At 0.25, midway
    // between the third and fourth samples, x is (0.5 + 1.0) / 2 = 0.75 and yaw is 350 + 20 / 2 =
    // 360, not wrapped to 0. The pose is not blended: it stays that of the earlier sample.
    const Case cases[] = {
        {-0.01f, false, {}, 0.0f, 'r'},
        {0.0f, true, {0.0f, 0.0f, 0.17f}, 0.0f, 'r'},
        {0.05f, true, {0.0f, 0.0f, 0.67f}, 0.0f, 'r'},
        // 350 to 10 degrees turns the short way, through 0.
        {0.25f, true, {0.75f, 0.625f, 2.5f}, 360.0f, 'j'},
        {0.3f, true, {1.0f, 0.0f, 3.0f}, 10.0f, 's'},
        {0.45f, true, {-2.345f, 0.0f, -123.456f}, -90.0f, 'r'},
        {0.46f, false, {}, 0.0f, 'r'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const std::optional<GhostSample> s = track.at(c.time);
        ASSERT_EQ(s.has_value(), c.shown);
        if (!s) continue;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s->position[k], c.position[k], 1e-4f);
        EXPECT_NEAR(s->yaw, c.yaw, 1e-3f);
        EXPECT_EQ(s->pose, c.pose);
    }
    EXPECT_FALSE(GhostTrack{}.at(0.0f));
}

TEST(GhostTrackTest, SamplesEveryIntervalUpToItsBound) {
    GhostTrack t;
    EXPECT_TRUE(t.due(0.0f));
    t.add({0.0f, {}, 0.0f, 'r'});
    EXPECT_FALSE(t.due(0.05f));
    EXPECT_TRUE(t.due(0.1f));
    t.add({0.0f, {1.0f, 0.0f, 0.0f}, 0.0f, 'r'});  // not after the last: dropped
    EXPECT_EQ(t.samples.size(), 1u);
    // Time moves a full second per step, so only the bound can refuse a sample. The loop offers
    // more than fit.
    for (std::size_t i = 1; i < GhostTrack::kMaxSamples + 10; ++i)
        if (t.due(static_cast<float>(i))) t.add({static_cast<float>(i), {}, 0.0f, 'r'});
    EXPECT_EQ(t.samples.size(), GhostTrack::kMaxSamples);
    // A full track has to stay within the size that loading accepts, or a long run's ghost could
    // be written but not read.
    EXPECT_LE(t.render().size(), GhostTrack::kMaxFileBytes);
    EXPECT_FALSE(t.due(1.0e6f));
}

TEST(GhostTrackTest, ADamagedFileGivesAWarningAndNoGhost) {
    const std::string good = sampleTrack().render();
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    };
    const Case cases[] = {
        {"empty", "", "line 1"},
        {"not a ghost", "{\"DataVersion\": 1}\n", "line 1"},
        {"a newer format", replaced("ghost 1", "ghost 2"), "line 1"},
        {"no real day", replaced("2026-12-24", "2026-02-30"), "line 2"},
        {"a bad score", replaced("score 7368", "score -4"), "line 3"},
        {"too many samples", replaced("samples 5", "samples 999999"), "line 4"},
        {"cut short", good.substr(0, good.size() - 12), "line 9"},
        {"a word for a number", replaced("0.100 0.00", "0.100 zero"), "line 6"},
        {"infinity", replaced("0.100 0.00", "0.100 inf"), "line 6"},
        {"not a number", replaced("0.100 0.00", "0.100 nan"), "line 6"},
        {"far off", replaced("0.100 0.00", "0.100 1e9"), "line 6"},
        {"an unknown pose", replaced(" j\n", " x\n"), "line 7"},
        {"time going back", replaced("0.200", "0.050"), "line 7"},
        {"a field too many", replaced(" r\n", " r 4\n"), "line 5"},
        {"more than it says", good + "0.500 0.00 0.00 0.00 0.0 r\n", "line 10"},
        {"binary", std::string("swiperun ghost 1\ndate \x1b[2J\0", 25), "line 2"},
    };
    TempFolder folder;
    const fs::path file = folder.path() / "replays" / "daily-ghost.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(file, c.text);
        // A new collector for each case keeps the count to this file's warning.
        Warnings warnings;
        EXPECT_FALSE(GhostRunner::load(file, kDay));
        ASSERT_EQ(warnings.lines.size(), 1u);
        EXPECT_NE(warnings.lines[0].find(file.string()), std::string::npos) << warnings.lines[0];
        EXPECT_NE(warnings.lines[0].find(c.where), std::string::npos) << warnings.lines[0];
        EXPECT_NE(warnings.lines[0].find("no ghost"), std::string::npos) << warnings.lines[0];
        // Bytes from the file must not reach the log raw: an escape character could change the
        // terminal's state.
        EXPECT_EQ(warnings.lines[0].find('\x1b'), std::string::npos);
    }
    // A folder in its place, and a file far too large, are not read.
    fs::remove(file);
    fs::create_directories(file);
    {
        Warnings warnings;
        EXPECT_FALSE(GhostRunner::load(file, kDay));
        EXPECT_EQ(warnings.lines.size(), 1u);
    }
    fs::remove(file);
    // One byte over the limit is enough to be refused.
    write(file, std::string(GhostTrack::kMaxFileBytes + 1, '0'));
    {
        Warnings warnings;
        EXPECT_FALSE(GhostRunner::load(file, kDay));
        EXPECT_EQ(warnings.lines.size(), 1u);
    }
    // No file and another day's ghost are no faults: simply no ghost.
    fs::remove(file);
    write(file, good);
    // One collector spans all three loads. The final one succeeds on the same file, which shows
    // that the date alone turned it away before.
    Warnings quiet;
    EXPECT_FALSE(GhostRunner::load(folder.path() / "none.txt", kDay));
    EXPECT_FALSE(GhostRunner::load(file, DailyDate{2026, 12, 25}));
    EXPECT_TRUE(GhostRunner::load(file, kDay));
    EXPECT_TRUE(quiet.lines.empty());
}

TEST(GhostTrackTest, TheBestRunIsKeptBesideTheSave) {
    TempFolder folder;
    engine::SettingsStore& store = engine::SettingsStore::instance();
    // The store must be open on the folder before the runner looks for a ghost, because the
    // ghost's path follows from it.
    store.open(folder.path());
    GhostRunner runner;
    runner.beginRun(kDay);
    EXPECT_FALSE(runner.best());
    EXPECT_TRUE(runner.keepAsBest(7368));
    const fs::path file = folder.path() / "replays" / "daily-ghost.txt";
    EXPECT_EQ(GhostRunner::ghostFile(), file);
    ASSERT_TRUE(fs::is_regular_file(file));
    // Written through a temporary file of its own, none of which is left.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename(), "daily-ghost.txt");
    // Debris of a game killed while writing goes once it is a minute old.
    const fs::path stale = file.parent_path() / "daily-ghost.txt.tmp-abc123";
    const fs::path fresh = file.parent_path() / "daily-ghost.txt.tmp-def456";
    write(stale, "swiperun gh");
    write(fresh, "swiperun gh");
    // Set after the writing, which would otherwise renew the file's time. Only this file passes
    // the one-minute age; the other may belong to a game still writing.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    GhostRunner next;
    next.beginRun(kDay);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    ASSERT_TRUE(next.best());
    EXPECT_EQ(next.best()->score, 7368);
    // Beginning another day's run must drop the ghost already loaded.
    next.beginRun(DailyDate{2026, 12, 25});
    EXPECT_FALSE(next.best());
    // The store is shared by the whole process, so it is closed before the temporary folder goes.
    store.close();
}
