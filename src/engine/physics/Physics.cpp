#include "engine/physics/PhysicsWorld.h"

namespace engine::physics {

void setGravity(Scene& scene, Vec3 gravity) { scene.extension<PhysicsWorld>().setGravity(gravity); }

Vec3 gravity(Scene& scene) { return scene.extension<PhysicsWorld>().gravity(); }

void ignoreCollision(Collider& a, Collider& b, bool ignore) {
    Scene* scene = a.object().scene();
    if (!scene || scene != b.object().scene()) return;
    scene->extension<PhysicsWorld>().ignoreCollision(a, b, ignore);
}

bool sphereCast(Scene& scene, Vec3 origin, float radius, Vec3 direction, float maxDistance,
                std::uint32_t layerMask, SweepHit& hit) {
    return scene.extension<PhysicsWorld>().sphereCast(origin, radius, direction, maxDistance, layerMask, hit);
}

bool capsuleCast(Scene& scene, Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                 std::uint32_t layerMask, SweepHit& hit) {
    return scene.extension<PhysicsWorld>().capsuleCast(point1, point2, radius, direction, maxDistance, layerMask,
                                                       hit);
}

}  // namespace engine::physics
