// The daily course: one course a day, drawn from the date, the same for every
// player, timed like normal. Its three best scores of the day sit in the save
// beside the other records under keys of their own, with the day they belong
// to; a new day's first result replaces them. The other records and the
// unlock level never change here.
#include "game/GameController.h"

#include "engine/core/DataError.h"
#include "engine/core/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/GhostRunner.h"
#include "ui/StageSelectController.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace {

constexpr const char* kDailyKeys[3] = {"Daily1", "Daily2", "Daily3"};
constexpr const char* kDailyDateKey = "DailyDate";

}  // namespace

DailyDate GameController::dailyToday() const { return fixedDate ? *fixedDate : DailyDate::todayUtc(); }

std::array<int, 3> GameController::dailyRecords(DailyDate date) {
    std::array<int, 3> row{};
    if (engine::settings::getInt(kDailyDateKey) != date.number()) return row;
    for (int i = 0; i < 3; ++i) row[i] = engine::settings::getInt(kDailyKeys[i]);
    return row;
}

// Games sharing the save keep each other's best of the same day; a later
// day's records replace an earlier day's.
void GameController::keepDailyRecords() {
    dailyDate = dailyToday();
    engine::settings::keepBestOfScope({kDailyKeys[0], kDailyKeys[1], kDailyKeys[2]}, kDailyDateKey);
}

bool GameController::leadsTheDay(DailyDate date, int score) {
    engine::SettingsStore& store = engine::SettingsStore::instance();
    engine::SettingsValues onDisk;
    bool read = false;
    if (!store.file().empty()) {
        const engine::SettingsRead file = engine::readSettingsFile(store.file());
        try {
            if (file.outcome == engine::SettingsRead::Outcome::Text) {
                onDisk = engine::parseSettings(file.text, store.file().string());
                read = true;
            }
        } catch (const engine::DataError&) {
            // The store says so when it next commits; its own values stand in.
        }
    }
    const engine::SettingsValues& save = read ? onDisk : store.values();
    const auto value = [&save](const char* key) {
        const auto it = save.find(key);
        return it == save.end() ? std::optional<int>() : it->second;
    };
    // A later day's records are never replaced by an earlier day's; an
    // earlier day's give way to this run once this game's records are written.
    const std::optional<int> day = value(kDailyDateKey);
    if (!day || *day < date.number()) return true;
    return *day == date.number() && score >= value(kDailyKeys[0]).value_or(0);
}

int GameController::placeDailyScore(int newScore) {
    std::array<int, 3> row = dailyRecords(dailyDate);
    const int place = placeScore(row, newScore);
    if (place > 2) return place;
    engine::settings::setInt(kDailyDateKey, dailyDate.number());
    for (int i = 0; i < 3; ++i) engine::settings::setInt(kDailyKeys[i], row[i]);
    // Written now, merged with what other games sharing the save kept, so the
    // ghost and the best replay follow the merged records, and another game
    // deciding on its own run afterwards finds this one among them.
    engine::SettingsStore::instance().commit();
    if (place == 0)
        if (auto* ghost = dailyGhost.behaviour<GhostRunner>()) ghost->keepAsBest(newScore);
    return place;
}

void GameController::showDailyEntry() {
    dailyDate = dailyToday();
    // It opens with the stage windows, which the title shows from easy on.
    dailyObj.setActive(unlockCount != 0);
    auto* entry = dailyObj.behaviour<StageSelectController>();
    if (!entry) return;
    entry->updateLock(unlockCount);
    entry->setScoreAll(std::array<std::array<int, 3>, 1>{dailyRecords(dailyDate)});
    if (entry->stages.empty() || !entry->stages[0]) return;
    if (auto* caption = entry->stages[0].child("Caption").behaviour<engine::TextLabel>())
        caption->text = "daily " + dailyDate.text();
}

void GameController::beginDailyRun() {
    dailyDate = dailyToday();
    courseDraws.seed(dailyDate.seed());
    if (auto* ghost = dailyGhost.behaviour<GhostRunner>()) ghost->beginRun(dailyDate);
}

void GameController::contributeDailyState(nlohmann::json& game) const {
    nlohmann::json& daily = game["daily"];
    daily["date"] = dailyDate.text();
    daily["best"] = dailyRecords(dailyDate);
    if (const auto* ghost = dailyGhost.behaviour<GhostRunner>()) ghost->describe(daily["ghost"]);
    else daily["ghost"] = nullptr;
}
