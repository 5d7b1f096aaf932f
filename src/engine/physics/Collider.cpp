#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
PhysicsWorld* existingWorld(const Behaviour& behaviour) {
    Scene* scene = behaviour.object().scene();
    return scene ? scene->findExtension<PhysicsWorld>() : nullptr;
}
}  // namespace

Collider::~Collider() {
    // The scene is going away with its behaviours: leave without reports.
    if (PhysicsWorld* world = existingWorld(*this)) {
        world->removeCollider(*this, false);
        world->forgetCollider(*this);
    }
}

void Collider::onEnabled() { scene().extension<PhysicsWorld>().addCollider(*this); }

void Collider::onDisabled() {
    if (PhysicsWorld* world = existingWorld(*this)) world->removeCollider(*this, true);
}

}  // namespace engine
