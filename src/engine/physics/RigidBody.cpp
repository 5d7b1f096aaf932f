/*
 * Forwards a rigid body's life cycle and motion calls to the physics world of its scene; without a
 * world the velocity reads as zero and motion calls do nothing.
 */
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Once onDisabled has removed the body its slot is -1 and this does nothing; otherwise the body
// leaves without its object being reconciled.
RigidBody::~RigidBody() {
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->removeBody(*this, false);
}

void RigidBody::onEnabled() { scene().extension<PhysicsWorld>().addBody(*this); }

void RigidBody::onDisabled() {
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->removeBody(*this, true);
}

Vec3 RigidBody::velocity() const {
    const PhysicsWorld* world = PhysicsWorld::of(*this);
    return world ? world->velocity(*this) : Vec3(0.0f);
}

void RigidBody::setVelocity(Vec3 velocity) {
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->setVelocity(*this, velocity);
}

void RigidBody::addImpulse(Vec3 impulse) {
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->addImpulse(*this, impulse);
}

void RigidBody::setSleepThresholds(float linear, float angular) {
    // The fields keep the values even without a world; syncToBullet compares them with what Bullet
    // last had.
    linearSleepThreshold = linear;
    angularSleepThreshold = angular;
    if (PhysicsWorld* world = PhysicsWorld::of(*this)) world->applySleepThresholds(*this);
}

}  // namespace engine
