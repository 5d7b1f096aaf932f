// The runner's body sense: turns the physics reports of the character's
// collider into its ground state, wall hits and falls, and keeps the jump and
// slide flags that the runner's actions set.
#pragma once

#include "engine/scene/Behaviour.h"

#include <string_view>
#include <vector>

class CharaController : public engine::BehaviourOf<CharaController> {
public:
    bool isJump = false;
    bool isSliding = false;
    // Floor contacts taken to be open; starts at 1 so a fresh runner counts as
    // grounded. It is one more than the contacts reported only while that
    // presumed contact stands in for one not reported yet.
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
    // A floor collider the figure touches, as the physics reported it. The
    // collider only tells two colliders of one object apart; it is never followed.
    struct FloorContact {
        engine::SceneObject object;
        const engine::Collider* collider = nullptr;
        bool operator==(const FloorContact&) const = default;
    };

    void setAnimationSpeed(float speed) const;
    void floorTouched(const engine::ContactReport& contact);
    void floorLeft(const engine::ContactReport& contact);

    // The floor contacts open now, in every scene, so that the count can be
    // put right whenever it is set back (a wall hit touching two floors at once
    // leaves two open) and a floor touched outside the run still counts.
    std::vector<FloorContact> openFloors_;
};
