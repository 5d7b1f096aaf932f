/*
 * Turns the text of a recorded run into a header and a script, and writes such a header back as
 * text. loadReplay reads the file under a size limit and hands it to parseReplay, which takes the
 * '#' lines at the top as the header and then gives the same text to parseScript. replayHeaderText
 * writes the line forms that parseReplay reads, so a change to one has to be matched in the other.
 * An unreadable file or a bad header ends in a ScriptError.
 */
#include "engine/app/Replay.h"

#include "engine/core/FileText.h"

#include <charconv>

namespace engine::app {

namespace {

// The whole text has to be the number: for "12x" from_chars stops at the x, end falls short and
// the result is false. A value too large for T fails through ec.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

// A key given twice keeps its last value. A header without a drawn line leaves drawn at 0, while
// version and seed must both be present.
Replay parseReplay(std::string_view text, const std::string& fileName) {
    Replay replay;
    bool marked = false;
    bool seeded = false;
    int lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = trimmed(text.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        if (line.empty()) continue;
        // The header is the comment lines at the top; the script follows.
        if (line.front() != '#') break;
        const std::string_view body = trimmed(line.substr(1));
        auto fail = [&](const std::string& what) {
            throw ScriptError(fileName + ":" + std::to_string(lineNumber) + ": " + what);
        };
        if (!marked) {
            if (body != kReplayMark)
                fail("expected '# " + std::string(kReplayMark) + "' first: this is no replay of this game");
            marked = true;
            continue;
        }
        // "# seed 42" gives the key "seed" and the value "42"; a key standing alone gets an empty
        // value.
        const std::size_t space = body.find(' ');
        const std::string_view key = body.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view{} : trimmed(body.substr(space));
        if (key == "version") {
            replay.header.version = std::string(value);
        } else if (key == "seed") {
            if (!parseNumber(value, replay.header.seed)) fail("expected '# seed N' with a whole number");
            seeded = true;
        } else if (key == "drawn") {
            if (!parseNumber(value, replay.header.drawn)) fail("expected '# drawn N' with a whole number");
        } else if (key == "save") {
            // For "save best 1200" the value is "best 1200", split at its first space, so a save
            // key cannot contain one.
            const std::size_t gap = value.find(' ');
            int number = 0;
            if (gap == std::string_view::npos || !parseNumber(trimmed(value.substr(gap)), number))
                fail("expected '# save KEY VALUE' with a 32-bit integer");
            replay.header.save[std::string(value.substr(0, gap))] = number;
        } else if (!key.empty()) {
            // Unknown keys are kept as notes, not refused. A note named version, seed, drawn or
            // save would be read back as that field instead.
            replay.header.notes[std::string(key)] = std::string(value);
        }
    }
    if (!marked)
        throw ScriptError(fileName + ": expected '# " + std::string(kReplayMark) + "' first: this is no replay");
    if (replay.header.version.empty()) throw ScriptError(fileName + ": expected a '# version' line in the header");
    if (!seeded) throw ScriptError(fileName + ": expected a '# seed' line in the header");
    // The script parser gets the header too: it drops '#' text itself, and its line numbers then
    // match the file.
    replay.script = parseScript(text, fileName);
    return replay;
}

Replay loadReplay(const std::string& path) {
    const FileText file = readFileText(path, kMaxReplayBytes);
    if (!file.ok()) throw ScriptError(path + ": expected a readable replay file (" + file.problem + ")");
    return parseReplay(file.text, path);
}

std::string replayHeaderText(const ReplayHeader& header) {
    std::string text = "# " + std::string(kReplayMark) + "\n";
    text += "# version " + header.version + "\n";
    text += "# seed " + std::to_string(header.seed) + "\n";
    text += "# drawn " + std::to_string(header.drawn) + "\n";
    for (const auto& [key, value] : header.save) text += "# save " + key + " " + std::to_string(value) + "\n";
    for (const auto& [key, value] : header.notes) text += "# " + key + " " + value + "\n";
    return text;
}

}  // namespace engine::app
