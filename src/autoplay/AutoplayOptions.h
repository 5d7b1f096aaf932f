// The flags of the self-playing mode. They are taken out of the command line
// before the engine reads the rest, so the engine never hears of them.
#pragma once

#include "game/GameController.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AutoplayOptions {
    bool enabled = false;
    // Absent: the tutorial while the title offers it, easy once it is done.
    std::optional<GameMode> mode;
    // Chance of missing each action, 0 to 1.
    float mistakes = 0.0f;
    // Switch boost on whenever the run offers the switch.
    bool boost = false;

    // Ten minutes at the default frame time: a headless attract run without
    // --frames would otherwise stop after the engine's ten seconds.
    static constexpr long kDefaultHeadlessFrames = 36000;

    // Moves the autoplay flags of `args` into `out` and returns the others,
    // with --frames added for a headless autoplay run that gives none.
    // Throws engine::app::UsageError for a bad or misplaced value.
    static std::vector<std::string> take(const std::vector<std::string>& args, AutoplayOptions& out);
    static const char* usage();

    // "tutorial", "easy", "normal", "hard", "infinite", "infinite2".
    static std::optional<GameMode> modeNamed(std::string_view name);
    static const char* modeName(GameMode mode);
};
