// What physics reads and writes of its scene's objects: world poses composed
// from the stored local ones, and whether an object is on its way out.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

// An object's world pose composed from its local position, rotation and scale
// up through its parents. Comparing two of these exactly tells whether
// anything but physics moved the object: the same inputs give the same bits.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    bool operator==(const Pose&) const = default;
};

// A world pose worked out before, and when: most colliders sit still, and
// composing theirs again at every step would give the same bits.
struct KnownPose {
    Scene::PoseMark mark;
    Pose pose;
};

class ObjectPoses {
public:
    explicit ObjectPoses(Scene& scene) : scene_(scene) {}

    Pose worldPose(SceneObject object) const;
    // The same, composed again only when something above may have moved.
    const Pose& worldPose(SceneObject object, KnownPose& known) const;
    void setWorldPose(SceneObject object, Vec3 position, Quat rotation, bool keepRotation);
    // Destroyed this frame, switched off or gone already.
    bool going(SceneObject object) const;
    bool isDestroying(SceneObject object) const { return scene_.isDestroying(object); }

private:
    Scene& scene_;
};

inline Pose ObjectPoses::worldPose(SceneObject object) const {
    const Scene::ComposedPose p = scene_.composedPose(object);
    return {p.position, p.rotation, p.scale};
}

inline const Pose& ObjectPoses::worldPose(SceneObject object, KnownPose& known) const {
    if (!scene_.poseUnchangedSince(object, known.mark)) {
        known.mark = scene_.poseMark();
        known.pose = worldPose(object);
    }
    return known.pose;
}

}  // namespace engine
