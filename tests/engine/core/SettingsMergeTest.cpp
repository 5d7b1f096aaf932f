// How one game's changes join another game's commits to the same save:
// records merge as the best of both lists without counting a shared value
// twice, a rising key keeps the higher value, any other key follows the game
// that changed it.
#include "engine/core/SettingsMerge.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Names in a list run from best to worst. A list of one name is how a rising key is expressed: the
// best of one record is simply the higher value, as with "Unlock".
const std::vector<BestList> kLists{{"Hard1", "Hard2", "Hard3"}, {"Unlock"}};

TEST(SettingsMergeTest, EachKeyJoinsByItsRule) {
    const struct {
        const char* name;
        // `base` is what this game last read, `mine` what it holds now, `disk` what the file holds
        // by the time it commits. In the first case 99 is new in `mine` and 50 is new in `disk`,
        // while 80 and 40 come from `base` and count once, so the pool 99, 80, 50, 40 is cut to
        // 99, 80, 50. In the second case both games added a 90 that `base` lacks, so it counts
        // twice: 90, 90, 80. Without any `base` row, equal rows are the same defaults and count
        // once.
        SettingsValues base, mine, disk, merged;
    } cases[] = {
        {"both games ranked into one row read from the same file",
         {{"Hard1", 80}, {"Hard2", 40}, {"Hard3", 0}},
         {{"Hard1", 99}, {"Hard2", 80}, {"Hard3", 40}},
         {{"Hard1", 80}, {"Hard2", 50}, {"Hard3", 40}},
         {{"Hard1", 99}, {"Hard2", 80}, {"Hard3", 50}}},
        {"equal scores of two games are two records",
         {{"Hard1", 80}, {"Hard2", 40}, {"Hard3", 0}},
         {{"Hard1", 90}, {"Hard2", 80}, {"Hard3", 40}},
         {{"Hard1", 90}, {"Hard2", 80}, {"Hard3", 40}},
         {{"Hard1", 90}, {"Hard2", 90}, {"Hard3", 80}}},
        {"a row this game left alone stays as the other game wrote it",
         {{"Hard1", 80}, {"Hard2", 40}, {"Hard3", 0}},
         {{"Hard1", 80}, {"Hard2", 40}, {"Hard3", 0}},
         {{"Hard1", 300}, {"Hard2", 200}, {"Hard3", 100}},
         {{"Hard1", 300}, {"Hard2", 200}, {"Hard3", 100}}},
        {"stale lower records in memory bring back nothing pushed out",
         {{"Hard1", 300}, {"Hard2", 200}, {"Hard3", 100}},
         {{"Hard1", 150}, {"Hard2", 80}, {"Hard3", 40}},
         {{"Hard1", 300}, {"Hard2", 200}, {"Hard3", 100}},
         {{"Hard1", 300}, {"Hard2", 200}, {"Hard3", 150}}},
        {"two first launches write the defaults once",
         {},
         {{"Hard1", 6000}, {"Hard2", 5000}, {"Hard3", 4000}, {"Unlock", 0}},
         {{"Hard1", 6000}, {"Hard2", 5000}, {"Hard3", 4000}, {"Unlock", 1}},
         {{"Hard1", 6000}, {"Hard2", 5000}, {"Hard3", 4000}, {"Unlock", 1}}},
        {"a row missing on disk is this game's",
         {},
         {{"Hard1", 6000}, {"Hard2", 5000}, {"Hard3", 4000}},
         {},
         {{"Hard1", 6000}, {"Hard2", 5000}, {"Hard3", 4000}}},
        {"a level this game raised wins over a lower one",
         {{"Unlock", 1}},
         {{"Unlock", 3}},
         {{"Unlock", 2}},
         {{"Unlock", 3}}},
        {"a level the other game raised higher stays",
         {{"Unlock", 1}},
         {{"Unlock", 2}},
         {{"Unlock", 4}},
         {{"Unlock", 4}}},
        {"another key takes this game's change",
         {{"DataVersion", 1}, {"Volume", 5}},
         {{"DataVersion", 1}, {"Volume", 7}},
         {{"DataVersion", 1}, {"Volume", 3}},
         {{"DataVersion", 1}, {"Volume", 7}}},
        {"another key this game left alone takes the disk's",
         {{"Volume", 5}},
         {{"Volume", 5}},
         {{"Volume", 3}, {"Extra", 1}},
         {{"Volume", 3}, {"Extra", 1}}},
        {"a key this game removed is removed",
         {{"Volume", 5}, {"Old", 2}},
         {{"Volume", 5}},
         {{"Volume", 5}, {"Old", 2}},
         {{"Volume", 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first three arguments have one type, so swapping them would still compile; the order
        // is base, mine, disk.
        EXPECT_EQ(mergeSettings(c.base, c.mine, c.disk, kLists), c.merged);
    }
}

}  // namespace

namespace {

TEST(SettingsMergeTest, AScopedListJoinsOnlyWithinItsScope) {
    // The scores D1 to D3 mean something only together with the value of "Day", so they are joined
    // across games only when both sides carry the same day.
    const std::vector<ScopedBestList> scoped{{{"D1", "D2", "D3"}, "Day"}};
    const struct {
        const char* name;
        // On one day the usual join applies: 600 is new here, 550 is new on disk and 500 is
        // shared, giving 600, 550, 500. When the days differ, the later day's list is taken whole,
        // even if its scores are lower: 500 on day 24 replaces 900 on day 23, and a new 950 on day
        // 23 is dropped. Scores in a `base` of an earlier day do not come back either, as the
        // third case shows with 500, 400, 0. Keys outside the list, such as "Other" and "Hard1",
        // still follow the plain rules.
        SettingsValues base, mine, disk, merged;
    } cases[] = {
        {"a new day replaces the old day's list, alone on the file",
         {{"Day", 23}, {"D1", 900}, {"D2", 800}, {"D3", 700}},
         {{"Day", 24}, {"D1", 500}, {"D2", 0}, {"D3", 0}},
         {{"Day", 23}, {"D1", 900}, {"D2", 800}, {"D3", 700}},
         {{"Day", 24}, {"D1", 500}, {"D2", 0}, {"D3", 0}}},
        {"two games on one day keep the best of both",
         {{"Day", 24}, {"D1", 500}, {"D2", 0}, {"D3", 0}},
         {{"Day", 24}, {"D1", 600}, {"D2", 500}, {"D3", 0}},
         {{"Day", 24}, {"D1", 550}, {"D2", 500}, {"D3", 0}},
         {{"Day", 24}, {"D1", 600}, {"D2", 550}, {"D3", 500}}},
        {"a game that read yesterday's list joins today's as it finds it",
         {{"Day", 23}, {"D1", 900}, {"D2", 800}, {"D3", 700}},
         {{"Day", 24}, {"D1", 400}, {"D2", 0}, {"D3", 0}},
         {{"Day", 24}, {"D1", 500}, {"D2", 0}, {"D3", 0}},
         {{"Day", 24}, {"D1", 500}, {"D2", 400}, {"D3", 0}}},
        {"a game still on yesterday gives way to today's list",
         {{"Day", 23}, {"D1", 900}, {"D2", 0}, {"D3", 0}},
         {{"Day", 23}, {"D1", 950}, {"D2", 900}, {"D3", 0}},
         {{"Day", 24}, {"D1", 500}, {"D2", 0}, {"D3", 0}},
         {{"Day", 24}, {"D1", 500}, {"D2", 0}, {"D3", 0}}},
        {"a list this game left alone stays as on disk",
         {{"Day", 23}, {"D1", 900}},
         {{"Day", 23}, {"D1", 900}, {"Other", 1}},
         {{"Day", 24}, {"D1", 100}},
         {{"Day", 24}, {"D1", 100}, {"Other", 1}}},
        {"a first list on a file without one is this game's",
         {},
         {{"Day", 24}, {"D1", 500}, {"D2", 0}, {"D3", 0}},
         {{"Hard1", 1}},
         {{"Day", 24}, {"D1", 500}, {"D2", 0}, {"D3", 0}, {"Hard1", 1}}},
    };
    // The plain lists are left empty, so the scoped rule alone has to account for the joined
    // scores.
    for (const auto& c : cases) EXPECT_EQ(mergeSettings(c.base, c.mine, c.disk, {}, scoped), c.merged) << c.name;
}

}  // namespace
