/*
 * Finds the first collider a moving sphere or capsule would hit. The casts build a shape and a
 * starting transform and meet in sweep(), which brings Bullet up to date unless the cast is
 * read-only, gathers the objects overlapped at the start and then runs Bullet's convex sweep past
 * them. The list of those objects, startInside, is filled through one callback and read by the
 * other, so the overlap test has to come first. `hit` is written only on success.
 */
#include "engine/physics/Sweeps.h"

#include "engine/physics/PoseSync.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>

namespace engine {

namespace {

constexpr float kTouchMargin = PhysicsWorld::kTouchMargin;
constexpr float kMinExtent = PhysicsWorld::kMinExtent;
// Sweeps further than this are cut short: beyond it float positions are too
// coarse to mean anything anyway.
constexpr float kMaxSweep = 1e5f;

// Collects what a shape overlaps where a sweep starts.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject& probe, std::vector<const btCollisionObject*>& found)
        : probe_(probe), found_(found) {}
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // The distance is negative in overlap: 0.02 deep counts as starting inside, 0.005 does
        // not, so a caster merely resting on a surface can still be stopped by it.
        if (point.getDistance() >= -kTouchMargin) return 0.0f;
        const btCollisionObject* other =
            a->getCollisionObject() == &probe_ ? b->getCollisionObject() : a->getCollisionObject();
        if (std::find(found_.begin(), found_.end(), other) == found_.end()) found_.push_back(other);
        return 0.0f;
    }
    const btCollisionObject& probe_;
    std::vector<const btCollisionObject*>& found_;
};

}  // namespace

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const Sweeps& impl, std::uint32_t mask)
        : ClosestConvexResultCallback(from, to), impl_(impl), mask_(mask) {}
    // Replaces Bullet's own group and mask test. The slot in the user index leads to the entry,
    // whose layer picks a bit of the mask: a mask of 4 lets through only layer 2.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o->hasContactResponse()) return false;
        const auto& skip = impl_.startInside;
        if (std::find(skip.begin(), skip.end(), o) != skip.end()) return false;
        const int slot = o->getUserIndex();
        // A body without a shape collider carries -1 and cannot be hit.
        if (slot < 0 || slot >= static_cast<int>(impl_.colliders.size())) return false;
        const ColliderEntry& e = impl_.colliders[slot];
        return e.collider && ((mask_ >> e.object.layer()) & 1u) != 0;
    }
    const Sweeps& impl_;
    std::uint32_t mask_;
};

bool Sweeps::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                        SweepHit& hit) {
    return sphereSweep(origin, radius, direction, maxDistance, layerMask, hit, true);
}

bool Sweeps::sphereCastReadOnly(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                SweepHit& hit) {
    return sphereSweep(origin, radius, direction, maxDistance, layerMask, hit, false);
}

bool Sweeps::sphereSweep(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                         SweepHit& hit, bool syncFirst) {
    const btSphereShape sphere(std::max(radius, kMinExtent));
    return sweep(sphere, btTransform(btQuaternion::getIdentity(), toBt(origin)), direction, maxDistance, layerMask, hit,
                 syncFirst);
}

bool Sweeps::capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                         std::uint32_t layerMask, SweepHit& hit) {
    const Vec3 axis = point2 - point1;
    const float length = glm::length(axis);
    // Ends that coincide give no axis to divide by, and the capsule is a sphere then.
    if (length < 1e-6f) return sphereCast(point1, radius, direction, maxDistance, layerMask, hit);
    const btCapsuleShape capsule(std::max(radius, kMinExtent), length);
    // Bullet's capsule stands along y, so it is turned onto the line between the points. These two
    // are named variables because the call normalizes them in place.
    btVector3 up(0.0f, 1.0f, 0.0f);
    btVector3 along = toBt(axis / length);
    const btQuaternion turn = shortestArcQuatNormalize2(up, along);
    return sweep(capsule, btTransform(turn, toBt((point1 + point2) * 0.5f)), direction, maxDistance, layerMask, hit,
                 true);
}

bool Sweeps::sweep(const btConvexShape& shape, const btTransform& from, Vec3 direction, float maxDistance,
                   std::uint32_t layerMask, SweepHit& hit, bool syncFirst) {
    const float length = glm::length(direction);
    if (!(length > 1e-6f) || !(maxDistance > 0.0f)) return false;
    // An infinite distance is cut as well, which keeps the end point and the hit distance finite.
    maxDistance = std::min(maxDistance, kMaxSweep);
    if (syncFirst) sync.syncToBullet();
    btTransform to = from;
    to.setOrigin(from.getOrigin() + toBt(direction / length * maxDistance));
    // A sweep never reports what it starts inside (Bullet alone would
    // for some shapes and not for others): a caster inside its own
    // collider still sees the way ahead.
    startInside.clear();
    // The probe is never added to the world; it only gives the shape a place for the overlap test.
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
    probe.setWorldTransform(from);
    OverlapCallback overlaps(probe, startInside);
    world.contactTest(&probe, overlaps);
    SweepCallback callback(from.getOrigin(), to.getOrigin(), *this, layerMask);
    world.convexSweepTest(&shape, from, to, callback, 0.0f);
    if (!callback.hasHit()) return false;
    // needsCollision let through only objects with a valid slot, so the index needs no check here.
    const int slot = callback.m_hitCollisionObject->getUserIndex();
    hit.point = fromBt(callback.m_hitPointWorld);
    // The fraction runs over the cut distance: 0.25 of 8 is a hit at 2.
    hit.distance = callback.m_closestHitFraction * maxDistance;
    hit.collider = colliders[slot].collider;
    return true;
}

}  // namespace engine
