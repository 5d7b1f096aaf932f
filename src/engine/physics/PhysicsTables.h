// The Bullet world of a scene and the tables behind it: an entry per collider
// and per rigid body, found by the slot the behaviour keeps, and the pairs
// kept from colliding.
#pragma once

#include "engine/physics/BulletConvert.h"
#include "engine/physics/ObjectPoses.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeFactory.h"
#include "engine/scene/SlotTable.h"

// Only the world's own headers: the parts include these in many files.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <memory>
#include <vector>

namespace engine {

struct ColliderEntry {
    Collider* collider = nullptr;  // null while the slot is free
    SceneObject object;
    int order = 0;  // place among its object's behaviours: picks a body's shape
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    Vec3 offset{0.0f};  // the scaled center, in the object's axes
    // A collider that is not a body's shape has a collision object of its own.
    std::unique_ptr<btCollisionObject> standalone;
    bool standaloneInWorld = false;
    bool follower = false;  // beside a body on the same object
    int body = -1;          // the body whose shape this is
    Pose lastPose;          // what the standalone object was last given
    KnownPose known;        // its object's pose as last composed
    bool warned = false;
};

struct BodyEntry {
    RigidBody* body = nullptr;  // null while the slot is free
    SceneObject object;
    std::unique_ptr<btRigidBody> rigid;
    bool inWorld = false;
    int collider = -1;  // shape collider, -1 for none
    Pose lastPose;      // the object's pose when physics last placed or wrote it
    KnownPose known;    // its object's pose as last composed
    // Settings as last handed to Bullet.
    float mass = 0.0f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    float linearSleep = 0.0f;
    float angularSleep = 0.0f;
    bool warned = false;
};

struct IgnorePair {
    const Collider* a = nullptr;
    SceneObject aObject;
    const Collider* b = nullptr;
    SceneObject bObject;
    bool live() const { return aObject.alive() && bObject.alive(); }
    bool involves(const Collider* c) const { return a == c || b == c; }
};

class PhysicsTables {
public:
    PhysicsTables();
    ~PhysicsTables();
    PhysicsTables(const PhysicsTables&) = delete;
    PhysicsTables& operator=(const PhysicsTables&) = delete;

    int bodyOn(SceneObject object) const;
    // A body's shape: the first solid collider on its object, else the first.
    int shapeColliderFor(SceneObject object) const;
    // What stands for the collider in `slot` in the world, if anything does.
    btCollisionObject* collisionObjectOf(int slot);
    int slotOfLive(const Collider* c, SceneObject object) const;
    // Where a body's collision object goes for its object's pose.
    btTransform bodyTransform(const Pose& pose, int colliderSlot) const;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btEmptyShape emptyShape;

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    SlotTable<ColliderEntry, int> colliders;
    SlotTable<BodyEntry, int> bodies;
    std::vector<IgnorePair> ignores;
};

inline btTransform PhysicsTables::bodyTransform(const Pose& pose, int colliderSlot) const {
    const Vec3 offset = colliderSlot >= 0 ? colliders[colliderSlot].offset : Vec3(0.0f);
    return btTransform(toBt(pose.rotation), toBt(pose.position + pose.rotation * offset));
}

}  // namespace engine
