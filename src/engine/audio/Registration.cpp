#include "engine/EngineTypes.h"

namespace engine {
void registerAudioTypes() {}
}  // namespace engine
