/*
 * Makes the collider and rigid body settings known to the type registry by name. Enum names are
 * registered first, then each type lists its fields as a name and a member pointer. Numeric fields
 * also get a range or a check, while flags and enum fields take none.
 */
#include "engine/EngineTypes.h"
#include "engine/physics/Physics.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

void registerPhysicsTypes() {
    registerEnum<ColliderShape>(
        {{"Box", ColliderShape::Box}, {"Sphere", ColliderShape::Sphere}, {"Capsule", ColliderShape::Capsule}});
    registerEnum<Axis>({{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}});
    TypeRegistry& registry = TypeRegistry::instance();
    registry.add<Collider>("Collider")
        .field("shape", &Collider::shape)
        .field("center", &Collider::center, ranges::kCoordinate)
        .field("size", &Collider::size, ranges::kLength)
        .field("radius", &Collider::radius, ranges::kLength)
        .field("height", &Collider::height, ranges::kLength)
        .field("direction", &Collider::direction)
        .field("isTrigger", &Collider::isTrigger);
    // The mass check turns away 0 and NaN and accepts 1000000 itself; the text after it words the
    // rule.
    registry.add<RigidBody>("RigidBody")
        .field(
            "mass", &RigidBody::mass, [](float m) { return m > 0.0f && m <= 1e6f; }, "a mass above 0, at most 1000000")
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("freezeRotation", &RigidBody::freezeRotation)
        .field("linearSleepThreshold", &RigidBody::linearSleepThreshold, ranges::kSpeed)
        .field("angularSleepThreshold", &RigidBody::angularSleepThreshold, ranges::kSpeed);
}

}  // namespace engine
