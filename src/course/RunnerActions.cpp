// What the runner can do and what can happen to it: jump, slide, the turn
// window and the corner and slide tests, and the two accidents, a wall hit
// and a fall, that hand over to the knock-back scenes.
#include "game/GameController.h"

#include "course/CharaController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/input/Gestures.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "path/CWaypointMover.h"
#include "path/GameCameraController.h"
#include "ui/ActionFeedback.h"
#include "ui/GUIManager.h"

namespace {
// Felt, not heard: short enough to end before the knock-back's sound does.
constexpr int kHitBuzzMs = 60;
}  // namespace

void GameController::Jump() {
    if (scene != GameScene::GAME) return;
    CharaController* c = chara();
    if (!c) return;
    engine::RigidBody* b = body();
    if (c->isGround() && !c->isSliding && !c->isJump) {
        if (b) b->addImpulse(object().up() * JUMP_IMPULSE);
        fireTrigger("Jump");
        c->isJump = true;
        playSound(randomSound(Sound::Jump1, Sound::Jump2));
        return;
    }
    const engine::Vec3 velocity = b ? b->velocity() : engine::Vec3(0.0f);
    engine::log::info("jump failed sld:" + engine::toText(c->isSliding) + " jmp:" + engine::toText(c->isJump) +
                      " grd:" + engine::toText(c->isGround()) + " vel:" + engine::toText(velocity));
}

void GameController::Sliding() {
    if (scene != GameScene::GAME) return;
    CharaController* c = chara();
    if (!c) return;
    if (!c->isGround() || c->isSliding || c->isJump) {
        engine::log::info("sliding failed");
        return;
    }
    fireTrigger("Sliding");
    c->isSliding = true;
    c->slidingTime = SLIDE_TIME;
    playSound(randomSound(Sound::Jump1, Sound::Jump2));
    if (gcc) gcc->slidingIn();
}

void GameController::turn(turnDirection dir) {
    if (scene != GameScene::GAME) return;
    // A swipe reports each of its moves; the request is answered once, when it is new.
    const bool fresh = turnDir != dir;
    turnTime = TURN_WINDOW;
    turnDir = dir;
    if (ActionFeedback* f = feedback(); f && fresh) f->turnRequested(dir);
}

void GameController::CheckCorner(turnDirection dir) {
    if (turnDir != dir) HitWall();
}

void GameController::CheckSliding() {
    const CharaController* c = chara();
    if (invincibleTime > 0.0f || (c && c->isSliding)) return;
    knockBack({0.0f, 2.0f, 0.0f});
}

void GameController::HitWall() {
    if (invincibleTime > 0.0f) return;
    knockBack({0.0f, 1.0f, 1.0f});
    if (CharaController* c = chara()) c->ClearGroundCount();
    fallTime = 0.0f;
}

// What a missed slide and a wall hit share: the sounds, the stop, the hit
// burst at `effectOffset` on the figure, a life and the knock-back scene.
void GameController::knockBack(engine::Vec3 effectOffset) {
    playSound(Sound::Impact);
    playSound(Sound::Damage);
    if (CWaypointMover* m = mover()) m->enable = false;
    if (engine::Animator* a = animator()) a->setSpeed(1.0f);
    fireTrigger("HitWall");
    if (effects.size() > 1 && effects[1]) {
        engine::SceneObject effect = world().instantiate(effects[1]);
        effect.setParent(character, true);
        effect.setLocalPosition(effectOffset);
    }
    workF = KNOCK_BACK_TIME;
    if (gm) gm->lostLife();
    engine::device::vibrate(kHitBuzzMs);
    scene = GameScene::HITWALL1;
}

void GameController::Fall(bool lostlife) {
    // Only a runner in play can fall. Once the run is scored (result) or not yet
    // begun (title, demo), a fall would re-enter the knock-back and, for an
    // endless run, rank the same score a second time.
    if (scene < GameScene::GAME || scene > GameScene::FALL3) return;
    if (CWaypointMover* m = mover()) m->enable = false;
    workF = KNOCK_BACK_TIME;
    ActionFeedback* f = feedback();
    if (f) f->fell();
    if (lostlife) {
        // A held jump pose would freeze the drop; the fall wheels its arms until the put-back.
        if (engine::Animator* a = animator()) a->setSpeed(1.0f);
        fireTrigger("Fall");
        playSound(Sound::Damage);
        if (gm) gm->lostLife();
        engine::device::vibrate(kHitBuzzMs);
        // The fade (or the result) follows the knock-back: the word shows through it.
        if (f && livesLeft() < 1) f->showGameOver();
    } else {
        fireTrigger("Continue");
    }
    scene = GameScene::FALL1;
}
