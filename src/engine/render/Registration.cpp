#include "engine/EngineTypes.h"

namespace engine {
void registerRenderTypes() {}
}  // namespace engine
