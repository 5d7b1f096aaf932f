#include "engine/EngineTypes.h"
#include "engine/physics/Physics.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

namespace {
bool nonNegative(float v) { return v >= 0.0f; }
bool nonNegativeSize(Vec3 v) { return v.x >= 0.0f && v.y >= 0.0f && v.z >= 0.0f; }
}  // namespace

void registerPhysicsTypes() {
    registerEnum<ColliderShape>({{"Box", ColliderShape::Box}, {"Sphere", ColliderShape::Sphere},
                                 {"Capsule", ColliderShape::Capsule}});
    registerEnum<Axis>({{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}});
    TypeRegistry& registry = TypeRegistry::instance();
    registry.add<Collider>("Collider")
        .field("shape", &Collider::shape)
        .field("center", &Collider::center)
        .field("size", &Collider::size, nonNegativeSize, "a size [x, y, z] with no negative side")
        .field("radius", &Collider::radius, nonNegative, "a radius of 0 or more")
        .field("height", &Collider::height, nonNegative, "a height of 0 or more")
        .field("direction", &Collider::direction)
        .field("isTrigger", &Collider::isTrigger);
    registry.add<RigidBody>("RigidBody")
        .field("mass", &RigidBody::mass, [](float m) { return m > 0.0f; }, "a mass above 0")
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("freezeRotation", &RigidBody::freezeRotation)
        .field("linearSleepThreshold", &RigidBody::linearSleepThreshold)
        .field("angularSleepThreshold", &RigidBody::angularSleepThreshold);
}

}  // namespace engine
