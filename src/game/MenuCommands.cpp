// What the interface controls ask of the game outside the running itself:
// choosing a mode on the title, pause and the pause screen's buttons, boost,
// the navigation layer and the quit window.
#include "game/GameController.h"

#include "course/PartsInfo.h"
#include "engine/anim/CameraPath.h"
#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "path/CWaypointMover.h"
#include "ui/ActionFeedback.h"
#include "ui/GUIManager.h"

#include <string_view>

namespace {

struct ModeButton {
    std::string_view name;
    int levelAbove;  // the button works when the unlock level is above this
    GameMode mode;
    float distance;
};

constexpr ModeButton kModeButtons[] = {
    {"StartButton", -1, GameMode::TUTORIAL, 1000.0f}, {"Window1", 0, GameMode::EASY, 1000.0f},
    {"Window2", 1, GameMode::NORMAL, 2000.0f},        {"Window3", 2, GameMode::HARD, 4000.0f},
    {"Window4", 3, GameMode::INFINITE, 0.0f},         {"Window5", 3, GameMode::INFINITE2, 0.0f},
    {"DailyWindow", 0, GameMode::DAILY, 2000.0f},
};

}  // namespace

void GameController::tapStartButton(engine::SceneObject gmode) {
    const std::string& name = gmode.name();
    const ModeButton* chosen = nullptr;
    for (const ModeButton& button : kModeButtons) {
        if (button.name == name && unlockCount > button.levelAbove) {
            chosen = &button;
            break;
        }
    }
    // The title stays clickable while it fades out into the opening demo. A
    // tap there that opens no mode must not undo the choice already made: the
    // demo would go on with no mode, into a run that never ends.
    if (isTapStartButton && !chosen && name != "SkipButton") return;
    gameMode = GameMode::NONE;
    if (name == "SkipButton") {
        if (unlockCount < 1) unlockCount = 1;
        saveScores();
        scene = GameScene::INITIALIZE;
        return;
    }
    if (!chosen) return;
    gameMode = chosen->mode;
    distance = chosen->distance;
    if (gm) gm->setValueDistance(static_cast<int>(distance));
    isTapStartButton = true;
}

void GameController::tapPauseButton(engine::SceneObject obj) {
    const auto* toggle = obj.behaviour<engine::ToggleButton>();
    const bool wasPaused = isPause;
    isPause = toggle && toggle->getValue();
    // Start-up clears the flag but not the switch: the title's reset of the
    // switch is no pause of the player's.
    if (ActionFeedback* f = feedback(); f && isPause != wasPaused) f->pauseChanged(isPause);
    engine::time::setScale(isPause ? 0.0f : 1.0f);
    engine::tweenAlpha(pauseObj, 0.1f, isPause ? 1.0f : 0.0f);
    pauseMenu.setActive(isPause);
    if (mainCamera) {
        const engine::Vec3 close{0.0f, 2.0f, -2.0f};
        const engine::Vec3 running{0.0f, 3.5f, -4.0f};
        engine::tweenPosition(mainCamera.object(), 0.2f, isPause ? close : running);
    }
}

// As a second press of the pause switch, so the switch shows it too.
void GameController::tapResumeButton() {
    if (auto* toggle = pauseButton.behaviour<engine::ToggleButton>()) toggle->setValue(false);
}

// Gives the run up the way a timed run ends on its last life: the music
// stops and the view fades back to start-up, with no result and no record,
// also in an endless mode. The pause holds through the fade, so nothing
// moves, hits or falls under the mask; the title lifts it as it always does.
void GameController::tapBackToTitle() {
    if (!isPause) return;
    pauseMenu.setActive(false);
    pauseButton.setActive(false);
    // Paused in the opening flight: start-up puts the camera back, and a
    // flight left playing would carry it off again over the title.
    if (auto* path = startCameraPath.behaviour<engine::CameraPath>()) path->stop();
    engine::audio::stopMusic();
    fadeOut();
    scene = GameScene::FALL2;
}

void GameController::ChangeBoostMode() {
    const bool on = boostOn();
    CWaypointMover* m = mover();
    if (m) m->movementSpeed = on ? SPEED_BOOST : SPEED_NORMAL;
    if (auto* label = boostModeObj.behaviourInChildren<engine::TextLabel>(true))
        label->text = on ? "boost on" : "boost off";
    applyDamping();
    // The opening demo turns boost off itself; only a player's press is answered.
    if (ActionFeedback* f = feedback(); f && scene != GameScene::STARTDEMO2) f->boostChanged(on);
}

void GameController::tapExit(engine::SceneObject btn) {
    if (btn.name() != "BtnYes") {
        exitWindow.setActive(false);
        isOpenExitWindow = false;
        return;
    }
    if (engine::device::isAndroid()) engine::device::quit();
}

void GameController::tapResetButton() {}

void GameController::ChangeNaviMode() {
    // An unknown layer (-1) lands on bit 31, as the shift count wraps.
    const unsigned layer = static_cast<unsigned>(world().layerIndex("Navi")) & 31u;
    const std::uint32_t bit = 1u << layer;
    if (isNaviMode) mainCamera->cullingMask |= bit;
    else mainCamera->cullingMask = ~bit;
}
