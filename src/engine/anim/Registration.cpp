/*
 * Enters the animation behaviours, their data fields and the easing names in the type registry,
 * which ties each name used in data to the C++ member or value behind it.
 */
#include "engine/EngineTypes.h"

#include "engine/anim/Animator.h"

namespace engine {
void registerAnimTypes() {
    registerEnum<CameraEasing>({{"Linear", CameraEasing::Linear}, {"EaseInOut", CameraEasing::EaseInOut}});
    TypeRegistry& types = TypeRegistry::instance();
    types.add<Animator>("Animator").field("controller", &Animator::controller);
    types.add<CameraPath>("CameraPath")
        .field("target", &CameraPath::target)
        .field("duration", &CameraPath::duration, ranges::kSeconds)
        .field("easing", &CameraPath::easing)
        .field("keys", &CameraPath::keys);
}
}  // namespace engine
