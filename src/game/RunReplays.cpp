// Keeping the run just finished as a replay beside the save (what the
// recorder took down since the program started, the header that plays it
// again, and a few lines about the run, ending a few seconds into the
// result), and the watch buttons that ask the driver to play one.
#include "game/GameController.h"

#include "engine/core/InputRecorder.h"
#include "engine/core/SettingsStore.h"
#include "engine/input/Gestures.h"
#include "game/ReplayShelf.h"
#include "ui/StageSelectController.h"

#include <functional>
#include <optional>
#include <system_error>

namespace {

// The result stays up this long in a replay before it ends.
constexpr long kResultFrames = 180;

// The stage windows in order show easy, normal, hard and the endless modes.
GameMode stageMode(int window) { return static_cast<GameMode>(static_cast<int>(GameMode::EASY) + window); }

// None while the save is held in memory (a replay playing): nothing to watch then.
std::optional<ReplayShelf> shelf() {
    const std::filesystem::path& save = engine::SettingsStore::instance().file();
    if (save.empty()) return std::nullopt;
    return ReplayShelf(save.parent_path());
}

// Where the driver plays them.
std::optional<ReplayShelf> watchableShelf() {
    if (!engine::device::watchesReplays()) return std::nullopt;
    return shelf();
}

bool isKept(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

}  // namespace

std::string_view GameController::modeName(GameMode mode) {
    switch (mode) {
    case GameMode::TUTORIAL: return "tutorial";
    case GameMode::EASY: return "easy";
    case GameMode::NORMAL: return "normal";
    case GameMode::HARD: return "hard";
    case GameMode::INFINITE: return "infinite";
    case GameMode::INFINITE2: return "infinite2";
    case GameMode::DAILY: return "daily";
    default: return {};
    }
}

std::string GameController::replayText(const engine::InputRecorder& recorder, std::string_view mode, int runScore,
                                       bool boost, std::string_view day) {
    const long quit = recorder.frame() + kResultFrames;
    return recorder.headerText() + "# mode " + std::string(mode) + "\n# score " + std::to_string(runScore) +
           "\n# boost " + (boost ? "on" : "off") + "\n# day " + std::string(day) + "\n# frames " +
           std::to_string(quit + 1) + "\n" + recorder.text() + std::to_string(quit) + " quit\n";
}

void GameController::keepReplay(int runScore) {
    const engine::InputRecorder* recorder = engine::activeInputRecorder();
    std::optional<ReplayShelf> replays = shelf();
    const std::string_view mode = modeName(gameMode);
    // Nothing records while a replay plays, and a save kept in memory has no folder.
    if (!recorder || !replays || mode.empty()) return;
    // A replay plays on the day the session last drew or showed the daily
    // course for, though the clock may have passed midnight since. A daily
    // best is the day's first place in the save, never a higher score of
    // another day.
    const bool daily = gameMode == GameMode::DAILY;
    const DailyDate day = dailyDate;
    const auto leads = [day, runScore] { return leadsTheDay(day, runScore); };
    replays->keep(mode, runScore, replayText(*recorder, mode, runScore, boostOn(), day.text()), recorder->version(),
                  daily ? std::function<bool()>(leads) : std::function<bool()>());
    ResultObject.child("ResultWatch").setActive(engine::device::watchesReplays() && isKept(replays->lastFile(mode)));
}

void GameController::showWatchButtons() {
    const std::optional<ReplayShelf> replays = watchableShelf();
    ResultObject.child("ResultWatch").setActive(false);
    const auto* stageSelect = stageSelectObj.behaviour<StageSelectController>();
    if (!stageSelect) return;
    for (std::size_t i = 0; i < stageSelect->stages.size(); ++i) {
        const GameMode mode = stageMode(static_cast<int>(i));
        stageSelect->stages[i].child("Watch").setActive(replays && isKept(replays->bestFile(modeName(mode))));
    }
}

void GameController::tapWatch(engine::SceneObject button) {
    const std::optional<ReplayShelf> replays = watchableShelf();
    if (!replays) return;
    std::filesystem::path file;
    if (button.name() == "ResultWatch") {
        file = replays->lastFile(modeName(gameMode));
    } else if (const auto* stageSelect = stageSelectObj.behaviour<StageSelectController>()) {
        for (std::size_t i = 0; i < stageSelect->stages.size(); ++i)
            if (stageSelect->stages[i] == button.parent())
                file = replays->bestFile(modeName(stageMode(static_cast<int>(i))));
    }
    if (!file.empty() && isKept(file)) engine::device::requestReplay(file.string());
}
