// Bullet shapes from collider settings: sizes scaled by the object, raised to
// a small positive extent where they are zero or negative.
#pragma once

#include "engine/physics/Physics.h"

namespace engine {

// Everything a collision shape is built from; a change rebuilds the shape.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0.0f};
    Vec3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    Axis direction = Axis::Y;
    bool trigger = false;
    Vec3 scale{1.0f};
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderEntry;

class ShapeFactory {
public:
    static ShapeKey keyOf(const Collider& c, Vec3 scale) {
        return {c.shape, c.center, c.size, c.radius, c.height, c.direction, c.isTrigger, scale};
    }
    // The entry's shape and offset from its key; warns once per entry about
    // negative sizes.
    static void build(ColliderEntry& e);
};

}  // namespace engine
