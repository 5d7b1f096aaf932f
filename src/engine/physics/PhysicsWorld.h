// The Bullet world of one scene: it keeps the collision objects behind the
// scene's colliders and rigid bodies in step with their objects, advances them
// at a fixed rate and turns touching pairs into reports for both sides.
#pragma once

#include "engine/physics/Physics.h"

#include <memory>

namespace engine {

class PhysicsWorld : public SceneExtension {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr int kMaxStepsPerFrame = 4;
    // Closest points at most this far apart count as touching.
    static constexpr float kTouchMargin = 0.01f;
    // What negative or zero extents are raised to.
    static constexpr float kMinExtent = 0.001f;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    // The world of a behaviour's scene if it has one yet; never creates it.
    static PhysicsWorld* of(const Behaviour& behaviour) {
        Scene* scene = behaviour.object().scene();
        return scene ? scene->findExtension<PhysicsWorld>() : nullptr;
    }
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void onPhase(FramePhase phase) override;
    // Adds scaled time and runs the fixed steps it now covers (at most
    // kMaxStepsPerFrame; time beyond that is dropped).
    void advance(float seconds);
    // One fixed step followed by its reports.
    void step();
    long stepCount() const;

    void setGravity(Vec3 gravity);
    Vec3 gravity() const;

    // Life cycle of the behaviours. With `report` false a collider or body
    // leaves quietly: the scene is being torn down and other behaviours may
    // already be gone.
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider, bool report);
    void forgetCollider(const Collider& collider);
    void addBody(RigidBody& body);
    void removeBody(RigidBody& body, bool report);

    Vec3 velocity(const RigidBody& body) const;
    void setVelocity(RigidBody& body, Vec3 velocity);
    void addImpulse(RigidBody& body, Vec3 impulse);
    void applySleepThresholds(RigidBody& body);

    void ignoreCollision(Collider& a, Collider& b, bool ignore);

    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                    SweepHit& hit);
    bool capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                     SweepHit& hit);
    // Leaves Bullet untouched: sees the world as the last step (or a sweep
    // above) left it, not what moved since.
    bool sphereCastReadOnly(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                            SweepHit& hit);

    // Where a collider sits in the world's tables, -1 outside.
    static int slotOf(const Collider& collider) { return collider.slot_.index; }

private:
    struct Impl;
    static int& slot(Collider& collider) { return collider.slot_.index; }
    static int slot(const Collider& collider) { return collider.slot_.index; }
    static int& slot(RigidBody& body) { return body.slot_.index; }
    static int slot(const RigidBody& body) { return body.slot_.index; }

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
