#include "course/CharaController.h"

#include "game/GameController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

#include <algorithm>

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
    // A floor gone without its end reported (this figure was off then) no longer holds it up.
    std::erase_if(openFloors_, [](const FloorContact& floor) { return !floor.object; });
    // With no floor reported yet the figure is taken to stand on one.
    _isGroundCount = std::max(1, static_cast<int>(openFloors_.size()));
    isJump = false;
    isSliding = false;
}

void CharaController::JumpMotionEvent() {
    if (running() && _isGroundCount == 0 && isJump) setAnimationSpeed(0.0f);
}

void CharaController::onContactBegin(const engine::ContactReport& contact) {
    const engine::SceneObject other = contact.other;
    if (!other) return;
    // Floors are counted in every scene: a figure put back on the course
    // lands while the run still waits to resume, and must be on the ground when it does.
    if (other.tag() == "Floor") floorTouched(contact);
    // Nothing else is acted on outside the run.
    if (!running()) return;
    GameController* gc = GameController::GetInstance();
    if (other.tag() == "Jama") {
        gc->HitWall();
        // Gone even when an invincible runner shrugged the hit off.
        scene().destroy(other);
    } else if (other.tag() == "Floor") {
        isJump = false;
        setAnimationSpeed(1.0f);
    } else if (other.name() == "Fall") {
        other.setActive(false);
        gc->Fall(true);
    } else {
        engine::log::info("not floor [" + other.tag() + "]");
    }
}

void CharaController::onContactEnd(const engine::ContactReport& contact) {
    if (contact.other && contact.other.tag() == "Floor") floorLeft(contact);
}

void CharaController::floorTouched(const engine::ContactReport& contact) {
    const FloorContact floor{contact.other, contact.otherCollider};
    if (std::find(openFloors_.begin(), openFloors_.end(), floor) != openFloors_.end()) return;
    // The first floor reported takes the place of the presumed one.
    if (_isGroundCount <= static_cast<int>(openFloors_.size())) ++_isGroundCount;
    openFloors_.push_back(floor);
}

void CharaController::floorLeft(const engine::ContactReport& contact) {
    const auto it =
        std::find(openFloors_.begin(), openFloors_.end(), FloorContact{contact.other, contact.otherCollider});
    if (it != openFloors_.end()) {
        openFloors_.erase(it);
    } else if (_isGroundCount <= static_cast<int>(openFloors_.size())) {
        // A contact never reported begun can only be the presumed one.
        return;
    }
    if (_isGroundCount > 0) --_isGroundCount;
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
