/*
 * Converts a calendar day between text, a packed number and a count of days since 1970-01-01, and
 * mixes the packed number into a seed. Text and packed numbers pass the same check on the way in
 * and give an empty optional when they name no accepted day.
 */
#include "game/DailyDate.h"

#include <chrono>
#include <cstdio>

namespace {

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysIn(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// The month is tested before daysIn is called, because daysIn uses it as a table index.
bool valid(int y, int m, int d) { return y >= 1970 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysIn(y, m); }

}  // namespace

std::optional<DailyDate> DailyDate::parse(std::string_view text) {
    // The fixed length keeps the digit positions below in range.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t count, int& out) {
        out = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    DailyDate date;
    if (!digits(0, 4, date.year) || !digits(5, 2, date.month) || !digits(8, 2, date.day)) return std::nullopt;
    if (!valid(date.year, date.month, date.day)) return std::nullopt;
    return date;
}

// Days to the civil calendar by eras of 400 years, which repeat exactly.
DailyDate DailyDate::fromEpochDays(std::int64_t days) {
    // The shift makes day 0 fall on 1 March of year 0, so a leap day comes last in its counted
    // year. For days = 0: era 4, yoe 369, doy 306, mp 10, which gives day 1, month 1 and year 369
    // + 1600 + 1 = 1970.
    const std::int64_t z = days + 719468;
    // Integer division rounds toward zero, so a negative z is moved down first to land in the era
    // below.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

DailyDate DailyDate::todayUtc() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto days = std::chrono::floor<std::chrono::duration<std::int64_t, std::ratio<86400>>>(now).count();
    return fromEpochDays(days);
}

std::string DailyDate::text() const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

// The year leads, so later days have larger numbers and can be compared as plain integers.
int DailyDate::number() const { return year * 10000 + month * 100 + day; }

std::optional<DailyDate> DailyDate::fromNumber(int number) {
    // 20261224 splits into 2026, 12 and 24. A stored 0 gives year 0, which valid() refuses.
    const int y = number / 10000;
    const int m = number / 100 % 100;
    const int d = number % 100;
    if (!valid(y, m, d)) return std::nullopt;
    return DailyDate{y, m, d};
}

std::uint64_t DailyDate::seed() const {
    // Mixed, so that neighbouring days start their draws far apart.
    std::uint64_t z = static_cast<std::uint64_t>(number()) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
