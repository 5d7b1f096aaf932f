#include "engine/physics/ObjectPoses.h"

#include <cmath>

namespace engine {

Pose ObjectPoses::worldPose(SceneObject object) const {
    Scene::LocalPose l = scene_.localPose(object);
    Pose p{l.position, l.rotation, l.scale};
    while (l.parent) {
        l = scene_.localPose(l.parent);
        p.position = l.position + l.rotation * (l.scale * p.position);
        p.rotation = l.rotation * p.rotation;
        p.scale = l.scale * p.scale;
    }
    return p;
}

void ObjectPoses::setWorldPose(SceneObject object, Vec3 position, Quat rotation, bool keepRotation) {
    const SceneObject parentObject = object.parent();
    if (!parentObject) {
        object.setLocalPosition(position);
        if (!keepRotation) object.setLocalRotation(rotation);
        return;
    }
    const Pose parent = worldPose(parentObject);
    const Quat inverse = glm::inverse(parent.rotation);
    const Vec3 local = inverse * (position - parent.position);
    Vec3 kept = object.localPosition();
    for (int i = 0; i < 3; ++i)
        if (std::abs(parent.scale[i]) > 1e-12f) kept[i] = local[i] / parent.scale[i];
    object.setLocalPosition(kept);
    if (!keepRotation) object.setLocalRotation(inverse * rotation);
}

bool ObjectPoses::going(SceneObject object) const {
    return !object.alive() || !object.activeInHierarchy() || scene_.isDestroying(object);
}

}  // namespace engine
