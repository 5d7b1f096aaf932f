/*
 * Keeps Bullet's world in step with the collider and body tables. reconcile decides which collider
 * of an object lends its shape to the body; the others get collision objects of their own, through
 * attachStandalone, and placeBody then moves the body in. Shape, group and mask are set while an
 * object is out of the world, so a change means taking it out and adding it again. Leaving the
 * world empties an object's ignore list, and applyIgnores fills it again on return.
 */
#include "engine/physics/WorldMembership.h"

#include "engine/core/Log.h"
#include "engine/physics/ContactReports.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kMinMass = 1e-4f;
}  // namespace

// Bullet appends to an ignore list without looking for duplicates, so each side is asked first and
// a pair applied twice still has one entry.
void WorldMembership::setIgnoreBoth(btCollisionObject& x, btCollisionObject& y) {
    if (x.checkCollideWithOverride(&y)) x.setIgnoreCollisionCheck(&y, true);
    if (y.checkCollideWithOverride(&x)) y.setIgnoreCollisionCheck(&x, true);
}

// The other side is cleared as well, or it would keep a pointer to x. Each pass removes the entry
// at index 0, so the list shrinks until it is empty.
void WorldMembership::clearIgnores(btCollisionObject& x) {
    while (x.getNumObjectsWithoutCollision() > 0) {
        const btCollisionObject* other = x.getObjectWithoutCollision(0);
        const_cast<btCollisionObject*>(other)->setIgnoreCollisionCheck(&x, false);
        x.setIgnoreCollisionCheck(other, false);
    }
}

// Puts back the ignored pairs of the collider in `slot`, and keeps a body
// and the other colliders on its object apart.
void WorldMembership::applyIgnores(int slot) {
    btCollisionObject* mine = tables.collisionObjectOf(slot);
    if (!mine) return;
    const ColliderEntry& e = colliders[slot];
    for (const IgnorePair& p : ignores) {
        if (!p.live()) continue;
        int other = -1;
        if (p.a == e.collider) other = tables.slotOfLive(p.b, p.bObject);
        else if (p.b == e.collider) other = tables.slotOfLive(p.a, p.aObject);
        if (other < 0 || other == slot) continue;
        if (btCollisionObject* theirs = tables.collisionObjectOf(other)) setIgnoreBoth(*mine, *theirs);
    }
    // A body and a collider may enter the world in either order; whichever comes second makes the
    // pair, and until the body is in, this returns.
    const int body = tables.bodyOn(e.object);
    if (body < 0 || !bodies[body].inWorld) return;
    btRigidBody& rigid = *bodies[body].rigid;
    if (e.standaloneInWorld) {
        setIgnoreBoth(*mine, rigid);
    } else {
        for (int i = 0; i < colliders.count(); ++i)
            if (colliders[i].collider && colliders[i].object == e.object && colliders[i].standaloneInWorld)
                setIgnoreBoth(*colliders[i].standalone, rigid);
    }
}

void WorldMembership::attachStandalone(int slot, bool follower) {
    ColliderEntry& e = colliders[slot];
    if (e.standaloneInWorld && e.follower == follower) return;
    detachStandalone(slot);
    if (!e.standalone) e.standalone = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *e.standalone;
    o.setCollisionShape(e.shape.get());
    o.setUserIndex(slot);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    const Pose pose = poses.worldPose(e.object);
    e.lastPose = pose;
    // The offset turns with the object: at position (5, 0, 0) with a half turn about y, an offset
    // of (1, 0, 0) puts the shape at (4, 0, 0). lastPose keeps the object's own pose, without the
    // offset.
    const btTransform t(toBt(pose.rotation), toBt(pose.position + pose.rotation * e.offset));
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    if (follower) {
        // Rides along with its body: it must meet the static world too.
        world.addCollisionObject(&o, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        world.addCollisionObject(&o, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        o.forceActivationState(ISLAND_SLEEPING);
    }
    e.standaloneInWorld = true;
    e.follower = follower;
    applyIgnores(slot);
}

void WorldMembership::detachStandalone(int slot) {
    ColliderEntry& e = colliders[slot];
    if (!e.standaloneInWorld) return;
    clearIgnores(*e.standalone);
    world.removeCollisionObject(e.standalone.get());
    e.standaloneInWorld = false;
}

void WorldMembership::configureBody(BodyEntry& e) {
    RigidBody& b = *e.body;
    btRigidBody& rigid = *e.rigid;
    e.mass = b.mass;
    e.useGravity = b.useGravity;
    e.isKinematic = b.isKinematic;
    e.freezeRotation = b.freezeRotation;
    e.linearSleep = b.linearSleepThreshold;
    e.angularSleep = b.angularSleepThreshold;
    float mass = b.mass;
    // Written as a negation so that NaN is caught too. Bullet takes a mass of 0 as static, so a
    // dynamic body must not get it; e.mass keeps the value as given.
    if (!(mass > 0.0f)) {
        if (!e.warned) {
            e.warned = true;
            log::warn("RigidBody on \"" + e.object.name() + "\" has no positive mass; using a small one");
        }
        mass = kMinMass;
    }
    if (b.isKinematic) {
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    } else {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        // btEmptyShape asserts when asked for its inertia, so a body without a collider keeps zero
        // inertia, which Bullet reads as not turned by torque.
        if (e.collider >= 0) rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
        rigid.setMassProps(mass, inertia);
    }
    // After the mass: setMassProps sets or clears the static flag itself.
    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (e.collider >= 0 && colliders[e.collider].key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigid.setCollisionFlags(flags);
    rigid.updateInertiaTensor();
    // Bullet stores gravity as a force, acceleration times mass, so this comes after setMassProps:
    // mass 2 under -10 gives -20. The flag stops the world from putting its own gravity on the
    // body when it is added.
    if (b.useGravity) {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(toBt(gravity));
    } else {
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    const float turn = b.freezeRotation ? 0.0f : 1.0f;
    // The factor stops torque from adding spin but leaves the spin already there, so that is
    // cleared too.
    rigid.setAngularFactor(btVector3(turn, turn, turn));
    if (b.freezeRotation) rigid.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    applyActivation(e);
}

void WorldMembership::applyActivation(BodyEntry& e) {
    btRigidBody& rigid = *e.rigid;
    const float linear = std::max(0.0f, e.body->linearSleepThreshold);
    const float angular = std::max(0.0f, e.body->angularSleepThreshold);
    e.linearSleep = e.body->linearSleepThreshold;
    e.angularSleep = e.body->angularSleepThreshold;
    rigid.setSleepingThresholds(linear, angular);
    // A threshold of 0 or less, such as -1 clamped to 0, keeps the body awake, as does being
    // kinematic. Leaving that state needs forceActivationState, because setActivationState does
    // not replace DISABLE_DEACTIVATION.
    if (e.body->isKinematic || !(linear > 0.0f) || !(angular > 0.0f)) {
        rigid.forceActivationState(DISABLE_DEACTIVATION);
    } else if (rigid.getActivationState() == DISABLE_DEACTIVATION) {
        rigid.forceActivationState(ACTIVE_TAG);
        rigid.setDeactivationTime(0.0f);
    }
}

void WorldMembership::addBodyToWorld(int slot) {
    BodyEntry& e = bodies[slot];
    btRigidBody& rigid = *e.rigid;
    int group = btBroadphaseProxy::DefaultFilter;
    int mask = btBroadphaseProxy::AllFilter;
    if (e.isKinematic) group = btBroadphaseProxy::KinematicFilter;
    if (e.collider < 0) mask = 0;  // nothing to touch with
    world.addRigidBody(&rigid, group, mask);
    if (!e.useGravity) rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    applyActivation(e);
    // Set before applyIgnores, which skips a body that is not in the world.
    e.inWorld = true;
    if (e.collider >= 0) applyIgnores(e.collider);
}

void WorldMembership::removeBodyFromWorld(int slot) {
    BodyEntry& e = bodies[slot];
    if (!e.inWorld) return;
    clearIgnores(*e.rigid);
    world.removeRigidBody(e.rigid.get());
    e.inWorld = false;
}

// Gives a body the collider `chosen` as its shape (or none) and puts it in
// the world where its object is.
void WorldMembership::placeBody(int slot, int chosen) {
    BodyEntry& e = bodies[slot];
    if (e.inWorld && e.collider == chosen) return;
    removeBodyFromWorld(slot);
    if (e.collider >= 0 && e.collider != chosen) colliders[e.collider].body = -1;
    e.collider = chosen;
    if (chosen >= 0) colliders[chosen].body = slot;
    e.rigid->setCollisionShape(chosen >= 0 ? colliders[chosen].shape.get() : &emptyShape);
    e.rigid->setUserIndex(chosen);
    configureBody(e);
    const Pose pose = poses.worldPose(e.object);
    e.rigid->setCenterOfMassTransform(tables.bodyTransform(pose, chosen));
    e.lastPose = pose;
    addBodyToWorld(slot);
}

// Sorts out which collision objects stand for the object's colliders and
// body after one of them came or went.
void WorldMembership::reconcile(SceneObject object) {
    const int body = tables.bodyOn(object);
    const int chosen = body >= 0 ? tables.shapeColliderFor(object) : -1;
    for (int i = 0; i < colliders.count(); ++i) {
        if (!colliders[i].collider || !(colliders[i].object == object)) continue;
        // With a body, colliders in slots 2 and 5, and 2 chosen, 5 is attached as a follower and 2
        // is detached before placeBody makes it the body's shape. Without a body, chosen is -1 and
        // both are attached as static.
        if (i == chosen) detachStandalone(chosen);
        else attachStandalone(i, body >= 0);
    }
    if (body >= 0) placeBody(body, chosen);
}

void WorldMembership::rebuildShape(int slot, const ShapeKey& key) {
    ColliderEntry& e = colliders[slot];
    // The Bullet object points at the old shape until the new one is set, so the old one is kept
    // to the end of this call.
    std::unique_ptr<btCollisionShape> old = std::move(e.shape);
    e.key = key;
    ShapeFactory::build(e);
    if (e.standaloneInWorld) {
        const bool follower = e.follower;
        // attachStandalone returns at once for a collider already in the world with the same
        // follower value, so without this the new shape would not be set.
        detachStandalone(slot);
        attachStandalone(slot, follower);
        reports.wakeTouching(slot);
    } else if (e.body >= 0) {
        const int b = e.body;
        BodyEntry& be = bodies[b];
        const bool wasInWorld = be.inWorld;
        removeBodyFromWorld(b);
        be.rigid->setCollisionShape(e.shape.get());
        configureBody(be);
        const Pose pose = poses.worldPose(be.object);
        be.rigid->setCenterOfMassTransform(tables.bodyTransform(pose, slot));
        be.lastPose = pose;
        if (wasInWorld) addBodyToWorld(b);
    }
}

}  // namespace engine
