// The runner's body sense: turns the physics reports of the character's
// collider into its ground state, wall hits and falls, and keeps the jump and
// slide flags that the runner's actions set.
#pragma once

#include "engine/scene/Behaviour.h"

#include <string_view>

class CharaController : public engine::BehaviourOf<CharaController> {
public:
    bool isJump = false;
    bool isSliding = false;
    // Floor contacts taken to be open; starts at 1 so a fresh runner counts as grounded.
    int _isGroundCount = 0;
    float slidingTime = 0.0f;

    void initialize() override;
    void tick() override;

    bool isGround() const;
    void ClearGroundCount();
    // Animation event of the jump clip: freezes the pose while airborne.
    void JumpMotionEvent();

    void onContactBegin(const engine::ContactReport& contact) override;
    void onContactEnd(const engine::ContactReport& contact) override;
    void onTriggerEnter(const engine::ContactReport& contact) override;

    bool receive(std::string_view name, engine::SceneObject argument) override;

private:
    void setAnimationSpeed(float speed) const;
};
