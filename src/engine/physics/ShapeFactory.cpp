/*
 * Builds a Bullet shape from a collider's settings and its object's scale. Sizes use the magnitude
 * of the scale and are held at a small minimum, while the centre keeps the sign, so a mirrored
 * object mirrors its offset. The result replaces the shape and offset in the entry.
 */
#include "engine/physics/ShapeFactory.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsTables.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>

namespace engine {

namespace {
constexpr float kMinExtent = PhysicsWorld::kMinExtent;
}  // namespace

void ShapeFactory::build(ColliderEntry& e) {
    const ShapeKey& k = e.key;
    const Vec3 scale = glm::abs(k.scale);
    bool negative = false;
    // Raises the raw setting before scaling; `floor` does so again afterwards. A size of 2 at
    // scale 0 gives 0, which becomes 0.001, while a size of -2 is noted as negative.
    auto extent = [&negative](float v) {
        if (v < 0.0f) negative = true;
        return v > kMinExtent ? v : kMinExtent;
    };
    auto floor = [](float v) { return v > kMinExtent ? v : kMinExtent; };
    switch (k.shape) {
    case ColliderShape::Box: {
        const Vec3 half{floor(extent(k.size.x) * scale.x) * 0.5f, floor(extent(k.size.y) * scale.y) * 0.5f,
                        floor(extent(k.size.z) * scale.z) * 0.5f};
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // The margin lies inside the box; thin boxes need a thinner one.
        box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
        e.shape = std::move(box);
        break;
    }
    case ColliderShape::Sphere:
        e.shape = std::make_unique<btSphereShape>(floor(extent(k.radius) * std::max({scale.x, scale.y, scale.z})));
        break;
    case ColliderShape::Capsule: {
        // The cast indexes the scale, so X, Y and Z must be 0, 1 and 2. The radius follows the
        // larger scale of the other two axes.
        const int axis = static_cast<int>(k.direction);
        const float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        const float radius = floor(extent(k.radius) * radial);
        const float length = extent(k.height) * scale[axis];
        // Bullet measures the straight part only, between the cap centres.
        const float straight = std::max(0.0f, length - 2.0f * radius);
        // Radius 0.5 and height 2 leave a straight part of 1; radius 1 and height 1 would give -1,
        // so it becomes 0 and the capsule a sphere.
        if (k.direction == Axis::X) e.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
        else if (k.direction == Axis::Z) e.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
        else e.shape = std::make_unique<btCapsuleShape>(radius, straight);
        break;
    }
    }
    e.offset = k.center * k.scale;
    if (negative && !e.warned) {
        e.warned = true;
        log::warn("Collider on \"" + e.object.name() +
                  "\" has a negative size, radius or height; using a small positive one");
    }
}

}  // namespace engine
