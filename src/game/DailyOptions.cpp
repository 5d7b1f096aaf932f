/*
 * Splits the arguments in one pass from left to right: --date and its day go into the options, and
 * the others are returned in their old order. If --date comes more than once, the last day stays.
 */
#include "game/DailyOptions.h"

#include "engine/app/Options.h"

const char* DailyOptions::usage() {
    return "\n"
           "daily course:\n"
           "  --date YYYY-MM-DD   play that day's daily course and keep that day's records and ghost\n"
           "                      (default: today, in UTC)\n";
}

std::vector<std::string> DailyOptions::take(const std::vector<std::string>& args, DailyOptions& out) {
    using engine::app::UsageError;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--date") {
            if (i + 1 >= args.size()) throw UsageError("--date: expected a value after it");
            // Moves i past the day, so the loop does not read it again as an argument of its own.
            const std::string& text = args[++i];
            out.date = DailyDate::parse(text);
            if (!out.date) throw UsageError("--date: expected a day YYYY-MM-DD from 1970-01-01 on, got '" + text + "'");
            continue;
        }
        rest.push_back(a);
        // A flag's value is never ours, even when it reads "--date".
        if (engine::app::takesValue(a) && i + 1 < args.size()) rest.push_back(args[++i]);
    }
    return rest;
}
