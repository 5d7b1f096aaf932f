/*
 * Turns scaled frame time into fixed physics steps and keeps the tables filled as colliders and
 * bodies come and go. A step hands outside changes to Bullet, simulates, writes the moved bodies
 * back and then gathers and delivers contact reports, in that order. Adding or removing a
 * behaviour edits its table entry and then, unless the removal is a quiet one or the object is
 * going, has the membership part reconcile the object. The slot kept in each behaviour links it to
 * its entry, and -1 means it has none.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Time.h"
#include "engine/physics/ContactReports.h"
#include "engine/physics/PoseSync.h"
#include "engine/physics/Sweeps.h"
#include "engine/physics/WorldMembership.h"

#include <algorithm>

namespace engine {

// The parts share the tables; each part reaches only the parts it calls.
struct PhysicsWorld::Impl {
    Scene& scene;
    PhysicsTables tables;
    // Each part from here on is built from references to members declared above it, so the order
    // of declaration has to stay.
    ObjectPoses poses{scene};
    ContactReports reports{tables, poses};
    WorldMembership membership{tables, poses, reports};
    PoseSync sync{tables, poses, membership, reports};
    Sweeps sweeps{tables, sync};

    double accumulator = 0.0;
    long steps = 0;

    explicit Impl(Scene& s) : scene(s) {}

    void step() {
        sync.syncToBullet();
        // Zero substeps makes Bullet advance once by exactly kStep instead of dividing time with a
        // clock of its own; advance() already does that.
        tables.world.stepSimulation(kStep, 0);
        ++steps;
        sync.writeBack();
        reports.collectPairs();
        reports.deliverQueued();
    }
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::onPhase(FramePhase phase) {
    if (phase == FramePhase::Physics) advance(time::delta());
}

void PhysicsWorld::advance(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative time.
    if (!(seconds > 0.0f)) return;
    Impl& w = *impl_;
    w.accumulator += seconds;
    // The small allowance keeps a frame of exactly one step from rounding
    // down to none.
    int count = static_cast<int>((w.accumulator + 1e-7) / kStep);
    // From an empty accumulator, 0.04 s covers two steps and leaves about 0.0067 s for the next
    // frame. The clamp is for the allowance, which can count a step not quite reached and push the
    // rest below zero.
    w.accumulator = std::max(0.0, w.accumulator - count * static_cast<double>(kStep));
    // A frame of 0.1 s covers six steps: four run, and clearing the accumulator keeps the backlog
    // from piling up on later frames.
    if (count > kMaxStepsPerFrame) {
        count = kMaxStepsPerFrame;
        w.accumulator = 0.0;
    }
    for (int i = 0; i < count; ++i) w.step();
}

void PhysicsWorld::step() { impl_->step(); }
long PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::setGravity(Vec3 gravity) {
    Impl& w = *impl_;
    w.tables.gravity = gravity;
    w.tables.world.setGravity(toBt(gravity));
    // Bullet skips sleeping bodies; they must fall too once woken.
    for (BodyEntry& e : w.tables.bodies) {
        if (!e.body || !e.useGravity || e.isKinematic) continue;
        e.rigid->setGravity(toBt(gravity));
        if (e.inWorld) e.rigid->activate(true);
    }
}

Vec3 PhysicsWorld::gravity() const { return impl_->tables.gravity; }

void PhysicsWorld::addCollider(Collider& collider) {
    if (slot(collider) >= 0 || !collider.object()) return;
    Impl& w = *impl_;
    const int s = w.tables.colliders.take();
    ColliderEntry& e = w.tables.colliders[s];
    e = ColliderEntry{};
    e.collider = &collider;
    e.object = collider.object();
    const auto& list = e.object.behaviours();
    // The place in the behaviour list is taken once, here; shapeColliderFor compares it to choose
    // between colliders of the same object.
    e.order = static_cast<int>(std::find(list.begin(), list.end(), &collider) - list.begin());
    e.key = ShapeFactory::keyOf(collider, w.poses.worldPose(e.object).scale);
    ShapeFactory::build(e);
    slot(collider) = s;
    w.membership.reconcile(e.object);
}

void PhysicsWorld::removeCollider(Collider& collider, bool report) {
    const int s = slot(collider);
    if (s < 0) return;
    Impl& w = *impl_;
    ColliderEntry& e = w.tables.colliders[s];
    const SceneObject object = e.object;
    w.reports.endPairsOf(s, report);
    w.membership.detachStandalone(s);
    // The entry owns the shape the body is using. The body gets the empty shape before the entry
    // is reset, or it would point at a destroyed one, and the user index -1 makes sweeps pass over
    // it.
    if (e.body >= 0) {
        BodyEntry& be = w.tables.bodies[e.body];
        w.membership.removeBodyFromWorld(e.body);
        be.collider = -1;
        be.rigid->setCollisionShape(&w.tables.emptyShape);
        be.rigid->setUserIndex(-1);
    }
    w.tables.colliders[s] = ColliderEntry{};
    w.tables.colliders.free(s);
    slot(collider) = -1;
    if (!report) return;
    if (!w.poses.going(object)) w.membership.reconcile(object);
    w.reports.deliverQueued();
}

// Compares addresses only, so it needs no slot and also works after the collider has left the
// tables. Pairs with a dead object go in the same pass.
void PhysicsWorld::forgetCollider(const Collider& collider) {
    std::erase_if(impl_->tables.ignores, [&](const IgnorePair& p) { return p.involves(&collider) || !p.live(); });
}

void PhysicsWorld::addBody(RigidBody& body) {
    if (slot(body) >= 0 || !body.object()) return;
    Impl& w = *impl_;
    const int s = w.tables.bodies.take();
    BodyEntry& e = w.tables.bodies[s];
    e = BodyEntry{};
    e.body = &body;
    e.object = body.object();
    // A body starts with a placeholder mass, the shared empty shape and no motion state; poses go
    // in and out through PoseSync instead.
    e.rigid =
        std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &w.tables.emptyShape));
    e.rigid->setUserIndex(-1);
    slot(body) = s;
    w.membership.reconcile(e.object);
}

void PhysicsWorld::removeBody(RigidBody& body, bool report) {
    const int s = slot(body);
    if (s < 0) return;
    Impl& w = *impl_;
    BodyEntry& e = w.tables.bodies[s];
    const SceneObject object = e.object;
    w.membership.removeBodyFromWorld(s);
    // Unlinked while the entry still knows its collider; a stale index would lead the collider to
    // a freed slot.
    if (e.collider >= 0) w.tables.colliders[e.collider].body = -1;
    w.tables.bodies[s] = BodyEntry{};
    w.tables.bodies.free(s);
    slot(body) = -1;
    // Its colliders stay as static ones, unless they are leaving too.
    if (report && !w.poses.going(object)) w.membership.reconcile(object);
}

Vec3 PhysicsWorld::velocity(const RigidBody& body) const {
    const int s = slot(body);
    if (s < 0) return Vec3(0.0f);
    return fromBt(impl_->tables.bodies[s].rigid->getLinearVelocity());
}

void PhysicsWorld::setVelocity(RigidBody& body, Vec3 velocity) {
    const int s = slot(body);
    if (s < 0) return;
    btRigidBody& rigid = *impl_->tables.bodies[s].rigid;
    rigid.setLinearVelocity(toBt(velocity));
    rigid.activate(true);
}

void PhysicsWorld::addImpulse(RigidBody& body, Vec3 impulse) {
    const int s = slot(body);
    if (s < 0 || impl_->tables.bodies[s].isKinematic) return;
    btRigidBody& rigid = *impl_->tables.bodies[s].rigid;
    rigid.activate(true);
    // Bullet multiplies by the inverse mass: an impulse of 10 on a mass of 2 adds 5 to the
    // velocity.
    rigid.applyCentralImpulse(toBt(impulse));
}

void PhysicsWorld::applySleepThresholds(RigidBody& body) {
    const int s = slot(body);
    if (s >= 0) impl_->membership.applyActivation(impl_->tables.bodies[s]);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b || !a.object() || !b.object()) return;
    Impl& w = *impl_;
    std::erase_if(w.tables.ignores, [](const IgnorePair& p) { return !p.live(); });
    auto found = std::find_if(w.tables.ignores.begin(), w.tables.ignores.end(), [&](const IgnorePair& p) {
        return (p.a == &a && p.b == &b) || (p.a == &b && p.b == &a);
    });
    btCollisionObject* x = slot(a) >= 0 ? w.tables.collisionObjectOf(slot(a)) : nullptr;
    btCollisionObject* y = slot(b) >= 0 ? w.tables.collisionObjectOf(slot(b)) : nullptr;
    if (ignore) {
        // Recorded even when one side has no collision object, in which case only the table holds
        // the pair.
        if (found == w.tables.ignores.end()) w.tables.ignores.push_back({&a, a.object(), &b, b.object()});
        if (x && y) {
            WorldMembership::setIgnoreBoth(*x, *y);
            // Drops what Bullet already worked out for the pair; the other
            // pairs of the object are found again in the next step.
            if (x->getBroadphaseHandle())
                w.tables.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(x->getBroadphaseHandle(),
                                                                                   &w.tables.dispatcher);
        }
    } else {
        if (found != w.tables.ignores.end()) w.tables.ignores.erase(found);
        if (x && y) {
            // Each Bullet object keeps its own ignore list, so both are cleared.
            x->setIgnoreCollisionCheck(y, false);
            y->setIgnoreCollisionCheck(x, false);
        }
    }
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                              SweepHit& hit) {
    return impl_->sweeps.sphereCast(origin, radius, direction, maxDistance, layerMask, hit);
}

bool PhysicsWorld::sphereCastReadOnly(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                      std::uint32_t layerMask, SweepHit& hit) {
    return impl_->sweeps.sphereCastReadOnly(origin, radius, direction, maxDistance, layerMask, hit);
}

bool PhysicsWorld::capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                               std::uint32_t layerMask, SweepHit& hit) {
    return impl_->sweeps.capsuleCast(point1, point2, radius, direction, maxDistance, layerMask, hit);
}

}  // namespace engine
