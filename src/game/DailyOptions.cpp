#include "game/DailyOptions.h"

#include "engine/app/Options.h"

#include <algorithm>
#include <iterator>
#include <string_view>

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
            const std::string& text = args[++i];
            out.date = DailyDate::parse(text);
            if (!out.date) throw UsageError("--date: expected a day YYYY-MM-DD from 1970-01-01 on, got '" + text + "'");
            continue;
        }
        rest.push_back(a);
        // A flag's value is never ours, even when it reads "--date".
        static constexpr std::string_view kValued[] = {"--frames", "--dt",     "--seed",  "--save-dir",   "--assets",
                                                       "--scene",  "--script", "--trace", "--screenshot", "--quality"};
        if (std::find(std::begin(kValued), std::end(kValued), a) != std::end(kValued) && i + 1 < args.size())
            rest.push_back(args[++i]);
    }
    return rest;
}
