// Removes its object a while after it became active: effect copies (sparkles,
// hit bursts) that nobody else removes clean up after themselves this way.
// The scene may keep a removed copy for the next copy of the same effect.
#pragma once

#include "engine/scene/Behaviour.h"

namespace engine {

class SelfDestruct : public BehaviourOf<SelfDestruct> {
public:
    static constexpr bool kReusableCopy = true;  // effect copies are kept and reused
    float lifetime = 1.0f;                       // seconds of scaled time

    void onEnabled() override;
    void tick() override;

private:
    float elapsed_ = 0.0f;
};

void registerSceneTypes();

}  // namespace engine
