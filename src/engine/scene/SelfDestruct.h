// Removes its object a while after it became active: effect copies (sparkles,
// hit bursts) that nobody else removes clean up after themselves this way.
#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

class SelfDestruct : public BehaviourOf<SelfDestruct> {
public:
    float lifetime = 1.0f;  // seconds of scaled time

    void onEnabled() override;
    void tick() override;

private:
    float elapsed_ = 0.0f;
};

void registerSceneTypes();

}  // namespace engine
