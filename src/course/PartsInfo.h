// What a course piece template tells the course builder about itself: the
// turn to the following piece, the follower's damping on it, where a fallen
// runner is put back, and the pickups and obstacles it may switch on.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/SceneObject.h"

#include <vector>

class PartsInfo : public engine::BehaviourOf<PartsInfo> {
public:
    float damping = 18.0f;
    float nextJointAngle = 0.0f;
    engine::SceneObject respawn;
    std::vector<engine::SceneObject> itemList;
    std::vector<engine::SceneObject> jamaList;
};
