// A recorded run: the input script of what the run consumed, frame by frame,
// after a header of comment lines that says what it needs to play the same
// way again (the program and version it was recorded by, the seed, how far
// the generator had gone, the save it started from). The whole file is a
// valid script as well, so a build that plays scripts plays replays too.
#pragma once

#include "engine/app/Script.h"
#include "engine/core/SettingsFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine::app {

// "# replay 1": the first line of every replay.
constexpr std::string_view kReplayMark = "replay 1";
// Ten minutes of a window's frames fit with room to spare; nothing near this is a replay.
constexpr std::size_t kMaxReplayBytes = 1u << 20;

struct ReplayHeader {
    std::string version;  // "swiperun 1.0.0", as --version prints it
    std::uint64_t seed = 0;
    std::uint64_t drawn = 0;  // the generator's numbers used before the first frame
    SettingsValues save;      // the save the run started from
    // Lines the game added ("mode easy", "score 1200"): key, then the rest.
    std::map<std::string, std::string, std::less<>> notes;
};

struct Replay {
    ReplayHeader header;
    Script script;
};

// Throws ScriptError naming the file (and the line) at the first thing that
// is not a replay.
Replay parseReplay(std::string_view text, const std::string& fileName);
// Reads it from a regular file of at most kMaxReplayBytes; throws ScriptError.
Replay loadReplay(const std::string& path);
// The header's text for what a run starts from, ready for notes to follow.
std::string replayHeaderText(const ReplayHeader& header);

}  // namespace engine::app
