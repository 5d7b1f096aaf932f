// Keeping the run just finished as a replay beside the save: what the
// recorder took down since the program started, the header that plays it
// again, and a few lines about the run, ending a few seconds into the result.
#include "game/GameController.h"

#include "engine/core/InputRecorder.h"
#include "engine/core/SettingsStore.h"
#include "game/ReplayShelf.h"

namespace {

// The result stays up this long in a replay before it ends.
constexpr long kResultFrames = 180;

}  // namespace

std::string_view GameController::modeName(GameMode mode) {
    switch (mode) {
    case GameMode::TUTORIAL: return "tutorial";
    case GameMode::EASY: return "easy";
    case GameMode::NORMAL: return "normal";
    case GameMode::HARD: return "hard";
    case GameMode::INFINITE: return "infinite";
    case GameMode::INFINITE2: return "infinite2";
    default: return {};
    }
}

std::string GameController::replayText(const engine::InputRecorder& recorder, std::string_view mode, int runScore,
                                       bool boost) {
    const long quit = recorder.frame() + kResultFrames;
    return recorder.headerText() + "# mode " + std::string(mode) + "\n# score " + std::to_string(runScore) +
           "\n# boost " + (boost ? "on" : "off") + "\n# frames " + std::to_string(quit + 1) + "\n" + recorder.text() +
           std::to_string(quit) + " quit\n";
}

void GameController::keepReplay(int runScore) {
    const engine::InputRecorder* recorder = engine::activeInputRecorder();
    const std::filesystem::path& save = engine::SettingsStore::instance().file();
    const std::string_view mode = modeName(gameMode);
    // Nothing records while a replay plays, and a save kept in memory has no folder.
    if (!recorder || save.empty() || mode.empty()) return;
    ReplayShelf(save.parent_path())
        .keep(mode, runScore, replayText(*recorder, mode, runScore, boostOn()), recorder->version());
}
