/*
 * Fans one registration call out to the scene, physics, animation, render, audio and UI groups.
 */
#include "engine/EngineTypes.h"

#include "engine/scene/SelfDestruct.h"

namespace engine {
void registerEngineTypes() {
    registerSceneTypes();
    registerPhysicsTypes();
    registerAnimTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerUiTypes();
}
}  // namespace engine
