// Input scripts for headless runs: one command a line, "FRAME COMMAND ARGS...",
// '#' starts a comment. A bad line is an error naming the line; nothing runs.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Text.h"
#include "engine/input/KeyboardInput.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::app {

// Its message is safe to print: script text in it cannot carry terminal controls.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message) : std::runtime_error(safeForMessage(message)) {}
};

enum class CommandKind { Click, Swipe, Key, Tilt, Back, Pointer, Quit, FrameTime };
enum class PointerAction { Down, Move, Up, Cancel };

struct ScriptCommand {
    long frame = 0;
    int line = 0;
    CommandKind kind = CommandKind::Quit;
    std::string name;                     // click: the control's object name
    bool inInputStep = false;             // click: in the input step rather than the delivery step
    Vec2 direction{0.0f};                 // swipe: unit direction, y up
    float pixels = 80.0f;                 // swipe: length
    input::Key key = input::Key::Return;  // key: which
    Vec3 tilt{0.0f};                      // tilt: the accelerometer
    bool down = false;                    // back, key: held
    PointerAction action = PointerAction::Down;
    Vec2 position{0.0f};  // pointer: screen pixels, y up
    int pointerId = 0;    // pointer: which finger
    // dt: the times of this frame and the next ones, the last holding on.
    std::vector<float> times;
};

// The longest frame time a script may give (as --dt).
constexpr float kMaxScriptFrameSeconds = 0.25f;

constexpr long kMaxScriptFrame = 1'000'000'000;

struct Script {
    std::vector<ScriptCommand> commands;  // sorted by frame, stable by line
};

// Throws ScriptError("FILE:LINE: what is wrong").
Script parseScript(std::string_view text, const std::string& fileName);
Script loadScript(const std::string& path);

}  // namespace engine::app
