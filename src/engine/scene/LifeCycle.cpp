#include "engine/scene/LifeCycle.h"

#include "engine/scene/Scene.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

LifeCycle::LifeCycle(Scene& scene) : scene_(scene), records_(scene.records_) {}

Behaviour& LifeCycle::attach(SceneObject object, std::unique_ptr<Behaviour> behaviour) {
    Behaviour* b = behaviour.get();
    b->object_ = object;
    b->sequence_ = nextSequence_++;
    records_[object.index()].behaviours.push_back(b);
    records_.structureChanged();
    behaviours_.push_back(std::move(behaviour));
    // A type derived from one made on BehaviourOf may have a tick the base has not.
    if (!b->ticks_ && b->madeAs_ && typeid(*b) != *b->madeAs_) b->ticks_ = true;
    if (b->ticks_) ticking_.push_back(b);
    pendingStart_.push_back(b);
    return *b;
}

void LifeCycle::enable(Behaviour& b) {
    if (b.enabled_ || b.dead_) return;
    b.enabled_ = true;
    if (!b.initialized_) awaitingInit_.push_back(&b);
    b.onEnabled();
}

void LifeCycle::disable(Behaviour& b) {
    if (!b.enabled_) return;
    b.enabled_ = false;
    b.onDisabled();
}

void LifeCycle::enablePending() {
    // Enabling may create objects, whose behaviours join the list.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        if (b->dead_) continue;
        b->born_ = true;
        if (records_[b->object_.index()].activeInHierarchy) enable(*b);
    }
    pendingStart_.clear();
}

void LifeCycle::startPending() {
    // initialize may copy templates or switch objects on; their behaviours
    // start in the same pass, but a bound stops a runaway chain.
    for (int round = 0; round < 16 && (!pendingStart_.empty() || !awaitingInit_.empty()); ++round) {
        enablePending();
        // The two lists trade storage, so neither is reallocated frame after frame.
        initBatch_.clear();
        initBatch_.swap(awaitingInit_);
        std::sort(initBatch_.begin(), initBatch_.end(),
                  [](const Behaviour* a, const Behaviour* b) { return a->sequence_ < b->sequence_; });
        for (std::size_t i = 0; i < initBatch_.size(); ++i) {
            Behaviour* b = initBatch_[i];
            if (b->dead_ || b->initialized_ || !b->enabled_) continue;
            b->initialized_ = true;
            b->initialize();
        }
    }
    initBatch_.clear();
}

void LifeCycle::tickAll() {
    // Index loop: a tick may add behaviours, which first tick next frame.
    const std::size_t count = ticking_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = ticking_[i];
        if (b->enabled_ && b->initialized_ && !b->dead_) b->tick();
    }
}

void LifeCycle::forEachActiveBehaviour(const std::function<void(Behaviour&)>& visit) const {
    for (const auto& b : behaviours_)
        if (b->enabled_ && !b->dead_) visit(*b);
}

void LifeCycle::refreshActive(std::uint32_t index, bool parentActive) {
    Record& r = records_[index];
    const bool active = parentActive && r.activeSelf && !r.isTemplate;
    // The lists are walked as they were on entry (a callback may switch
    // things, add behaviours or move children), copied onto shared scratch
    // stacks that nested calls grow and shrink back.
    if (active != r.activeInHierarchy) {
        r.activeInHierarchy = active;
        const std::size_t base = behaviourScratch_.size();
        behaviourScratch_.insert(behaviourScratch_.end(), r.behaviours.begin(), r.behaviours.end());
        const std::size_t end = behaviourScratch_.size();
        for (std::size_t i = base; i < end; ++i) {
            Behaviour* b = behaviourScratch_[i];
            if (!b->born_) continue;
            if (active) enable(*b);
            else disable(*b);
        }
        behaviourScratch_.resize(base);
    }
    const std::size_t base = childScratch_.size();
    childScratch_.insert(childScratch_.end(), records_[index].children.begin(), records_[index].children.end());
    const std::size_t end = childScratch_.size();
    for (std::size_t i = base; i < end; ++i) {
        const std::uint32_t child = childScratch_[i];
        if (records_[child].alive) refreshActive(child, records_[index].activeInHierarchy);
    }
    childScratch_.resize(base);
}

void LifeCycle::markDestroy(std::uint32_t index) {
    Record& r = records_[index];
    if (r.pendingDestroy) return;
    r.pendingDestroy = true;
    for (std::uint32_t child : r.children) markDestroy(child);
}

void LifeCycle::destroy(SceneObject object) {
    if (!object || records_[object.index()].pendingDestroy) return;
    markDestroy(object.index());
    pendingDestroy_.push_back(object.index());
    // Kept copies of a template go with it.
    const auto& kept = scene_.pool_.copies();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].source != object.index() || kept[i].sourceGeneration != object.generation()) continue;
        const std::uint32_t root = kept[i].root;
        markDestroy(root);
        pendingDestroy_.push_back(root);
    }
}

void LifeCycle::release(std::uint32_t index) {
    const std::vector<std::uint32_t> children = records_[index].children;
    for (std::uint32_t child : children) release(child);
    Record& r = records_[index];
    if (r.kept) scene_.pool_.forget(index);
    for (Behaviour* b : r.behaviours) b->dead_ = true;
    behavioursRemoved_ = behavioursRemoved_ || !r.behaviours.empty();
    r.alive = false;
    ++r.generation;
    r.behaviours.clear();
    r.children.clear();
    r.name.clear();
    records_.free(index);
}

void LifeCycle::destroyPending() {
    // onDestroyed may destroy or recycle more; those go in the same pass.
    // The batch lists trade storage with the queue and are kept between frames.
    while (scene_.pool_.hasRecycles() || !pendingDestroy_.empty()) {
        scene_.pool_.parkRecycled();
        if (pendingDestroy_.empty()) continue;
        std::vector<std::uint32_t>& batch = destroyBatch_;
        batch.clear();
        batch.swap(pendingDestroy_);
        going_.clear();
        for (std::uint32_t index : batch)
            if (records_[index].alive) collectGoing(index);
        for (Behaviour* b : going_) disable(*b);
        for (Behaviour* b : going_) b->onDestroyed();
        for (std::uint32_t index : batch) {
            if (!records_[index].alive) continue;
            const std::uint32_t parent = records_[index].parent;
            if (parent != kNone) std::erase(records_[parent].children, index);
            release(index);
        }
    }
    if (behavioursRemoved_) {
        std::erase_if(awaitingInit_, [](const Behaviour* b) { return b->dead_; });
        std::erase_if(pendingStart_, [](const Behaviour* b) { return b->dead_; });
        std::erase_if(ticking_, [](const Behaviour* b) { return b->dead_; });
        std::erase_if(behaviours_, [](const std::unique_ptr<Behaviour>& b) { return b->dead_; });
        behavioursRemoved_ = false;
    }
}

void LifeCycle::collectGoing(std::uint32_t index) {
    for (Behaviour* b : records_[index].behaviours) going_.push_back(b);
    for (std::uint32_t child : records_[index].children) collectGoing(child);
}

}  // namespace engine
