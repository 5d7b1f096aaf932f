// Scenery that turns its object at a constant rate about its own axes,
// on game time, so it stands still while the game is paused.
#pragma once

#include "engine/scene/Scene.h"

class AutoRotate : public engine::BehaviourOf<AutoRotate> {
public:
    static constexpr bool kReusableCopy = true;  // effect copies are kept and reused
    engine::Vec3 rotateValue{0.0f, 0.0f, 0.0f};  // degrees per second about x, y, z

    void tick() override;
};
