#include "engine/physics/PhysicsWorld.h"

namespace engine::physics {

namespace {

// The object that moves as one body with `object`: its nearest ancestor (or
// itself) with a rigid body, else the object alone.
SceneObject bodyOf(SceneObject object) {
    for (SceneObject o = object; o; o = o.parent())
        if (o.behaviour<RigidBody>()) return o;
    return object;
}

bool isWithin(SceneObject object, SceneObject root) {
    for (SceneObject o = object; o; o = o.parent())
        if (o == root) return true;
    return false;
}

}  // namespace

void setGravity(Scene& scene, Vec3 gravity) { scene.extension<PhysicsWorld>().setGravity(gravity); }

Vec3 gravity(Scene& scene) { return scene.extension<PhysicsWorld>().gravity(); }

void ignoreCollision(Collider& a, Collider& b, bool ignore) {
    Scene* scene = a.object().scene();
    if (!scene || scene != b.object().scene()) return;
    scene->extension<PhysicsWorld>().ignoreCollision(a, b, ignore);
}

bool sphereCast(Scene& scene, Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                SweepHit& hit) {
    return scene.extension<PhysicsWorld>().sphereCast(origin, radius, direction, maxDistance, layerMask, hit);
}

bool capsuleCast(Scene& scene, Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                 std::uint32_t layerMask, SweepHit& hit) {
    return scene.extension<PhysicsWorld>().capsuleCast(point1, point2, radius, direction, maxDistance, layerMask, hit);
}

bool shadowGround(Scene& scene, SceneObject caster, Vec3 from, Vec3& ground) {
    auto* physics = scene.findExtension<PhysicsWorld>();
    if (!physics) return false;
    // The sweep ignores what it starts in; whatever else of the caster's own
    // body lies below is passed through as well. Read-only, so that drawing a
    // frame or not never changes the run.
    const SceneObject body = bodyOf(caster);
    Vec3 origin = from;
    SweepHit hit;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!physics->sphereCastReadOnly(origin, 0.05f, {0.0f, -1.0f, 0.0f}, 40.0f, kDefaultLayers, hit)) return false;
        const bool own = hit.collider && isWithin(hit.collider->object(), body);
        if (!own) {
            ground = hit.point;
            return true;
        }
        origin = {origin.x, hit.point.y - 0.06f, origin.z};
    }
    return false;
}

}  // namespace engine::physics
