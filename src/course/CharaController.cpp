#include "course/CharaController.h"

#include "game/GameController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

namespace {

bool running() {
    const GameController* gc = GameController::GetInstance();
    return gc && gc->scene == GameScene::GAME;
}

}  // namespace

void CharaController::initialize() { _isGroundCount = 1; }

void CharaController::tick() {
    if (slidingTime > 0.0f) {
        slidingTime -= engine::time::delta();
        if (slidingTime <= 0.0f) {
            slidingTime = 0.0f;
            isSliding = false;
        }
    }
}

bool CharaController::isGround() const { return _isGroundCount > 0; }

void CharaController::ClearGroundCount() {
    _isGroundCount = 1;
    isJump = false;
    isSliding = false;
}

void CharaController::JumpMotionEvent() {
    if (running() && _isGroundCount == 0 && isJump) setAnimationSpeed(0.0f);
}

void CharaController::onContactBegin(const engine::ContactReport& contact) {
    // Floor contacts that begin outside the run are not counted; the count is
    // set back to one floor contact whenever a run (re)starts instead.
    if (!running()) return;
    const engine::SceneObject other = contact.other;
    if (!other) return;
    GameController* gc = GameController::GetInstance();
    if (other.tag() == "Jama") {
        gc->HitWall();
        // Gone even when an invincible runner shrugged the hit off.
        scene().destroy(other);
    } else if (other.tag() == "Floor") {
        isJump = false;
        ++_isGroundCount;
        setAnimationSpeed(1.0f);
    } else if (other.name() == "Fall") {
        other.setActive(false);
        gc->Fall(true);
    } else {
        engine::log::info("not floor [" + other.tag() + "]");
    }
}

void CharaController::onContactEnd(const engine::ContactReport& contact) {
    if (contact.other && contact.other.tag() == "Floor" && _isGroundCount > 0) --_isGroundCount;
}

void CharaController::onTriggerEnter(const engine::ContactReport& contact) {
    if (!contact.other || contact.other.name() != "Fall") return;
    GameController* gc = GameController::GetInstance();
    if (!gc) return;
    // Falling on from a knock-back or a fall already under way costs no second life.
    gc->Fall(gc->scene == GameScene::GAME);
}

bool CharaController::receive(std::string_view name, engine::SceneObject) {
    return dispatch(this, name, {{"JumpMotionEvent", &CharaController::JumpMotionEvent}});
}

void CharaController::setAnimationSpeed(float speed) const {
    if (auto* animator = object().behaviour<engine::Animator>()) animator->setSpeed(speed);
}
