#include "ui/ActionFeedback.h"

#include "game/GameController.h"

#include "engine/audio/AudioService.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/ui/Tweens.h"

#include <algorithm>
#include <cmath>

namespace {

// The arrow pops in larger and settles within a few frames, so it reads as
// an answer to the swipe rather than as part of the interface.
constexpr float kCuePop = 1.5f;
constexpr float kCueSettle = 0.12f;
constexpr float kCueFade = 0.15f;
constexpr float kWordFadeIn = 0.3f;
// The lean goes this share of the rest of its way each second, so it shows
// from the frame the request registers and is nearly full within five frames.
constexpr float kLeanRate = 25.0f;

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
    leanTowardRequest(*game);
}

void ActionFeedback::leanTowardRequest(const GameController& game) {
    if (!lean) return;
    // Only a runner in play leans: a request left standing through a
    // knock-back must not bend the knock-back's pose.
    float target = 0.0f;
    if (game.scene == GameScene::GAME && game.turnDir == turnDirection::left) target = leanDegrees;
    if (game.scene == GameScene::GAME && game.turnDir == turnDirection::right) target = -leanDegrees;
    // On game time, so a pause holds the lean where it is.
    leanAngle_ += (target - leanAngle_) * std::min(1.0f, engine::time::delta() * kLeanRate);
    if (target == 0.0f && std::abs(leanAngle_) < 0.01f) leanAngle_ = 0.0f;
    lean.setLocalEulerAngles({0.0f, 0.0f, leanAngle_});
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
    // A runner lost while still invincible from the last put-back would carry
    // that notice into the end of the run, as if there were more to come.
    if (const GameController* game = GameController::GetInstance(); game && game->AreYouOkObj)
        game->AreYouOkObj.setActive(false);
    if (!gameOver) return;
    gameOver.setActive(true);
    engine::tweenAlpha(gameOver, 0.0f, 0.0f);
    engine::tweenAlpha(gameOver, kWordFadeIn, 1.0f);
}
