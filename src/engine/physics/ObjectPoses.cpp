/*
 * Places objects in the world by rewriting their local pose against the parent's, and tells which
 * ones are on their way out.
 */
#include "engine/physics/ObjectPoses.h"

#include <cmath>

namespace engine {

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
    // An axis that the parent scales to almost nothing cannot be divided out and keeps its old
    // local value; at scale 2, an offset of 6 becomes 3.
    for (int i = 0; i < 3; ++i)
        if (std::abs(parent.scale[i]) > 1e-12f) kept[i] = local[i] / parent.scale[i];
    object.setLocalPosition(kept);
    if (!keepRotation) object.setLocalRotation(inverse * rotation);
}

bool ObjectPoses::going(SceneObject object) const {
    return !object.alive() || !object.activeInHierarchy() || scene_.isDestroying(object);
}

}  // namespace engine
