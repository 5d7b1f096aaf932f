// Tells the physics world to let its object's collider pass through a list of
// other colliders.
#pragma once

#include "engine/physics/Physics.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

#include <vector>

class CIgnoreCollisions : public engine::BehaviourOf<CIgnoreCollisions> {
public:
    std::vector<engine::Ref<engine::Collider>> ignoreCollisionWith;

    void initialize() override;
};
