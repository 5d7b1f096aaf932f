#include "engine/EngineTypes.h"

namespace engine {
// Sound has no behaviours of its own: scene data name clips through
// FieldCodec<AudioClip>, which reads the definitions file when first needed.
void registerAudioTypes() {}
}  // namespace engine
