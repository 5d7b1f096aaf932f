// Stretches a navigation guide object along its depth axis in proportion to
// the runner's speed, so the guide reaches further ahead at boost speed.
#pragma once

#include "engine/scene/Scene.h"

class NaviController : public engine::BehaviourOf<NaviController> {
public:
    void initialize() override;
    void tick() override;

private:
    float playerSpeed = 0.0f;
};
