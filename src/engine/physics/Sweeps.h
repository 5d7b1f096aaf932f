// Sphere and capsule sweeps against the solid colliders of chosen layers,
// with the world brought up to date first, and a read-only sphere sweep for
// readers that must leave the simulation as it is.
#pragma once

#include "engine/physics/PhysicsTables.h"

#include <cstdint>

namespace engine {

class PoseSync;

class Sweeps {
public:
    Sweeps(PhysicsTables& tables, PoseSync& poseSync)
        : colliders(tables.colliders), world(tables.world), sync(poseSync) {}

    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                    SweepHit& hit);
    bool capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                     SweepHit& hit);
    // Against the world as the last step or synced sweep left it. Handing
    // Bullet the poses moved since would wake bodies and make broadphase pairs
    // early, so a reader such as drawing would change what the next step does.
    bool sphereCastReadOnly(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                            SweepHit& hit);

private:
    friend struct SweepCallback;
    bool sphereSweep(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                     SweepHit& hit, bool syncFirst);
    bool sweep(const btConvexShape& shape, const btTransform& from, Vec3 direction, float maxDistance,
               std::uint32_t layerMask, SweepHit& hit, bool syncFirst);

    const SlotTable<ColliderEntry, int>& colliders;
    btDiscreteDynamicsWorld& world;
    PoseSync& sync;
    std::vector<const btCollisionObject*> startInside;
};

}  // namespace engine
