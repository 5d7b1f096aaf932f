// The command line. The flags are a public interface, documented in the
// README: keep them stable and add, never rename.
#pragma once

#include "engine/app/ProductIdentity.h"
#include "engine/core/Text.h"
#include "engine/render/QualityGovernor.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::app {

// Its message is safe to print: arguments in it cannot carry terminal controls.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(safeForMessage(message)) {}
};

// A picture of what the screen shows at the end of a frame (frames count from 0).
struct ScreenshotRequest {
    long frame = 0;
    std::string path;
};

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::optional<long> frames;
    float dt = 1.0f / 60.0f;
    std::optional<unsigned long long> seed;
    std::string saveDir;  // empty: the default folder
    std::string assets;   // empty: SWIPERUN_ASSETS, else the folder installed beside the program
    std::string scene;    // empty: the game's main scene
    std::string script;
    std::string replay;  // a recorded run to play instead of live input
    std::string trace;   // "-" for standard output
    bool log = false;    // echo the debug log on stderr
    std::vector<ScreenshotRequest> screenshots;
    // Auto: a window adapts it to its frame rate; off-screen pictures are drawn high.
    render::Quality quality = render::Quality::Auto;
};

// Throws UsageError naming the bad argument.
Options parseOptions(const std::vector<std::string>& args);
// Whether the engine's flag takes the next argument as its value, so that a
// program taking its own flags out first leaves that value alone.
bool takesValue(std::string_view flag);
// The help text, naming the product's command, folders and screen.
std::string usageText(const ProductIdentity& product);

}  // namespace engine::app
