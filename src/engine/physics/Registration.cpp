#include "engine/EngineTypes.h"

namespace engine {
void registerPhysicsTypes() {}
}  // namespace engine
