#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
PhysicsWorld* existingWorld(const Behaviour& behaviour) {
    Scene* scene = behaviour.object().scene();
    return scene ? scene->findExtension<PhysicsWorld>() : nullptr;
}
}  // namespace

RigidBody::~RigidBody() {
    if (PhysicsWorld* world = existingWorld(*this)) world->removeBody(*this, false);
}

void RigidBody::onEnabled() { scene().extension<PhysicsWorld>().addBody(*this); }

void RigidBody::onDisabled() {
    if (PhysicsWorld* world = existingWorld(*this)) world->removeBody(*this, true);
}

Vec3 RigidBody::velocity() const {
    const PhysicsWorld* world = existingWorld(*this);
    return world ? world->velocity(*this) : Vec3(0.0f);
}

void RigidBody::setVelocity(Vec3 velocity) {
    if (PhysicsWorld* world = existingWorld(*this)) world->setVelocity(*this, velocity);
}

void RigidBody::addImpulse(Vec3 impulse) {
    if (PhysicsWorld* world = existingWorld(*this)) world->addImpulse(*this, impulse);
}

void RigidBody::setSleepThresholds(float linear, float angular) {
    linearSleepThreshold = linear;
    angularSleepThreshold = angular;
    if (PhysicsWorld* world = existingWorld(*this)) world->applySleepThresholds(*this);
}

}  // namespace engine
