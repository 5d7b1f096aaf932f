/*
 * Ties the scene's Bullet world to slot tables of colliders and bodies and answers lookups between
 * them. Lookups by object scan the whole table and skip free slots, whose behaviour pointer is
 * null. A body and its shape collider refer to each other by slot, and -1 or null means nothing
 * was found.
 */
#include "engine/physics/PhysicsTables.h"

namespace engine {

PhysicsTables::PhysicsTables() {
    world.setGravity(toBt(gravity));
    // Static colliders only move when their objects do, and then they are
    // updated one by one.
    world.setForceUpdateAllAabbs(false);
}

PhysicsTables::~PhysicsTables() {
    // The entries are destroyed before the world, so what is still in it must leave first or the
    // world would keep dangling pointers.
    for (ColliderEntry& e : colliders)
        if (e.standalone && e.standaloneInWorld) world.removeCollisionObject(e.standalone.get());
    for (BodyEntry& e : bodies)
        if (e.rigid && e.inWorld) world.removeRigidBody(e.rigid.get());
}

int PhysicsTables::bodyOn(SceneObject object) const {
    for (int i = 0; i < bodies.count(); ++i)
        if (bodies[i].body && bodies[i].object == object) return i;
    return -1;
}

int PhysicsTables::shapeColliderFor(SceneObject object) const {
    int solid = -1, any = -1;
    for (int i = 0; i < colliders.count(); ++i) {
        const ColliderEntry& e = colliders[i];
        if (!e.collider || !(e.object == object)) continue;
        if (any < 0 || e.order < colliders[any].order) any = i;
        // A trigger of order 0 beside solids of order 1 and 2 sets `any` to the trigger, yet the
        // solid of order 1 wins.
        if (!e.collider->isTrigger && (solid < 0 || e.order < colliders[solid].order)) solid = i;
    }
    return solid >= 0 ? solid : any;
}

btCollisionObject* PhysicsTables::collisionObjectOf(int slot) {
    ColliderEntry& e = colliders[slot];
    if (e.standaloneInWorld) return e.standalone.get();
    if (e.body >= 0 && bodies[e.body].inWorld && bodies[e.body].collider == slot) return bodies[e.body].rigid.get();
    return nullptr;
}

int PhysicsTables::slotOfLive(const Collider* c, SceneObject object) const {
    if (!object.alive()) return -1;
    return PhysicsWorld::slotOf(*c);
}

}  // namespace engine
