// A scene: its objects, their behaviours in creation order, the life cycle
// that the frame loop drives, template copies and queued destruction.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/CopyPool.h"
#include "engine/scene/LifeCycle.h"
#include "engine/scene/ObjectStorage.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateCopier.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

// The parts of a frame that engine services take part in, in frame order.
enum class FramePhase {
    Physics,    // fixed steps and their contact reports
    Deliver,    // gesture events and interface clicks
    Animation,  // after the ticks: animators on scaled time
    Tweens,     // interface tweens on real time
};

// Engine services that live per scene (physics world, animation, tweens, ...)
// hang off the scene as extensions, so the scene need not know them.
class SceneExtension {
public:
    virtual ~SceneExtension() = default;
    virtual void onPhase(FramePhase phase) { (void)phase; }
};

class Scene {
public:
    static constexpr std::uint32_t kNone = kNoObject;
    static constexpr int kLayerCount = 32;

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneObject createObject(std::string name, SceneObject parent = {});
    // A template lives in the scene but is never active and never found by
    // name; copies of it are.
    SceneObject createTemplate(std::string name);
    bool isTemplate(SceneObject object) const;

    // A copy of `source` and everything below it, as a new top-level object
    // named after it with "(Clone)" appended. A kept copy of `source` (see
    // recycle) is taken when there is one: it comes back as a fresh copy
    // would, with new handles, except that it keeps its place in the tick order.
    SceneObject instantiate(SceneObject source);
    // Queued: takes effect at the end of the frame, with the object's children.
    void destroy(SceneObject object);
    // Like destroy, for short-lived copies made again and again (effects):
    // a whole copy of a template is switched off and kept, up to
    // kKeptPerSource per template, so the next copy costs no allocation.
    // Handles to it go absent as if it were destroyed. Anything else, or a
    // copy whose objects or behaviours no longer match its template, is destroyed.
    void recycle(SceneObject object);
    static constexpr std::size_t kKeptPerSource = CopyPool::kKeptPerSource;
    // Makes kept copies of the template `source` until `count` of them (at
    // most kKeptPerSource) wait, so that even the first copies made in play
    // cost no allocation. Nothing is stocked for a template whose copies
    // cannot be kept.
    void stock(SceneObject source, std::size_t count = kKeptPerSource);
    std::size_t keptCopyCount() const;
    bool isKept(SceneObject object) const;

    // The first active object with that name.
    SceneObject find(std::string_view name) const;
    // Same, counting inactive objects too.
    SceneObject findIncludingInactive(std::string_view name) const;
    std::size_t objectCount() const { return records_.liveCount(); }
    // Changes whenever an object is made or removed, moves in the tree, is
    // renamed or retagged, is given a behaviour, or gets new handles (a kept
    // copy put away or brought back); not when objects move in space or are
    // switched on or off. What is read from the tree can be kept while it stays.
    std::uint64_t structureVersion() const { return records_.structureVersion(); }
    std::vector<SceneObject> rootObjects() const;

    // Layer names: index by name (-1 when unknown) and name by index.
    int layerIndex(std::string_view name) const;
    const std::string& layerName(int index) const;
    void setLayerName(int index, std::string name);

    // Sends the named operation to every behaviour on the object itself.
    void sendNamedMessage(SceneObject object, std::string_view name, SceneObject argument = {}) const;

    // Frame loop phases.
    void enablePending();  // onEnabled for behaviours whose data is in place
    void startPending();   // enablePending, then initialize, in creation order
    void tickAll();
    void destroyPending();
    void runPhase(FramePhase phase);

    // Visits every behaviour of active objects, in creation order.
    void forEachActiveBehaviour(const std::function<void(Behaviour&)>& visit) const;

    template <class T>
    T& extension();
    template <class T>
    T* findExtension() const;

    // For services that keep poses of their own (physics): an object's world
    // pose composed from the stored local ones up through its parents, by
    // rotation and scale rather than matrices, so that equal inputs give
    // equal bits. The identity for a gone object.
    struct ComposedPose {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
    };
    ComposedPose composedPose(SceneObject object) const;
    // A moment, for asking later whether an object's world pose (composed as
    // above, or by the object's own position and matrix) can have changed
    // since: what is worked out from poses every frame can be kept between.
    struct PoseMark {
        std::uint64_t structure = ~std::uint64_t{0};  // matches no scene: a default mark is never current
        std::uint64_t clock = 0;
    };
    PoseMark poseMark() const { return {records_.structureVersion(), records_.poseClock()}; }
    // True when the tree is as it was at `mark` and no local pose of the
    // object or of an object above it has been written since.
    bool poseUnchangedSince(SceneObject object, PoseMark mark) const;
    // Destroyed during this frame; gone at its end.
    bool isDestroying(SceneObject object) const;

    // Used by SceneObject.
    using Record = ObjectRecord;
    Record& record(std::uint32_t index) { return records_[index]; }
    const Record& record(std::uint32_t index) const { return records_[index]; }
    bool isAlive(std::uint32_t index, std::uint32_t generation) const { return records_.isAlive(index, generation); }
    SceneObject handle(std::uint32_t index) const {
        return SceneObject(const_cast<Scene*>(this), index, records_[index].generation);
    }
    Behaviour& attach(SceneObject object, std::unique_ptr<Behaviour> behaviour);
    void setActive(SceneObject object, bool active);
    void setParent(SceneObject object, SceneObject parent, bool keepWorldPose);
    void noteStructureChange() { records_.structureChanged(); }
    void notePoseWritten(std::uint32_t index) { records_.poseWritten(index); }
    // The local-to-world matrix of the live object at `index`, composed again
    // only when its local pose or one above it was written since the last time.
    const glm::mat4& worldMatrix(std::uint32_t index);

private:
    // The parts of a scene reach each other through it.
    friend class LifeCycle;
    friend class TemplateCopier;
    friend class CopyPool;

    ObjectStorage records_;
    std::array<std::string, kLayerCount> layerNames_;
    std::vector<std::unique_ptr<SceneExtension>> extensions_;
    LifeCycle lifeCycle_;
    TemplateCopier copier_;
    CopyPool pool_;
};

// Inline: physics composes this for every collider and body at every step.
inline Scene::ComposedPose Scene::composedPose(SceneObject object) const {
    if (!object) return {};
    const Record* r = &records_[object.index()];
    ComposedPose p{r->localPosition, r->localRotation, r->localScale};
    while (r->parent != kNone) {
        r = &records_[r->parent];
        p.position = r->localPosition + r->localRotation * (r->localScale * p.position);
        p.rotation = r->localRotation * p.rotation;
        p.scale = r->localScale * p.scale;
    }
    return p;
}

inline bool Scene::poseUnchangedSince(SceneObject object, PoseMark mark) const {
    if (!object || mark.structure != records_.structureVersion()) return false;
    for (std::uint32_t i = object.index(); i != kNone; i = records_[i].parent)
        if (records_[i].poseWritten > mark.clock) return false;
    return true;
}

inline bool Scene::isDestroying(SceneObject object) const { return object && records_[object.index()].pendingDestroy; }

template <class T>
T& Scene::extension() {
    if (T* existing = findExtension<T>()) return *existing;
    extensions_.push_back(std::make_unique<T>(*this));
    return static_cast<T&>(*extensions_.back());
}

template <class T>
T* Scene::findExtension() const {
    for (const auto& ext : extensions_)
        if (auto* typed = dynamic_cast<T*>(ext.get())) return typed;
    return nullptr;
}

// ---- SceneObject templates ----

template <class T>
T* SceneObject::behaviour() const {
    if (!alive()) return nullptr;
    for (Behaviour* b : behaviours())
        if (auto* typed = behaviourCast<T>(b)) return typed;
    return nullptr;
}

template <class T>
T* SceneObject::behaviourInChildren(bool includeInactive) const {
    if (!alive()) return nullptr;
    if (!includeInactive && !activeInHierarchy() && !scene_->isTemplate(*this)) return nullptr;
    if (T* own = behaviour<T>()) return own;
    for (std::size_t i = 0; i < childCount(); ++i) {
        SceneObject c = childAt(i);
        if (!includeInactive && !c.activeSelf()) continue;
        if (T* found = c.behaviourInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::behavioursInChildren(bool includeInactive) const {
    std::vector<T*> found;
    std::function<void(SceneObject)> visit = [&](SceneObject o) {
        if (!includeInactive && !o.activeSelf()) return;
        for (Behaviour* b : o.behaviours())
            if (auto* typed = behaviourCast<T>(b)) found.push_back(typed);
        for (std::size_t i = 0; i < o.childCount(); ++i) visit(o.childAt(i));
    };
    if (alive()) visit(*this);
    return found;
}

template <class T, class... Args>
T& SceneObject::addBehaviour(Args&&... args) const {
    return static_cast<T&>(scene_->attach(*this, std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace engine
