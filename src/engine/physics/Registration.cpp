#include "engine/EngineTypes.h"
#include "engine/physics/Physics.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

void registerPhysicsTypes() {
    registerEnum<ColliderShape>({{"Box", ColliderShape::Box}, {"Sphere", ColliderShape::Sphere},
                                 {"Capsule", ColliderShape::Capsule}});
    registerEnum<Axis>({{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}});
    TypeRegistry& registry = TypeRegistry::instance();
    registry.add<Collider>("Collider")
        .field("shape", &Collider::shape)
        .field("center", &Collider::center)
        .field("size", &Collider::size)
        .field("radius", &Collider::radius)
        .field("height", &Collider::height)
        .field("direction", &Collider::direction)
        .field("isTrigger", &Collider::isTrigger);
    registry.add<RigidBody>("RigidBody")
        .field("mass", &RigidBody::mass)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("freezeRotation", &RigidBody::freezeRotation)
        .field("linearSleepThreshold", &RigidBody::linearSleepThreshold)
        .field("angularSleepThreshold", &RigidBody::angularSleepThreshold);
}

}  // namespace engine
