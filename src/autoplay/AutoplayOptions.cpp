/*
 * Splits a command line in one pass: the self-playing flags are parsed into an options struct, and
 * everything else is passed on in its original order. Checks that depend on several flags wait
 * until the pass is over, so flags may come in any order. One table of names serves both
 * directions between a mode's text and its enum value.
 */
#include "autoplay/AutoplayOptions.h"

#include "engine/app/Options.h"

#include <charconv>
#include <cmath>

namespace {

struct ModeName {
    const char* name;
    GameMode mode;
};

// A new mode needs its row here, and its name also in the usage text and in the --mode error,
// which are written out by hand.
constexpr ModeName kModes[] = {
    {"tutorial", GameMode::TUTORIAL}, {"easy", GameMode::EASY},         {"normal", GameMode::NORMAL},
    {"hard", GameMode::HARD},         {"infinite", GameMode::INFINITE}, {"infinite2", GameMode::INFINITE2},
    {"daily", GameMode::DAILY},
};

}  // namespace

// Matches the whole name, case included; "Easy" gives nullopt.
std::optional<GameMode> AutoplayOptions::modeNamed(std::string_view name) {
    for (const ModeName& m : kModes)
        if (name == m.name) return m.mode;
    return std::nullopt;
}

const char* AutoplayOptions::modeName(GameMode mode) {
    for (const ModeName& m : kModes)
        if (mode == m.mode) return m.name;
    return "none";
}

const char* AutoplayOptions::usage() {
    return "\n"
           "self-playing mode:\n"
           "  --autoplay          the game plays itself through the player's inputs (swipes, tilt,\n"
           "                      taps) and starts the same mode again after each run; a headless\n"
           "                      autoplay run lasts 36000 frames (ten minutes) unless --frames is given\n"
           "  --mode MODE         tutorial, easy, normal, hard, infinite, infinite2 or daily (default: the\n"
           "                      tutorial at unlock level 0, else easy); a locked mode is not started\n"
           "  --mistakes P        miss each action with probability P, 0 to 1 (default 0)\n"
           "  --boost             switch boost on whenever the run offers the switch\n";
}

std::vector<std::string> AutoplayOptions::take(const std::vector<std::string>& args, AutoplayOptions& out) {
    using engine::app::UsageError;
    std::vector<std::string> rest;
    bool modeGiven = false;
    bool mistakesGiven = false;
    bool headless = false;
    bool frames = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the value, so the loop doesn't read it again as a flag; a flag that ends
        // the line throws.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + ": expected a value after it");
            return args[++i];
        };
        if (a == "--autoplay") {
            out.enabled = true;
        } else if (a == "--boost") {
            out.boost = true;
        } else if (a == "--mode") {
            const std::string& name = value();
            out.mode = modeNamed(name);
            if (!out.mode)
                throw UsageError("--mode: expected tutorial, easy, normal, hard, infinite, infinite2 or daily, got '" +
                                 name + "'");
            modeGiven = true;
        } else if (a == "--mistakes") {
            const std::string& text = value();
            float p = 0.0f;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), p);
            // The end check refuses trailing text such as "0.5x", which from_chars would read as
            // 0.5. NaN passes both range comparisons, so isfinite has to catch it.
            if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(p) || p < 0.0f || p > 1.0f)
                throw UsageError("--mistakes: expected a probability from 0 to 1, got '" + text + "'");
            out.mistakes = p;
            mistakesGiven = true;
        } else {
            rest.push_back(a);
            // Only arguments in flag position count here; a "--frames" that is another flag's
            // value is copied below without being seen.
            headless = headless || a == "--headless";
            frames = frames || a == "--frames";
            // A flag's value is never one of ours, even when it looks like one.
            if (engine::app::takesValue(a) && i + 1 < args.size()) rest.push_back(args[++i]);
        }
    }
    // mistakesGiven is tested rather than the number, so "--mistakes 0" without --autoplay is
    // refused too.
    if (!out.enabled && (modeGiven || mistakesGiven || out.boost))
        throw UsageError("--mode, --mistakes and --boost need --autoplay");
    // For example, "--autoplay --headless" returns "--headless --frames 36000".
    if (out.enabled && headless && !frames) {
        rest.push_back("--frames");
        rest.push_back(std::to_string(kDefaultHeadlessFrames));
    }
    return rest;
}
