// The records and the unlock level as they are kept between launches: fifteen
// scores, the level and a format version, each a 32-bit integer in the
// settings store.
#include "game/GameController.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Text.h"
#include "engine/input/Gestures.h"
#include "ui/VibrationSwitch.h"

#include <algorithm>

namespace {

constexpr const char* kScoreKeys[5][3] = {
    {"Easy1", "Easy2", "Easy3"},
    {"Normal1", "Normal2", "Normal3"},
    {"Hard1", "Hard2", "Hard3"},
    {"Infinite1", "Infinite2", "Infinite3"},
    {"Infinite2_1", "Infinite2_2", "Infinite2_3"},
};

constexpr ScoreTable kDefaultScores{{
    {1200, 1000, 800},
    {4000, 3000, 2000},
    {6000, 5000, 4000},
    {18000, 14000, 10000},
    {18000, 14000, 10000},
}};

constexpr int kHighestLevel = 4;

}  // namespace

void GameController::LoadSaveData() {
    // The player's choice holds from the first hit on, long before the pause
    // screen with its switch is first shown.
    engine::device::setVibrationOn(engine::settings::getInt(VibrationSwitch::kOffKey) == 0);
    // Games sharing one save folder keep each other's records and levels:
    // each row merges as its best three, the level as the higher one.
    for (const auto& row : kScoreKeys) engine::settings::keepBest({row[0], row[1], row[2]});
    engine::settings::keepBest({"Unlock"});
    if (engine::settings::getInt("DataVersion") != saveVersion) {
        ResetSaveData();
        return;
    }
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) scores[row][col] = engine::settings::getInt(kScoreKeys[row][col]);
    engine::log::info("sc:" + engine::toText(scores[4][0]));
    if (scores[4][0] == 0) scores[4] = kDefaultScores[4];
    // A level outside the ones play can reach would open or hide windows that
    // do not exist; it is brought back into range.
    unlockCount = std::clamp(engine::settings::getInt("Unlock"), 0, kHighestLevel);
}

void GameController::ResetSaveData() {
    engine::settings::deleteAll();
    scores = kDefaultScores;
    unlockCount = 0;
    saveScores();
    engine::settings::setInt("DataVersion", saveVersion);
}

void GameController::saveScores() {
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) engine::settings::setInt(kScoreKeys[row][col], scores[row][col]);
    engine::settings::setInt("Unlock", unlockCount);
}
