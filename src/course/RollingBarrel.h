// An obstacle that is pushed once, against its piece's running direction,
// when it first becomes active.
#pragma once

#include "engine/scene/Behaviour.h"

class RollingBarrel : public engine::BehaviourOf<RollingBarrel> {
public:
    engine::Vec3 pp{0.0f};

    void initialize() override;
};
