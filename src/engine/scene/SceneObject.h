// A small handle to an object of a scene. It tests false once the object has
// been destroyed, so a stored reference to a destroyed object counts as absent.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class Behaviour;

class SceneObject {
public:
    SceneObject() = default;
    SceneObject(Scene* scene, std::uint32_t index, std::uint32_t generation)
        : scene_(scene), index_(index), generation_(generation) {}

    bool alive() const;
    explicit operator bool() const { return alive(); }
    bool operator==(const SceneObject& other) const {
        return scene_ == other.scene_ && index_ == other.index_ && generation_ == other.generation_;
    }

    Scene* scene() const { return scene_; }
    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }

    const std::string& name() const;
    void setName(std::string name) const;
    const std::string& tag() const;
    void setTag(std::string tag) const;
    int layer() const;
    void setLayer(int layer) const;

    bool activeSelf() const;
    bool activeInHierarchy() const;
    void setActive(bool active) const;

    // Hierarchy. Children keep their order; setParent keeps the world pose.
    SceneObject parent() const;
    void setParent(SceneObject parent, bool keepWorldPose = true) const;
    std::size_t childCount() const;
    SceneObject childAt(std::size_t index) const;
    // The first direct child with this name, or an empty handle.
    SceneObject child(std::string_view name) const;
    // A descendant by a slash-separated path of names ("Panel/Title").
    SceneObject findPath(std::string_view path) const;

    Vec3 localPosition() const;
    void setLocalPosition(Vec3 position) const;
    Quat localRotation() const;
    void setLocalRotation(Quat rotation) const;
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(Vec3 degrees) const;
    Vec3 localScale() const;
    void setLocalScale(Vec3 scale) const;

    Vec3 position() const;
    void setPosition(Vec3 position) const;
    Quat rotation() const;
    void setRotation(Quat rotation) const;
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 degrees) const;

    Vec3 forward() const;
    Vec3 up() const;
    Vec3 right() const;
    glm::mat4 localToWorld() const;

    // Turns the forward axis toward a world point, keeping up near worldUp.
    void lookAt(Vec3 point, Vec3 worldUp = math::kUp) const;
    // Turns position and orientation about a world point and world axis.
    void rotateAround(Vec3 point, Vec3 axis, float degrees) const;
    // Rotates about the object's own axes by Euler degrees.
    void rotateLocal(Vec3 degrees) const;
    // Moves along the object's own axes (z is forward).
    void translateLocal(Vec3 offset) const;

    // Interface alpha of this object alone; the effective alpha multiplies
    // it down the hierarchy.
    float alpha() const;
    void setAlpha(float alpha) const;
    float effectiveAlpha() const;

    const std::vector<Behaviour*>& behaviours() const;
    template <class T>
    T* behaviour() const;
    // On this object or below it, depth first in sibling order.
    template <class T>
    T* behaviourInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> behavioursInChildren(bool includeInactive = false) const;
    template <class T, class... Args>
    T& addBehaviour(Args&&... args) const;

private:
    Scene* scene_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
