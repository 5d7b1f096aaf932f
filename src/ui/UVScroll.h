// Slides the texture of its object's own material at a constant rate,
// keeping the offset within one texture size either way.
#pragma once

#include "engine/scene/Scene.h"

class UVScroll : public engine::BehaviourOf<UVScroll> {
public:
    engine::Vec2 speed{0.0f, 0.0f};  // texture sizes per second
    engine::Vec2 offset{0.0f, 0.0f};

    void tick() override;
};
