/*
 * Reads the input script, one command to a line: a frame number, a command word and its arguments.
 * loadScript fetches the file and parseScript does the rest: it cuts each line into words, checks
 * them against the command's form and range, and fills one ScriptCommand. The first bad line
 * throws a ScriptError with the file and line number, so no partial script is returned. The
 * finished commands are sorted by frame, which lets a file list them in any order.
 */
#include "engine/app/Script.h"

#include "engine/core/FileText.h"
#include "engine/core/FrameTicks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace engine::app {

namespace {

// The words are views into the line, not copies, so they last only as long as the text. The
// carriage return counts as a blank, so a file with Windows line ends reads the same: "12 click
// Play\r" gives "12", "click" and "Play".
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) result.push_back(line.substr(start, i - start));
    }
    return result;
}

// The number must fill the whole word: "12x" and "+5" are both refused, as is a value too large
// for long.
bool parseLong(std::string_view text, long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// from_chars accepts "inf" and "nan" as floats, and a NaN would slip through the range checks of
// the callers, whose comparisons with it are false. The isfinite test stops both here.
bool parseFloat(std::string_view text, float& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

// Each pass takes one line. Blank and comment lines yield no command but still count, so that
// messages give the line an editor shows.
Script parseScript(std::string_view text, const std::string& fileName) {
    Script script;
    int lineNumber = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        // A last line without a line feed makes find return npos; the minimum turns that into the
        // end of the text, and the line is still read.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // A '#' starts a comment anywhere in the line, not just at its front, so a name in a
        // script cannot contain one. This is also how a replay's header passes through unseen.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        // It throws, so the code after a failed check is never reached and may index the words
        // that the check covers.
        auto fail = [&](const std::string& what) -> void {
            throw ScriptError(fileName + ":" + std::to_string(lineNumber) + ": " + what);
        };
        // The limits count the words after the frame and the command: "5 swipe left 300" has two
        // arguments. The subtraction is unsigned and would wrap for a single word, so this may run
        // only once two words are known to exist.
        auto argCount = [&](std::size_t min, std::size_t max, const char* usage) {
            if (w.size() - 2 < min || w.size() - 2 > max) fail(std::string("expected ") + usage);
        };
        // "down" or "up" after a command that holds something.
        auto held = [&](const std::string& what) {
            // Reads the third word unchecked, so callers run argCount first.
            if (w[2] != "down" && w[2] != "up")
                fail("expected " + what + " down or " + what + " up, got '" + std::string(w[2]) + "'");
            return w[2] == "down";
        };
        // A new command for each line: what the line does not mention keeps the defaults of
        // ScriptCommand, such as the swipe length when none is given.
        ScriptCommand c;
        c.line = lineNumber;
        // A run needs frames after a script's last input; a billion frames is
        // half a year of play at 60 per second.
        if (!parseLong(w[0], c.frame) || c.frame < 0 || c.frame > kMaxScriptFrame)
            fail("expected a frame number from 0 to " + std::to_string(kMaxScriptFrame) + " first, got '" +
                 std::string(w[0]) + "'");
        if (w.size() < 2) fail("expected a command after the frame number");
        const std::string_view command = w[1];
        if (command == "click") {
            argCount(1, 2, "click NAME [input]");
            c.kind = CommandKind::Click;
            c.name = std::string(w[2]);
            if (w.size() == 4 && w[3] != "input") fail("expected click NAME or click NAME input");
            // "12 click Play input" has four words, which sets the flag; without the last word
            // there are three and it is false.
            c.inInputStep = w.size() == 4;
        } else if (command == "swipe") {
            argCount(1, 2, "swipe left|right|up|down [PIXELS]");
            c.kind = CommandKind::Swipe;
            const std::string_view dir = w[2];
            // The y axis points up here: a swipe up is (0, 1).
            if (dir == "left") c.direction = {-1, 0};
            else if (dir == "right") c.direction = {1, 0};
            else if (dir == "up") c.direction = {0, 1};
            else if (dir == "down") c.direction = {0, -1};
            else fail("expected a swipe direction left, right, up or down, got '" + std::string(dir) + "'");
            if (w.size() == 4 && (!parseFloat(w[3], c.pixels) || c.pixels <= 0.0f || c.pixels > 2000.0f))
                fail("expected a swipe length in pixels (more than 0, at most 2000), got '" + std::string(w[3]) + "'");
        } else if (command == "key") {
            argCount(2, 2, "key down|up NAME");
            c.kind = CommandKind::Key;
            c.down = held("key");
            if (!input::keyNamed(w[3], c.key))
                fail("expected a key left, right, up, down, tab, shift, return, space or escape, got '" +
                     std::string(w[3]) + "'");
        } else if (command == "tilt") {
            // One axis or all three: a tilt with two values is refused. With X alone, the other
            // axes keep their defaults.
            if (w.size() != 3 && w.size() != 5) fail("expected tilt X or tilt X Y Z");
            c.kind = CommandKind::Tilt;
            for (std::size_t i = 2; i < w.size(); ++i) {
                if (!parseFloat(w[i], c.tilt[static_cast<int>(i - 2)]) ||
                    std::abs(c.tilt[static_cast<int>(i - 2)]) > 10.0f)
                    fail("expected a tilt between -10 and 10, got '" + std::string(w[i]) + "'");
            }
        } else if (command == "back") {
            argCount(1, 1, "back down|up");
            c.kind = CommandKind::Back;
            c.down = held("back");
        } else if (command == "pointer") {
            c.kind = CommandKind::Pointer;
            // Cancel is matched before the argument count is checked, because it has no
            // coordinates and would fail that count.
            if (w.size() == 3 && w[2] == "cancel") {
                c.action = PointerAction::Cancel;
            } else {
                argCount(3, 4, "pointer down|move|up X Y [FINGER] or pointer cancel");
                if (w[2] == "down") c.action = PointerAction::Down;
                else if (w[2] == "move") c.action = PointerAction::Move;
                else if (w[2] == "up") c.action = PointerAction::Up;
                else fail("expected pointer down, move, up or cancel, got '" + std::string(w[2]) + "'");
                // The coordinates need only be finite numbers; a point outside the screen is
                // accepted.
                if (!parseFloat(w[3], c.position.x) || !parseFloat(w[4], c.position.y))
                    fail("expected pointer coordinates X Y in screen pixels");
                // A missing finger number means finger 0. The upper limit of a billion also keeps
                // the cast to int from losing anything.
                long finger = 0;
                if (w.size() == 6 && (!parseLong(w[5], finger) || finger < 0 || finger > kMaxScriptFrame))
                    fail("expected a finger number from 0 to " + std::to_string(kMaxScriptFrame) + ", got '" +
                         std::string(w[5]) + "'");
                c.pointerId = static_cast<int>(finger);
            }
        } else if (command == "dt") {
            if (w.size() < 3) fail("expected dt SECONDS...");
            c.kind = CommandKind::FrameTime;
            // One line may carry many frame times, kept in the order written: "10 dt 0.016 0.02"
            // stores two.
            for (std::size_t i = 2; i < w.size(); ++i) {
                float seconds = 0.0f;
                // A window's frame may take no time it can measure.
                if (!parseFloat(w[i], seconds) || seconds < 0.0f || seconds > kMaxScriptFrameSeconds)
                    fail("expected a frame time from 0 to 0.25 seconds, got '" + std::string(w[i]) + "'");
                c.times.push_back(seconds);
            }
        } else if (command == "ticks") {
            // A window's frame times: the first in tenths of a millisecond, then a
            // letter for each next frame's change (see core/FrameTicks.h).
            if (w.size() < 3 || w.size() > 4) fail("expected ticks TENTHS-OF-MS [CHANGES]");
            c.kind = CommandKind::FrameTime;
            // A running total: each letter changes the time before it, not the first one. From
            // 167, changes of +1 and -2 give 167, 168 and 166, so there is one time more than
            // there are letters.
            long ticks = 0;
            if (!parseLong(w[2], ticks) || ticks < 0 || ticks > kMaxFrameTicks)
                fail("expected a frame time from 0 to " + std::to_string(kMaxFrameTicks) +
                     " tenths of a millisecond, got '" + std::string(w[2]) + "'");
            c.times.push_back(frameTicksSeconds(ticks));
            const std::string_view changes = w.size() == 4 ? w[3] : std::string_view{};
            for (const char letter : changes) {
                const std::optional<long> step = frameTicksStep(letter);
                // An unknown letter is caught first, as *step may not be read without a value. The
                // sum is tested before it is applied, so every stored time lies within the limits.
                if (!step || ticks + *step < 0 || ticks + *step > kMaxFrameTicks)
                    fail("expected letters of frame time changes that keep it from 0 to " +
                         std::to_string(kMaxFrameTicks) + " tenths of a millisecond, got '" + std::string(changes) +
                         "'");
                ticks += *step;
                c.times.push_back(frameTicksSeconds(ticks));
            }
        } else if (command == "quit") {
            argCount(0, 0, "quit with no arguments");
            c.kind = CommandKind::Quit;
        } else {
            fail("unknown command '" + std::string(command) +
                 "' (expected click, swipe, key, tilt, back, pointer, dt, ticks or quit)");
        }
        script.commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    // The sort must be stable: commands of the same frame keep the order of the file. Lines for
    // frames 20, 10 and 20 come out as the second, the first and the third, so a pointer down
    // written before its up stays before it.
    std::stable_sort(script.commands.begin(), script.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
    return script;
}

// The path doubles as the name in error messages. The script copies the names it keeps into
// strings, so it may outlive the file's text, which ends with this function.
Script loadScript(const std::string& path) {
    const FileText file = readFileText(path, kMaxDataFileBytes);
    if (!file.ok()) throw ScriptError(path + ": expected a readable script file (" + file.problem + ")");
    return parseScript(file.text, path);
}

}  // namespace engine::app
