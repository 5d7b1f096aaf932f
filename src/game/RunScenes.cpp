// The scenes of a run once it has started: the run itself, the knock-backs
// after a wall hit or a fall, the recovery after a fall and the goal.
#include "game/GameController.h"

#include "course/CharaController.h"
#include "course/EventHandler.h"
#include "course/PartsInfo.h"
#include "course/StageData.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "path/CWaypointMover.h"
#include "ui/ActionFeedback.h"
#include "ui/GUIManager.h"
#include "ui/StartGoalDraw.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds tickFall3 waits after the runner is put back on the course, before the mover starts
// again.
constexpr float kFallRecovery = 0.5f;
// Seconds without ground contact after which tickGame treats the runner as fallen.
constexpr float kAirborneLimit = 3.0f;

// Distance left to the goal when a tutorial runner is put back, by the last
// prompt reached; other steps keep the distance as it is.
bool tutorialRespawnDistance(int step, bool afterFall, float& distance) {
    struct Row {
        int step;
        float wall;
        float fall;
    };
    // The fall column is 50 below the wall column in each row, so a fall puts the runner back
    // nearer the goal.
    static constexpr Row kRows[] = {{2, 820, 770}, {3, 721, 671}, {4, 571, 521},
                                    {5, 471, 421}, {6, 321, 271}, {7, 221, 171}};
    // Step 4 gives 571 after a wall hit and 521 after a fall.
    for (const Row& row : kRows) {
        if (row.step == step) {
            distance = afterFall ? row.fall : row.wall;
            return true;
        }
    }
    // Steps outside 2 to 7 end here with distance untouched; both callers ignore the result.
    return false;
}

}  // namespace

// Digits are cut off, not rounded: 2.0625 gives whole 2 and hundredths 6, and the padding zero
// makes it "2.06" rather than "2.6".
std::string GameController::invincibleText(float seconds) {
    const int whole = static_cast<int>(seconds);
    const int hundredths = static_cast<int>(std::fmod(seconds * 100.0f, 100.0f));
    std::string text = std::to_string(whole) + ".";
    if (hundredths < 10) text += "0";
    return text + std::to_string(hundredths);
}

// Splits the respawn point between two objects: for (4, 2, 30) the character gets local height 2
// and the player goes to (4, 0, 30). The player keeps its heading but loses any pitch and roll. If
// the current piece has no PartsInfo nothing moves, though the callers carry on with the revival.
void GameController::respawnPlacement() {
    const auto* info = currentParts.behaviour<PartsInfo>();
    if (!info) return;
    const engine::Vec3 r = info->respawn.position();
    character.setLocalPosition({0.0f, r.y, 0.0f});
    if (engine::RigidBody* b = body()) b->setSleepThresholds(0.0f, 0.0f);
    player.setPosition({r.x, 0.0f, r.z});
    player.setLocalEulerAngles({0.0f, player.localEulerAngles().y, 0.0f});
}

// Starting again during a countdown sets the full time anew instead of adding to it. The
// zero-length tween first makes the notice transparent, so that the second one fades it in from
// nothing.
void GameController::invincibilityStart() {
    invincibleTime = INVINCIBLE_TIME;
    AreYouOkObj.setActive(true);
    engine::tweenAlpha(AreYouOkObj, 0.0f, 0.0f);
    engine::tweenAlpha(AreYouOkObj, 0.2f, 1.0f);
}

// Runs from tickGame and tickFall1, so the time also drains during the wait after a fall, but not
// during a wall knock-back.
void GameController::invincibilityCountdown() {
    if (invincibleTime <= 0.0f) return;
    invincibleTime -= engine::time::delta();
    // Landing exactly on zero ends the invincibility too; otherwise the notice
    // would stay on screen with nothing left to fade it.
    if (invincibleTime <= 0.0f) {
        invincibleTime = 0.0f;
        engine::tweenAlpha(AreYouOkObj, 0.2f, 0.0f);
        return;
    }
    if (auto* label = AreYouOkObj.child("InvincibleTime").behaviour<engine::TextLabel>())
        label->text = invincibleText(invincibleTime);
}

// Endless runs go straight to the result without the fade; task is cleared because the scenes
// share it as their stage counter.
void GameController::endEndlessRun() {
    task = 0;
    hidePauseSwitch();
    GuiObject.setActive(false);
    AreYouOkObj.setActive(false);
    scene = GameScene::RESULT;
}

void GameController::tickGame() {
    const float dt = engine::time::delta();
    CWaypointMover* m = mover();
    CharaController* c = chara();

    // A missing CharaController counts as being in the air, so it too ends in a fall after the
    // limit.
    if (c && c->isGround()) {
        fallTime = 0.0f;
    } else {
        fallTime += dt;
        if (fallTime > kAirborneLimit) {
            // Leaves at once, so that no distance, score or steering is added in the tick that
            // starts the fall.
            Fall(true);
            return;
        }
    }

    applyDamping();

    const float speed = m ? m->movementSpeed : 0.0f;
    if (isTimedMode()) {
        clock();
        // Distance shrinks by the mover's current speed: at speed 10 a tick of 0.02 s takes off
        // 0.2. Without a mover the speed is 0 and the distance stands still.
        distance -= dt * speed;
        // Clamped before the display is updated below, so the counter never shows a negative
        // distance. The task is zeroed because tickGoal starts from stage 0.
        if (distance <= 0.0f) {
            distance = 0.0f;
            if (m) m->enable = false;
            task = 0;
            if (auto* banner = startGoalObj.behaviour<StartGoalDraw>()) banner->startDraw("goal!!");
            scene = GameScene::GOAL;
        }
        if (gm) {
            gm->setValueDistance(engine::math::saturatedInt(distance));
            gm->setValueCoin(coins);
        }
    } else if (isEndlessMode()) {
        // The comparison is exact: only a speed equal to SPEED_BOOST earns half as much again, so
        // 20 would score 30 a second. A speed scaled down by the mover's collision check scores at
        // the plain rate.
        const float rate = speed == SPEED_BOOST ? speed * 1.5f : speed;
        scoref += dt * rate;
        if (gm) gm->setValueScore(endlessScore(scoref, coins));
    }

    invincibilityCountdown();

    accel = engine::device::acceleration();
    // Small tilts are dropped, both ends of the dead zone included, so a device held nearly level
    // does not drift the runner sideways.
    if (accel.x >= -TILT_DEAD_ZONE && accel.x <= TILT_DEAD_ZONE) accel.x = 0.0f;
    const engine::Vec3 local = character.localPosition();
    const float x = std::clamp(local.x + dt * accel.x * TILT_GAIN, -SIDE_LIMIT, SIDE_LIMIT);
    character.setLocalPosition({x, local.y, local.z});

    // A pending turn direction lapses when its time runs out.
    if (turnTime > 0.0f) {
        turnTime -= dt;
        if (turnTime <= 0.0f) {
            turnTime = 0.0f;
            turnDir = turnDirection::none;
        }
    }
}

// Waits out the knock-back while the clock keeps running, then either ends the run or revives the
// runner.
void GameController::tickHitWall1() {
    clock();
    workF -= engine::time::delta();
    if (workF > 0.0f) return;
    if (livesLeft() < 1) {
        engine::audio::stopMusic();
        playSound(Sound::GameOver);
        fireTrigger("GameOver");
        if (ActionFeedback* f = feedback()) f->showGameOver();
        // The same timer now serves the wait in tickHitWall2, which needs task at 0 to know that
        // its fade has not begun.
        workF = KNOCK_BACK_TIME;
        task = 0;
        scene = GameScene::HITWALL2;
        return;
    }
    playSound(randomSound(Sound::Revive1, Sound::Revive2));
    CWaypointMover* m = mover();
    if (m) m->enable = true;
    fireTrigger("Continue");
    if (gameMode == GameMode::TUTORIAL) {
        if (m) m->ReturnToPreviousWaypoint();
        respawnPlacement();
        // Ground contacts and air time from before the move must not count towards the next fall.
        if (CharaController* c = chara()) c->ClearGroundCount();
        fallTime = 0.0f;
        if (eventHandler) tutorialRespawnDistance(eventHandler->currentTutorial, false, distance);
    } else {
        // Other modes go on from where the runner stands, protected for a while instead of being
        // put back.
        invincibilityStart();
    }
    scene = GameScene::GAME;
}

void GameController::tickHitWall2() {
    clock();
    // Task 0 is the wait after the game-over notice; task 1 means fadeOut has been called and only
    // fadeWait is left to run.
    if (task != 0) {
        fadeWait();
        return;
    }
    workF -= engine::time::delta();
    if (workF > 0.0f) return;
    if (isEndlessMode()) {
        endEndlessRun();
    } else {
        fadeOut();
        task = 1;
    }
}

void GameController::tickFall1() {
    invincibilityCountdown();
    clock();
    workF -= engine::time::delta();
    if (workF > 0.0f) return;
    if (livesLeft() < 1) {
        if (isEndlessMode()) {
            endEndlessRun();
        } else {
            engine::audio::stopMusic();
            fadeOut();
            scene = GameScene::FALL2;
        }
        return;
    }
    playSound(randomSound(Sound::Revive1, Sound::Revive2));
    if (engine::Animator* a = animator()) a->setSpeed(1.0f);
    respawnPlacement();
    // Back on the course the runner gets up rather than appearing mid-fall.
    fireTrigger("Continue");
    // Set for tickFall3, which counts this same timer down before handing control back.
    workF = kFallRecovery;
    if (CharaController* c = chara()) c->ClearGroundCount();
    fallTime = 0.0f;
    if (gameMode == GameMode::TUTORIAL && eventHandler)
        tutorialRespawnDistance(eventHandler->currentTutorial, true, distance);
    scene = GameScene::FALL3;
}

void GameController::tickFall2() { fadeWait(); }

void GameController::tickFall3() {
    clock();
    workF -= engine::time::delta();
    if (workF > 0.0f) return;
    if (engine::Animator* a = animator()) a->resetTrigger("continue");
    // Started only now, so the recovery wait does not eat into the protected time.
    if (gameMode != GameMode::TUTORIAL) invincibilityStart();
    if (CWaypointMover* m = mover()) m->enable = true;
    scene = GameScene::GAME;
}

void GameController::tickGoal() {
    // Task steps through the stages: set-up, 1.5 s until the cheer, then 2 s until the result. The
    // set-up therefore runs once, not every tick.
    switch (task) {
    case 0:
        playSound(Sound::Goal);
        destroyPieces();
        tutorialObj.setActive(false);
        currentParts = {};
        // Without stage data an empty object stands in for the start piece; nextParts must be set
        // before SetNextParts is called.
        nextParts = stageData ? world().instantiate(stageData->startParts) : engine::SceneObject{};
        SetNextParts();
        stageViewReset();
        runnerReset();
        hidePauseSwitch();
        fireTrigger("Finish");
        GuiObject.setActive(false);
        workF = 1.5f;
        task = 1;
        break;
    case 1:
        workF -= engine::time::delta();
        if (workF < 0.0f) {
            playSound(Sound::Cheer);
            workF = 2.0f;
            task = 2;
        }
        break;
    case 2:
        workF -= engine::time::delta();
        if (workF < 0.0f) {
            task = 0;
            scene = GameScene::RESULT;
        }
        break;
    default: break;
    }
}
