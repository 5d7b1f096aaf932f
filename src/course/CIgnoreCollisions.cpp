/*
 * Pairs the object's own collider with the listed ones on initialize, skipping empty references;
 * without a collider nothing happens.
 */
#include "course/CIgnoreCollisions.h"

#include "engine/scene/Scene.h"

void CIgnoreCollisions::initialize() {
    if (ignoreCollisionWith.empty()) return;
    engine::Collider* own = object().behaviour<engine::Collider>();
    if (!own) return;
    for (const engine::Ref<engine::Collider>& other : ignoreCollisionWith)
        if (other) engine::physics::ignoreCollision(*own, *other);
}
