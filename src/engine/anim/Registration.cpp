#include "engine/EngineTypes.h"

namespace engine {
void registerAnimTypes() {}
}  // namespace engine
