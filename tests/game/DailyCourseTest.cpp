/*
 * Checks the daily course: reading and counting calendar days, drawing pieces from a stream seeded
 * by the day, taking the day from the command line, and keeping the day's three best scores. The
 * date, draw and option tests need no game. The record tests drive the game controller through the
 * shared fixture and look at both its members and the settings store beneath it. That store holds
 * one day at a time, so the order in which scores are placed matters, and so does the date set
 * before placing them.
 */
#include "support/GameFixture.h"

#include "engine/app/Options.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "game/CourseDraws.h"
#include "game/DailyDate.h"
#include "game/DailyOptions.h"

#include <map>
#include <optional>

namespace {

// A text that is no day fails the test without stopping it; the default date is returned then,
// because dereferencing an empty optional would be undefined.
DailyDate day(const char* text) {
    const std::optional<DailyDate> d = DailyDate::parse(text);
    EXPECT_TRUE(d) << text;
    return d.value_or(DailyDate{});
}

// The first draws of the day's course, with the shared generator seeded by
// `sharedSeed` meanwhile: it must not matter.
std::vector<int> courseOf(DailyDate date, std::uint64_t sharedSeed) {
    // Callers pass different shared seeds for the two courses they compare, so a draw leaking from
    // the shared generator would make equal days differ.
    engine::seedRandom(sharedSeed);
    CourseDraws draws;
    draws.seed(date.seed());
    std::vector<int> out;
    for (int i = 0; i < 48; ++i) {
        out.push_back(draws.next(0, 13));
        engine::randomInt(0, 100);  // a sound drawn between two pieces
    }
    return out;
}

}  // namespace

TEST(DailyDateTest, ReadsOnlyRealDays) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The century years show the leap rule: 2000 divides by 400 and has a 29 February, 1900 does
    // not. The lower bound is the epoch day itself. "+026-12-24" and the text with a trailing
    // space catch a reader that leaves signs or leftovers to a number parser.
    const Case cases[] = {
        {"2026-12-24", true},  {"1970-01-01", true},  {"2024-02-29", true},   {"2000-02-29", true},
        {"9999-12-31", true},  {"2023-02-29", false}, {"1900-02-29", false},  {"2026-04-31", false},
        {"2026-13-01", false}, {"2026-00-10", false}, {"2026-12-00", false},  {"1969-12-31", false},
        {"2026-1-01", false},  {"2026/12/24", false}, {"2026-12-24 ", false}, {"+026-12-24", false},
        {"", false},           {"tomorrow", false},
    };
    for (const Case& c : cases) {
        const std::optional<DailyDate> d = DailyDate::parse(c.text);
        EXPECT_EQ(d.has_value(), c.valid) << c.text;
        if (d) {
            EXPECT_EQ(d->text(), c.text);
            // The number is the date's digits as year, month, day, so 2026-12-24 is 20261224; it
            // must lead back to the same date.
            EXPECT_EQ(DailyDate::fromNumber(d->number()), d) << c.text;
        }
    }
    // Numbers are checked like text: 2023 has no 29 February, and zero, which an unset setting
    // could hold, is no day either.
    EXPECT_EQ(DailyDate::fromNumber(20230229), std::nullopt);
    EXPECT_EQ(DailyDate::fromNumber(0), std::nullopt);
}

TEST(DailyDateTest, CountsDaysFromTheEpochInUtc) {
    // Day 59 is 31 days of January plus 28 of February 1970, hence 1 March. Day 47541 passes 2100,
    // which has no leap day; counting one there would give 29 February instead.
    const std::map<std::int64_t, const char*> cases = {
        {0, "1970-01-01"},     {59, "1970-03-01"},    {11016, "2000-02-29"},
        {20088, "2024-12-31"}, {20811, "2026-12-24"}, {47541, "2100-03-01"},
    };
    for (const auto& [days, text] : cases) EXPECT_EQ(DailyDate::fromEpochDays(days).text(), text) << days;
    EXPECT_GE(DailyDate::todayUtc().number(), 20260101);
}

TEST(DailyCourseDrawsTest, TheDayAloneDecidesTheCourse) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Pairs a weak seed could confuse: neighbouring days, a change of year, day and month swapped,
    // and the same day of another year.
    const Case cases[] = {
        {"2026-12-24", "2026-12-24", true},  {"2026-12-24", "2026-12-25", false}, {"2026-12-31", "2027-01-01", false},
        {"2026-01-02", "2026-02-01", false}, {"2025-12-24", "2026-12-24", false}, {"2024-02-29", "2024-03-01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(courseOf(day(c.a), 1) == courseOf(day(c.b), 99), c.same);
    }
    // Without a stream of its own the course follows the shared generator.
    CourseDraws shared;
    // Seeding again with the same value rewinds the shared generator, so a direct draw over the
    // same range must repeat what the unseeded stream returned.
    engine::seedRandom(5);
    const int first = shared.next(0, 1000000);
    engine::seedRandom(5);
    EXPECT_EQ(engine::randomInt(0, 1000000), first);
    CourseDraws own;
    own.seed(7);
    // An empty range gives its lower bound.
    EXPECT_EQ(own.next(4, 4), 4);
    for (int i = 0; i < 200; ++i) {
        // The upper bound is exclusive: the values run from -3 to 1.
        const int v = own.next(-3, 2);
        EXPECT_TRUE(v >= -3 && v < 2) << v;
    }
}

TEST(DailyOptionsTest, TakesTheDayAndPassesTheRestOn) {
    DailyOptions o;
    // The last "--date" is the value of --save-dir, not an option. Taking the day must therefore
    // step over other options together with their values, or it would demand a day after it.
    const auto rest = DailyOptions::take({"--seed", "4", "--date", "2026-12-24", "--save-dir", "--date"}, o);
    EXPECT_EQ(rest, (std::vector<std::string>{"--seed", "4", "--save-dir", "--date"}));
    ASSERT_TRUE(o.date);
    EXPECT_EQ(o.date->text(), "2026-12-24");
    for (const char* bad : {"2026-02-30", "24.12.2026", "today"}) {
        DailyOptions b;
        EXPECT_THROW(DailyOptions::take({"--date", bad}, b), engine::app::UsageError) << bad;
    }
    DailyOptions none;
    EXPECT_THROW(DailyOptions::take({"--date"}, none), engine::app::UsageError);
}

using DailyRecordsTest = GameFixture;

namespace {

const char* const kSeventeen[17] = {
    "DataVersion", "Easy1",     "Easy2",     "Easy3",     "Normal1",     "Normal2",     "Normal3",     "Hard1", "Hard2",
    "Hard3",       "Infinite1", "Infinite2", "Infinite3", "Infinite2_1", "Infinite2_2", "Infinite2_3", "Unlock"};

// Absent keys are left out instead of read as zero, so a size of 17 proves that each of them is
// stored.
std::map<std::string, int> seventeenKeys() {
    std::map<std::string, int> out;
    for (const char* key : kSeventeen)
        if (engine::SettingsStore::instance().hasKey(key)) out[key] = engine::settings::getInt(key);
    return out;
}

}  // namespace

TEST_F(DailyRecordsTest, KeptPerDayBesideTheSeventeenKeys) {
    seedSave(2);
    engine::settings::setInt("Normal1", 4321);
    frames(2);
    const auto before = seventeenKeys();
    ASSERT_EQ(before.size(), 17u);
    const DailyDate first = day("2026-12-24");
    const DailyDate next = day("2026-12-25");

    gc->dailyDate = first;
    struct Step {
        int score;
        int place;
        std::array<int, 3> after;
    };
    // Places count from 0, and 3 means no place. The final 6000 meets {7000, 6000, 5000} and gets
    // place 1, ahead of the equal score, pushing 5000 out.
    const Step steps[] = {
        {5000, 0, {5000, 0, 0}},       {6000, 0, {6000, 5000, 0}},    {4000, 2, {6000, 5000, 4000}},
        {3000, 3, {6000, 5000, 4000}}, {7000, 0, {7000, 6000, 5000}}, {6000, 1, {7000, 6000, 6000}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(gc->placeDailyScore(s.score), s.place) << s.score;
        EXPECT_EQ(GameController::dailyRecords(first), s.after) << s.score;
    }
    EXPECT_EQ(GameController::dailyRecords(next), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(engine::settings::getInt("DailyDate"), 20261224);

    // The next day's first result replaces the old day's three.
    gc->dailyDate = next;
    // 2500 would have had no place among the old day's scores; it comes first because the list
    // starts afresh with the date.
    EXPECT_EQ(gc->placeDailyScore(2500), 0);
    EXPECT_EQ(GameController::dailyRecords(next), (std::array<int, 3>{2500, 0, 0}));
    EXPECT_EQ(GameController::dailyRecords(first), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(engine::settings::getInt("DailyDate"), 20261225);

    frames(2);
    // Daily results must leave the other modes' records alone, both in the store and, after
    // further frames, in the controller's table, where Normal1 is scores[1][0].
    EXPECT_EQ(seventeenKeys(), before);
    EXPECT_EQ(gc->scores[1][0], 4321);
    EXPECT_EQ(gc->unlockCount, 2);
}

TEST_F(DailyRecordsTest, ASaveWithoutDailyKeysLoadsAsBefore) {
    seedSave(3);
    engine::settings::setInt("Hard2", 5555);
    frames(3);
    EXPECT_EQ(gc->unlockCount, 3);
    EXPECT_EQ(gc->scores[2][1], 5555);
    EXPECT_EQ(gc->scores[0], (std::array<int, 3>{1200, 1000, 800}));
    // Reading the save and showing the title write nothing of the day.
    EXPECT_EQ(engine::SettingsStore::instance().values().size(), 17u);
    EXPECT_EQ(GameController::dailyRecords(gc->dailyToday()), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(DailyRecordsTest, TheDayComesFromTheCommandLineOrTheClock) {
    // Read twice around it: the test may run across midnight.
    const DailyDate before = DailyDate::todayUtc();
    const DailyDate today = gc->dailyToday();
    const DailyDate after = DailyDate::todayUtc();
    EXPECT_TRUE(today == before || today == after) << today.text();
    // A fixed day wins over the clock and becomes the controller's daily date once frames have
    // run.
    gc->fixedDate = day("2031-07-04");
    frames(3);
    EXPECT_EQ(gc->dailyDate.text(), "2031-07-04");
}
