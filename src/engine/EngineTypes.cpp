#include "engine/EngineTypes.h"

namespace engine {
void registerEngineTypes() {
    registerPhysicsTypes();
    registerAnimTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerUiTypes();
}
}  // namespace engine
