/*
 * Adds up frame time on each tick and gives the object to the scene's recycle once lifetime is
 * reached.
 */
#include "engine/scene/SelfDestruct.h"

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

// Starting over here gives a reused copy its full lifetime.
void SelfDestruct::onEnabled() { elapsed_ = 0.0f; }

void SelfDestruct::tick() {
    elapsed_ += time::delta();
    if (elapsed_ >= lifetime) scene().recycle(object());
}

void registerSceneTypes() {
    TypeRegistry::instance()
        .add<SelfDestruct>("SelfDestruct")
        .field("lifetime", &SelfDestruct::lifetime, ranges::kSeconds);
}

}  // namespace engine
