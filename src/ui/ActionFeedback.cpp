#include "ui/ActionFeedback.h"

#include "game/GameController.h"

#include "engine/audio/AudioService.h"
#include "engine/input/Gestures.h"
#include "engine/ui/Tweens.h"

#include <cmath>

namespace {

// The arrow pops in larger and settles within a few frames, so it reads as
// an answer to the swipe rather than as part of the interface.
constexpr float kCuePop = 1.5f;
constexpr float kCueSettle = 0.12f;
constexpr float kCueFade = 0.15f;
constexpr float kWordFadeIn = 0.3f;

}  // namespace

void ActionFeedback::tick() {
    const GameController* game = GameController::GetInstance();
    if (!game) return;
    // The cue stands while the request does: it goes when the request runs
    // out unused, or when a new run starts with none.
    if (shownTurn_ != turnDirection::none && game->turnDir != shownTurn_) hideCue();
    // Start-up clears the run: the word must not greet the next one.
    if ((game->scene == GameScene::INITIALIZE || game->scene == GameScene::TITLE) && gameOver)
        gameOver.setActive(false);
    watchTilt();
}

void ActionFeedback::watchTilt() {
    const GameController* game = GameController::GetInstance();
    const float x = engine::device::acceleration().x;
    // A side is entered where the tilt starts to steer, and left only well
    // inside the dead zone, so a hand that shakes at its edge is not heard.
    int side = tiltSide_;
    if (x > GameController::TILT_DEAD_ZONE) side = 1;
    else if (x < -GameController::TILT_DEAD_ZONE) side = -1;
    else if (std::abs(x) < GameController::TILT_DEAD_ZONE * 0.5f) side = 0;
    if (side == tiltSide_) return;
    tiltSide_ = side;
    // Only a step that moves the runner is heard.
    if (side != 0 && game->scene == GameScene::GAME && !game->isPause) engine::audio::playEffect(tiltSound);
}

void ActionFeedback::turnRequested(turnDirection dir) {
    engine::audio::playEffect(turnSound);
    const engine::SceneObject shown = dir == turnDirection::left ? turnLeft : turnRight;
    const engine::SceneObject other = dir == turnDirection::left ? turnRight : turnLeft;
    if (other) other.setActive(false);
    shownTurn_ = dir;
    if (!shown) return;
    shown.setActive(true);
    engine::tweenAlpha(shown, 0.0f, 1.0f);
    engine::tweenScale(shown, 0.0f, {kCuePop, kCuePop, kCuePop});
    engine::tweenScale(shown, kCueSettle, {1.0f, 1.0f, 1.0f});
}

void ActionFeedback::hideCue() {
    const engine::SceneObject shown = cueObject();
    shownTurn_ = turnDirection::none;
    if (shown) engine::tweenAlpha(shown, kCueFade, 0.0f);
}

turnDirection ActionFeedback::cueDirection() const { return shownTurn_; }

engine::SceneObject ActionFeedback::cueObject() const {
    switch (shownTurn_) {
    case turnDirection::left: return turnLeft;
    case turnDirection::right: return turnRight;
    case turnDirection::none: break;
    }
    return {};
}

void ActionFeedback::pauseChanged(bool paused) {
    engine::audio::playEffect(paused ? pauseSound : resumeSound);
    // A run given up while paused never resumes: start-up sets the volume
    // anew, and the next pause ducks from there.
    if (paused) {
        volumeBeforePause_ = engine::AudioService::instance().musicVolume();
        engine::audio::setMusicVolume(volumeBeforePause_ * pausedMusicShare);
        ducked_ = true;
    } else if (ducked_) {
        ducked_ = false;
        engine::audio::setMusicVolume(volumeBeforePause_);
    }
}

void ActionFeedback::boostChanged(bool on) { engine::audio::playEffect(on ? boostOnSound : boostOffSound); }

void ActionFeedback::fell() { engine::audio::playEffect(fallSound); }

void ActionFeedback::showGameOver() {
    if (!gameOver) return;
    gameOver.setActive(true);
    engine::tweenAlpha(gameOver, 0.0f, 0.0f);
    engine::tweenAlpha(gameOver, kWordFadeIn, 1.0f);
}
