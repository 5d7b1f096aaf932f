// Feeds arbitrary bytes to the input-script parser. A bad script must be a
// ScriptError naming the file and a line; a good one must hold only commands
// within the ranges the runner accepts, in frame order, and must turn into a
// player whose last frame leaves room for the run's closing frame.
#include "FuzzSupport.h"

#include "engine/app/Script.h"
#include "engine/app/ScriptPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text(data, size);
    engine::app::Script script;
    try {
        script = engine::app::parseScript(text, "fuzz.script");
    } catch (const engine::app::ScriptError& e) {
        const std::string message = e.what();
        fuzz::require(message.starts_with("fuzz.script:"), "an error that names no file: " + message);
        const std::size_t digits = message.find_first_not_of("0123456789", 12);
        fuzz::require(digits > 12 && digits != std::string::npos && message[digits] == ':',
                      "an error that names no line: " + message);
        return 0;
    }

    const long lines = 1 + static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    long lastFrame = -1;
    int lastLine = 0;
    for (const engine::app::ScriptCommand& c : script.commands) {
        const std::string where = "line " + std::to_string(c.line);
        fuzz::require(c.frame >= 0, where + ": a negative frame");
        fuzz::require(c.line >= 1 && c.line <= lines, where + ": a line outside the text");
        fuzz::require(c.frame > lastFrame || (c.frame == lastFrame && c.line > lastLine),
                      where + ": commands out of frame order");
        lastFrame = c.frame;
        lastLine = c.line;
        switch (c.kind) {
        case engine::app::CommandKind::Click: fuzz::require(!c.name.empty(), where + ": a click on no name"); break;
        case engine::app::CommandKind::Swipe:
            fuzz::require(std::isfinite(c.pixels) && c.pixels > 0.0f && c.pixels <= 2000.0f,
                          where + ": a swipe length out of range");
            fuzz::require(std::abs(c.direction.x) + std::abs(c.direction.y) == 1.0f,
                          where + ": a swipe direction off the axes");
            break;
        case engine::app::CommandKind::Tilt:
            fuzz::require(std::isfinite(c.value) && std::abs(c.value) <= 10.0f, where + ": a tilt out of range");
            break;
        case engine::app::CommandKind::Pointer:
            fuzz::require(std::isfinite(c.position.x) && std::isfinite(c.position.y),
                          where + ": a pointer off any screen");
            break;
        case engine::app::CommandKind::Key:
        case engine::app::CommandKind::Back:
        case engine::app::CommandKind::Quit: break;
        }
    }

    const engine::app::ScriptPlayer player(script, {640.0f, 1136.0f});
    fuzz::require(player.lastFrame() >= lastFrame, "the player ends before the script's last command");
    // A run without --frames lasts until the frame after the last input.
    fuzz::require(player.lastFrame() < std::numeric_limits<long>::max() - 1, "no frame after the script's last one");
    return 0;
}
