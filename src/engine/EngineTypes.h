// Registers the engine's own behaviour types with the scene-data registry.
#pragma once

namespace engine {
void registerEngineTypes();
void registerPhysicsTypes();
void registerAnimTypes();
void registerRenderTypes();
void registerAudioTypes();
void registerUiTypes();
}  // namespace engine
