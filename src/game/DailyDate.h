// A calendar day in UTC: the daily course is drawn from it, and its records
// and ghost belong to it. Plain integer arithmetic, so the desktop and the
// browser build agree on every date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DailyDate {
    int year = 1970;
    int month = 1;
    int day = 1;

    // "YYYY-MM-DD" of a real day from 1970-01-01 to 9999-12-31; nothing else.
    static std::optional<DailyDate> parse(std::string_view text);
    // The day `days` after 1970-01-01.
    static DailyDate fromEpochDays(std::int64_t days);
    // Today by the system clock, in UTC, so a day's course is the same everywhere.
    static DailyDate todayUtc();

    std::string text() const;  // "2026-12-24"
    int number() const;        // 20261224, as the save keeps it
    static std::optional<DailyDate> fromNumber(int number);
    // The seed of the day's course.
    std::uint64_t seed() const;

    bool operator==(const DailyDate&) const = default;
};
