// The life cycle of a scene's behaviours: enabling when their objects are
// active, initialize in creation order, ticks, and queued destruction at the
// end of the frame.
#pragma once

#include "engine/scene/ObjectStorage.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Scene;
class SceneObject;

class LifeCycle {
public:
    explicit LifeCycle(Scene& scene);
    LifeCycle(const LifeCycle&) = delete;
    LifeCycle& operator=(const LifeCycle&) = delete;

    Behaviour& attach(SceneObject object, std::unique_ptr<Behaviour> behaviour);
    void enable(Behaviour& behaviour);
    void disable(Behaviour& behaviour);
    void enablePending();
    void startPending();
    void tickAll();
    void forEachActiveBehaviour(const std::function<void(Behaviour&)>& visit) const;
    // Switches behaviours on or off below `index` to match the hierarchy.
    void refreshActive(std::uint32_t index, bool parentActive);
    void destroy(SceneObject object);
    void destroyPending();
    // Every behaviour goes, objects still readable meanwhile.
    void clear() {
        ticking_.clear();
        behaviours_.clear();
    }

    // Copies carry their data already: what they added to the pending list
    // since `count` is dropped again.
    std::size_t pendingCount() const { return pendingStart_.size(); }
    void dropPendingFrom(std::size_t count) { pendingStart_.resize(count); }
    std::uint64_t takeSequence() { return nextSequence_++; }

private:
    using Record = ObjectRecord;
    static constexpr std::uint32_t kNone = kNoObject;

    void markDestroy(std::uint32_t index);
    void release(std::uint32_t index);
    void collectGoing(std::uint32_t index);

    Scene& scene_;
    ObjectStorage& records_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;  // creation order
    // Those of them with a tick of their own, in the same order: most
    // behaviours have none, and the frame loop need not pass them every frame.
    std::vector<Behaviour*> ticking_;
    std::vector<Behaviour*> pendingStart_;
    std::vector<Behaviour*> awaitingInit_;
    std::vector<std::uint32_t> pendingDestroy_;
    // Working lists kept between frames so that a steady frame allocates nothing.
    std::vector<Behaviour*> initBatch_;
    std::vector<std::uint32_t> destroyBatch_;
    std::vector<Behaviour*> going_;
    std::vector<Behaviour*> behaviourScratch_;
    std::vector<std::uint32_t> childScratch_;
    bool behavioursRemoved_ = false;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace engine
