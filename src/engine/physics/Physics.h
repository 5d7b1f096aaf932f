// Rigid-body physics over Bullet: one world per scene, stepped at 1/60 s from
// the scaled frame time, with contact and trigger reports for both sides.
#pragma once

#include "engine/scene/Scene.h"

#include <cstdint>

namespace engine {

enum class ColliderShape { Box, Sphere, Capsule };
enum class Axis { X, Y, Z };

class PhysicsWorld;

namespace detail {
// Where a collider or body sits in its scene's physics world. A copy of a
// behaviour is a new behaviour, so it starts outside the world.
struct PhysicsSlot {
    int index = -1;
    PhysicsSlot() = default;
    PhysicsSlot(const PhysicsSlot&) {}
    PhysicsSlot& operator=(const PhysicsSlot&) { return *this; }
};
}  // namespace detail

// A collider without a rigid body is static and follows its object when the
// object is moved, switched off or destroyed.
class Collider : public BehaviourOf<Collider> {
public:
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};           // box
    float radius = 0.5f;       // sphere, capsule
    float height = 2.0f;       // capsule, end to end
    Axis direction = Axis::Y;  // capsule
    bool isTrigger = false;

    ~Collider() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;
    detail::PhysicsSlot slot_;
};

// A body that physics moves. Its shape is a collider on the same object (the
// first solid one, else the first). When something else moves its object,
// for instance a parent that carries it, the body is put where the object now
// is, keeps its velocity, and physics goes on from there.
class RigidBody : public BehaviourOf<RigidBody> {
public:
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    float linearSleepThreshold = 0.8f;  // 0 keeps the body awake
    float angularSleepThreshold = 1.0f;

    ~RigidBody() override;
    Vec3 velocity() const;
    void setVelocity(Vec3 velocity);
    void addImpulse(Vec3 impulse);
    void setSleepThresholds(float linear, float angular);
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;
    detail::PhysicsSlot slot_;
};

struct SweepHit {
    Vec3 point{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
};

namespace physics {
void setGravity(Scene& scene, Vec3 gravity);
Vec3 gravity(Scene& scene);
// Collisions between the two colliders stop (or start again).
void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
// Sweeps against solid colliders on layers in `layerMask`; triggers are not hit.
bool sphereCast(Scene& scene, Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                SweepHit& hit);
bool capsuleCast(Scene& scene, Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                 std::uint32_t layerMask, SweepHit& hit);
constexpr std::uint32_t kDefaultLayers = ~(1u << 2);  // all but "Ignore Raycast"
// Where the shadow of `caster` falls, for the renderer to read: straight down
// from `from`, the first solid collider on the default layers that is not part
// of the caster's own body (its nearest object up the tree with a rigid body,
// else the caster alone), as the world stood at the last step: asking changes
// nothing in the simulation. False when nothing is there, or the scene has no
// physics world yet (none is made for asking).
bool shadowGround(Scene& scene, SceneObject caster, Vec3 from, Vec3& ground);
}  // namespace physics

}  // namespace engine
