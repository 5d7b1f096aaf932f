/*
 * Turns the command line into an Options value and holds the help text that describes it.
 * parseOptions() walks the arguments once, matching each flag by its exact spelling and pulling in
 * the argument after it where the flag needs a value. Bad input of any kind found here ends the
 * parse with a UsageError. A new flag has to be entered in parseOptions() and the help text, and
 * in takesValue() too if a value follows it.
 */
#include "engine/app/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace engine::app {

namespace {

// Accepts the text only if the whole of it is a number that fits T: "12x", an empty text, a
// leading space or plus sign and an overflow are all refused. For an unsigned T a minus sign is
// refused as well, so "--seed -1" is an error and does not wrap around.
template <class T>
T number(const std::string& flag, const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError(flag + ": expected a number, got '" + text + "'");
    return value;
}

}  // namespace

std::string usageText(const ProductIdentity& product) {
    const std::string& name = product.name;
    const std::string& folder = product.saveFolder;
    const std::string screen = std::to_string(product.screen.width) + " x " + std::to_string(product.screen.height);
    // The defaults and limits are written out here by hand, so a change to one in the code, such
    // as the 0.25 limit of --dt, needs the same change in this text.
    return "usage: " + name +
           " [--headless] [options]\n"
           "\n"
           "  --headless          run without a window: fixed frame time, scripted input, trace output\n"
           "  --frames N          stop after N frames (default: one frame after the script's last\n"
           "                      input, or 600 frames without a script)\n"
           "  --dt SECONDS        frame time of a headless run (default 1/60, at most 0.25)\n"
           "  --seed N            seed the shared random generator (default: a fresh seed each run)\n"
           "  --save-dir DIR      folder of the save file (default $XDG_DATA_HOME/" +
           folder +
           ",\n"
           "                      else ~/.local/share/" +
           folder +
           ")\n"
           "  --assets DIR        the game's data folder (default: $" +
           product.assetsVariable +
           ", else\n"
           "                      ../share/" +
           name +
           " beside the program, else the source tree)\n"
           "  --scene FILE        scene file to play (default: the game's main scene)\n"
           "  --script FILE       input script for a headless run (see README); ignored in a\n"
           "                      desktop window\n"
           "  --replay FILE       play a recorded run (replays/ beside the save, see README): in a\n"
           "                      window, a tap or a key leaves; headless, the trace comes out as\n"
           "                      for a script; a replay of another version does not play\n"
           "  --trace FILE|-      write one JSON line per frame to FILE, or '-' for standard output;\n"
           "                      ignored in a desktop window (a trace that cannot be written ends\n"
           "                      the run with exit code 2)\n"
           "  --log               echo the debug log's information lines on standard error too\n"
           "                      (warnings always go there)\n"
           "  --screenshot FRAME:PATH  write a PNG of what the screen shows at frame FRAME (from 0)\n"
           "                      to PATH; repeatable; headless pictures are " +
           screen +
           "\n"
           "  --quality LEVEL     low, medium, high or auto (default): auto lowers the 3D view's\n"
           "                      resolution, then its effects, while a window misses 60 frames a\n"
           "                      second, and raises them again when there is room; headless\n"
           "                      pictures are drawn high unless a level is given\n"
           "  --version           print the name and version\n"
           "  --help              show this text\n"
           "\n"
           "exit codes: 0 done, 2 bad arguments, script or data, or a trace that cannot be written,\n"
           "1 anything unexpected\n";
}

// Has to name the same flags for which parseOptions() calls value() or path(). "--frames=10"
// matches nothing here or there, as a value is a separate argument.
bool takesValue(std::string_view flag) {
    static constexpr std::string_view kValued[] = {"--frames", "--dt",         "--seed",   "--save-dir",
                                                   "--assets", "--scene",      "--script", "--replay",
                                                   "--trace",  "--screenshot", "--quality"};
    return std::find(std::begin(kValued), std::end(kValued), flag) != std::end(kValued);
}

// The list must not start with the program's name, because its first entry is read as an option
// like the rest. When a flag with a single value is repeated, the last one wins.
Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index on, so the value is not read again as a flag. The next
        // argument is taken whatever it looks like: "--save-dir --log" names a folder "--log". The
        // reference a still means the flag afterwards.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + ": expected a value after it");
            return args[++i];
        };
        // An empty name would quietly stand for the default (the player's
        // own save folder, the main scene, no script, no trace).
        auto path = [&]() -> const std::string& {
            const std::string& v = value();
            if (v.empty()) throw UsageError(a + ": expected a file or folder name, got ''");
            return v;
        };
        // Parsing goes on after --help and --version, so a bad argument later in the list still
        // throws.
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--log") o.log = true;
        else if (a == "--frames") {
            const long n = number<long>(a, value());
            if (n < 0) throw UsageError("--frames: expected 0 or more");
            o.frames = n;
        } else if (a == "--dt") {
            const float dt = number<float>(a, value());
            // from_chars also reads "inf" and "nan", and a NaN would pass both comparisons, hence
            // the test for a finite value.
            if (!std::isfinite(dt) || dt <= 0.0f || dt > 0.25f)
                throw UsageError("--dt: expected seconds above 0 and at most 0.25");
            o.dt = dt;
        } else if (a == "--seed") o.seed = number<unsigned long long>(a, value());
        else if (a == "--save-dir") o.saveDir = path();
        else if (a == "--assets") o.assets = path();
        else if (a == "--scene") o.scene = path();
        else if (a == "--script") o.script = path();
        else if (a == "--replay") o.replay = path();
        else if (a == "--trace") o.trace = path();
        else if (a == "--screenshot") {
            const std::string& v = value();
            // Splits at the first colon, so the path may hold more of them: "12:out:a.png" means
            // frame 12 and the path "out:a.png".
            const std::size_t colon = v.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == v.size())
                throw UsageError("--screenshot: expected FRAME:PATH, got '" + v + "'");
            const long frame = number<long>(a, v.substr(0, colon));
            if (frame < 0) throw UsageError("--screenshot: expected a frame of 0 or more");
            // Adds to the list where other flags overwrite, which is what makes --screenshot
            // repeatable.
            o.screenshots.push_back({frame, v.substr(colon + 1)});
        } else if (a == "--quality") {
            const std::string& v = value();
            if (v == "low") o.quality = render::Quality::Low;
            else if (v == "medium") o.quality = render::Quality::Medium;
            else if (v == "high") o.quality = render::Quality::High;
            else if (v == "auto") o.quality = render::Quality::Auto;
            else throw UsageError("--quality: expected low, medium, high or auto, got '" + v + "'");
        } else throw UsageError("unknown argument '" + a + "' (see --help)");
    }
    // A replay brings its own input, seed and frame time.
    if (!o.replay.empty() && !o.script.empty()) throw UsageError("--replay: a replay cannot be joined with --script");
    // Conflicts are tested after the loop, so they are found whichever flag came first.
    if (!o.replay.empty() && o.seed) throw UsageError("--replay: a replay brings its own seed; leave --seed out");
    return o;
}

}  // namespace engine::app
