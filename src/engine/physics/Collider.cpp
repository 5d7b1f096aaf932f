#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
    // The scene is going away with its behaviours: leave without reports.
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) {
        world->removeCollider(*this, false);
        world->forgetCollider(*this);
    }
}

void Collider::onEnabled() { scene().extension<PhysicsWorld>().addCollider(*this); }

void Collider::onDisabled() {
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->removeCollider(*this, true);
}

}  // namespace engine
