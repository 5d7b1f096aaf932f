// Runs recorded by the game play back to the same trace with --replay: the
// replay is what the run consumed, whoever gave the input (the pilot, a
// script's keys, taps and tilt), and a replay of another version is refused.
#include "engine/core/FileText.h"
#include "scenarios/HeadlessRun.h"
#include "scenarios/ScriptedPlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The pilot's notes on what it meant to do are no input, and a replay plays without it.
nlohmann::json withoutPilotNotes(nlohmann::json frame) {
    // The frame came in by value, so the caller's trace keeps its notes. The events are rebuilt in
    // their order without the notes, and everything else in the frame stays to be compared.
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& e : frame["events"]) {
        // rfind from position 0 can match only at the start, so a line that mentions autoplay:
        // further in is kept.
        const bool note = (e.contains("warn") && e["warn"].get<std::string>().rfind("autoplay:", 0) == 0) ||
                          (e.contains("log") && e["log"].get<std::string>().rfind("autoplay:", 0) == 0);
        if (!note) kept.push_back(e);
    }
    frame["events"] = kept;
    return frame;
}

std::string readText(const fs::path& file) { return engine::readFileText(file, engine::kMaxDataFileBytes).text; }

std::string saveDirWithUnlock(int unlock) {
    const std::string dir = freshSaveDir();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game is started on it.
    std::ofstream(fs::path(dir) / "settings.json") << savedSettings(unlock);
    return dir;
}

}  // namespace

// Each case is recorded in one save folder and replayed in another, empty one, then the two traces
// are compared frame by frame.
TEST(Replay, RecordedRunsPlayBackToTheSameTrace) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> args;
        const char* mode;  // the replay kept
        bool accidents;    // the run loses lives on the way
        // Cases that name no unlock get 4; the tutorial sets 0.
        int unlock = 4;
    };
    const std::vector<Case> cases = {
        {"tutorial", "", {"--autoplay", "--mode", "tutorial", "--frames", "7000"}, "tutorial", false, 0},
        {"easy, mistakes",
         "",
         {"--autoplay", "--mode", "easy", "--mistakes", "0.15", "--frames", "9000"},
         "easy",
         true},
        {"normal, boost",
         "",
         {"--autoplay", "--mode", "normal", "--boost", "--mistakes", "0.05", "--frames", "9000"},
         "normal",
         true},
        {"infinite2, mistakes",
         "",
         {"--autoplay", "--mode", "infinite2", "--mistakes", "0.3", "--frames", "12000"},
         "infinite2",
         true},
        // Played again on another day: the daily course must be the recorded day's.
        {"daily, mistakes",
         "",
         {"--autoplay", "--mode", "daily", "--date", "2026-03-01", "--mistakes", "0.15", "--frames", "14500"},
         "daily",
         true},
        // No pilot: the keys, taps and tilt of a script, running into walls until the lives are gone.
        {"infinite by keys",
         "20 key down tab\n30 click Window4\n560 key down up\n600 tilt 0.4\n640 tilt 0\n700 key down left\n"
         "720 pointer down 100 100\n723 pointer move 100 300\n724 pointer up 100 300\n900 back down\n901 back up\n",
         {"--frames", "9000"},
         "infinite",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string save = saveDirWithUnlock(c.unlock);
        std::vector<std::string> args = c.args;
        // Seed, mode, date and boost are given to the recording alone. The replay below gets none
        // of them, so it can match only if it takes them from its file.
        args.insert(args.end(), {"--seed", "5", "--save-dir", save});
        const HeadlessRun recorded = runHeadless(c.script, args);
        ASSERT_EQ(recorded.exitCode, 0) << recorded.errorOutput;
        // Only a missing accident is caught: a case marked false may still have one without
        // failing here.
        if (c.accidents) {
            EXPECT_GE(firstAccident(recorded), 0) << "the run had no accident to replay";
        }
        // The mode picks the file, so easy is looked for as replays/easy-last.replay.
        const fs::path replay = fs::path(save) / "replays" / (std::string(c.mode) + "-last.replay");
        ASSERT_TRUE(fs::exists(replay)) << "no replay was kept";
        const std::string untouched = freshSaveDir();
        const HeadlessRun played = runHeadless("", {"--replay", replay.string(), "--save-dir", untouched});
        ASSERT_EQ(played.exitCode, 0) << played.errorOutput;
        ASSERT_GT(played.frames.size(), 0u);
        // The replay may be shorter than the recording but not longer, since the loop below uses
        // its frame numbers to index the recorded frames. Together with the check that it is not
        // empty, this keeps the loop from reading past the end or passing on nothing.
        ASSERT_LE(played.frames.size(), recorded.frames.size());
        // As a shorter replay is accepted, this makes sure that it was not cut off before the run
        // was over.
        EXPECT_GE(played.findState("scene", "RESULT"), 0) << "the replay reaches the result";
        for (std::size_t f = 0; f < played.frames.size(); ++f) {
            if (withoutPilotNotes(played.frames[f]) != withoutPilotNotes(recorded.frames[f])) {
                ADD_FAILURE() << "frame " << f << " differs:\n"
                              << played.frames[f].dump() << "\n"
                              << recorded.frames[f].dump();
                // Only the first difference is told; once two runs part, the frames after it would
                // mostly repeat the news.
                break;
            }
        }
        EXPECT_TRUE(fs::is_empty(untouched)) << "a replay plays on the save it recorded, never writing one";
    }
}

// Makes one real recording, then offers three files that must be refused: that recording under
// another version, a plain script, and a path where no file exists.
TEST(Replay, AReplayOfAnotherVersionOrNoReplayAtAllDoesNotPlay) {
    const std::string save = saveDirWithUnlock(0);
    ASSERT_EQ(
        runHeadless("", {"--autoplay", "--mode", "tutorial", "--seed", "2", "--frames", "7000", "--save-dir", save})
            .exitCode,
        0);
    const fs::path kept = fs::path(save) / "replays" / "tutorial-last.replay";
    std::string text = readText(kept);
    const std::size_t version = text.find("# version ");
    ASSERT_NE(version, std::string::npos);
    const fs::path older = fs::path(freshSaveDir()) / "older.replay";
    // Only the version line changes. The text before it is kept, and the rest is taken from that
    // line's newline onward, so the recording is otherwise whole and the version alone can be the
    // reason for the refusal.
    std::ofstream(older) << text.substr(0, version) << "# version swiperun 0.9.0"
                         << text.substr(text.find('\n', version));
    const fs::path script = fs::path(freshSaveDir()) / "script.replay";
    std::ofstream(script) << "10 click StartButton\n";
    // Expected is a part of the error text. The first one stops before the current version number,
    // so it need not change with a new release.
    struct Case {
        fs::path file;
        const char* expected;
    } cases[] = {
        {older, "recorded by swiperun 0.9.0; this is swiperun "},
        {script, "expected '# replay 1' first"},
        {fs::path(save) / "replays" / "missing.replay", "expected a readable replay file"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = runHeadless("", {"--replay", c.file.string()});
        // The exit code, the reason and the empty trace are checked together: the file has to be
        // turned down before a first frame is written.
        EXPECT_EQ(run.exitCode, 2) << c.file;
        EXPECT_NE(run.errorOutput.find(c.expected), std::string::npos) << run.errorOutput;
        EXPECT_TRUE(run.frames.empty()) << "nothing plays";
    }
}
