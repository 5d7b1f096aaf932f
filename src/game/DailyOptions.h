// The daily course's flag: the day to play instead of today, so a test or a
// headless run draws the same course and keeps the same day's records every
// time. Taken out of the command line before the engine reads the rest.
#pragma once

#include "game/DailyDate.h"

#include <optional>
#include <string>
#include <vector>

struct DailyOptions {
    std::optional<DailyDate> date;

    // Moves --date out of `args` into `out` and returns the others. Throws
    // engine::app::UsageError for a missing or bad day.
    static std::vector<std::string> take(const std::vector<std::string>& args, DailyOptions& out);
    static const char* usage();
};
