#include "engine/scene/Scene.h"

#include "engine/core/Trace.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

Scene::Scene() { layerNames_[0] = "Default"; }

Scene::~Scene() {
    // Behaviours may look at their objects while going away, so objects stay
    // readable until every behaviour is gone.
    behaviours_.clear();
    extensions_.clear();
}

std::uint32_t Scene::allocate() {
    std::uint32_t index;
    if (!freeList_.empty()) {
        index = freeList_.back();
        freeList_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[index];
    const std::uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.alive = true;
    ++liveObjects_;
    return index;
}

SceneObject Scene::createObject(std::string name, SceneObject parent) {
    const std::uint32_t index = allocate();
    records_[index].name = std::move(name);
    SceneObject object = handle(index);
    if (parent) {
        records_[index].parent = parent.index();
        records_[parent.index()].children.push_back(index);
        records_[index].activeInHierarchy = records_[parent.index()].activeInHierarchy;
    }
    return object;
}

SceneObject Scene::createTemplate(std::string name) {
    SceneObject object = createObject(std::move(name));
    records_[object.index()].isTemplate = true;
    records_[object.index()].activeInHierarchy = false;
    return object;
}

bool Scene::inTemplate(std::uint32_t index) const {
    while (records_[index].parent != kNone) index = records_[index].parent;
    return records_[index].isTemplate;
}

bool Scene::isTemplate(SceneObject object) const { return object && inTemplate(object.index()); }

Behaviour& Scene::attach(SceneObject object, std::unique_ptr<Behaviour> behaviour) {
    Behaviour* b = behaviour.get();
    b->object_ = object;
    b->sequence_ = nextSequence_++;
    records_[object.index()].behaviours.push_back(b);
    behaviours_.push_back(std::move(behaviour));
    pendingStart_.push_back(b);
    return *b;
}

void Scene::enable(Behaviour& b) {
    if (b.enabled_ || b.dead_) return;
    b.enabled_ = true;
    if (!b.initialized_) awaitingInit_.push_back(&b);
    b.onEnabled();
}

void Scene::disable(Behaviour& b) {
    if (!b.enabled_) return;
    b.enabled_ = false;
    b.onDisabled();
}

void Scene::enablePending() {
    // Enabling may create objects, whose behaviours join the list.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        if (b->dead_) continue;
        b->born_ = true;
        if (records_[b->object_.index()].activeInHierarchy) enable(*b);
    }
    pendingStart_.clear();
}

void Scene::startPending() {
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

void Scene::tickAll() {
    // Index loop: a tick may add behaviours, which first tick next frame.
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i].get();
        if (b->enabled_ && b->initialized_ && !b->dead_) b->tick();
    }
}

void Scene::forEachActiveBehaviour(const std::function<void(Behaviour&)>& visit) const {
    for (const auto& b : behaviours_)
        if (b->enabled_ && !b->dead_) visit(*b);
}

void Scene::refreshActive(std::uint32_t index, bool parentActive) {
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

void Scene::setActive(SceneObject object, bool active) {
    if (!object) return;
    Record& r = records_[object.index()];
    if (r.activeSelf == active) return;
    r.activeSelf = active;
    const bool parentActive = r.parent == kNone ? true : records_[r.parent].activeInHierarchy;
    refreshActive(object.index(), parentActive);
}

void Scene::setParent(SceneObject object, SceneObject parent, bool keepWorldPose) {
    if (!object) return;
    const Vec3 worldPosition = object.position();
    const Quat worldRotation = object.rotation();
    Record& r = records_[object.index()];
    if (r.parent != kNone) std::erase(records_[r.parent].children, object.index());
    r.parent = parent ? parent.index() : kNone;
    if (parent) records_[parent.index()].children.push_back(object.index());
    if (keepWorldPose) {
        object.setPosition(worldPosition);
        object.setRotation(worldRotation);
    }
    refreshActive(object.index(), parent ? records_[parent.index()].activeInHierarchy : true);
}

void Scene::copyRecordData(const Record& from, Record& to) {
    to.name = from.name;
    to.tag = from.tag;
    to.layer = from.layer;
    to.alpha = from.alpha;
    to.activeSelf = from.activeSelf;
    to.activeInHierarchy = false;  // set for the whole copy once it is complete
    to.localPosition = from.localPosition;
    to.localRotation = from.localRotation;
    to.localScale = from.localScale;
}

void Scene::copySubtree(std::uint32_t source, std::uint32_t parent, ObjectRemap& remap,
                        std::vector<std::pair<Behaviour*, Behaviour*>>& copies) {
    const std::uint32_t index = allocate();
    copyRecordData(records_[source], records_[index]);
    records_[index].parent = parent;
    if (parent != kNone) records_[parent].children.push_back(index);
    remap.add(handle(source), handle(index));
    const std::size_t behaviourCount = records_[source].behaviours.size();
    for (std::size_t i = 0; i < behaviourCount; ++i) {
        Behaviour* original = records_[source].behaviours[i];
        Behaviour& copy = attach(handle(index), original->clone());
        copies.emplace_back(original, &copy);
    }
    const std::size_t childCount = records_[source].children.size();
    for (std::size_t i = 0; i < childCount; ++i)
        copySubtree(records_[source].children[i], index, remap, copies);
}

SceneObject Scene::instantiate(SceneObject source) {
    if (!source) return {};
    if (SceneObject reused = reuseKept(source)) return reused;
    return freshCopy(source);
}

void Scene::stock(SceneObject source, std::size_t count) {
    if (!source || !isTemplate(source)) return;
    count = std::min(count, kKeptPerSource);
    while (keptCount(source.index(), source.generation()) < count) {
        const SceneObject copy = freshCopy(source);
        // A template whose copies cannot be kept is not stocked.
        if (!park(copy.index())) {
            destroy(copy);
            return;
        }
    }
}

std::size_t Scene::keptCount(std::uint32_t source, std::uint32_t sourceGeneration) const {
    return static_cast<std::size_t>(std::count_if(kept_.begin(), kept_.end(), [&](const KeptCopy& k) {
        return k.source == source && k.sourceGeneration == sourceGeneration;
    }));
}

SceneObject Scene::freshCopy(SceneObject source) {
    const Vec3 worldPosition = source.position();
    const Quat worldRotation = source.rotation();
    ObjectRemap remap;
    std::vector<std::pair<Behaviour*, Behaviour*>> copies;
    const std::size_t pendingBefore = pendingStart_.size();
    copySubtree(source.index(), kNone, remap, copies);
    remap.seal();
    SceneObject root = remap.map(source);
    Record& r = records_[root.index()];
    r.name += "(Clone)";
    r.localPosition = worldPosition;
    r.localRotation = worldRotation;
    r.origin = source.index();
    r.originGeneration = source.generation();
    for (auto& [original, copy] : copies) {
        copy->born_ = true;
        copy->remapReferences(remap);
    }
    // The copies carry their data already: they are not waiting for any.
    pendingStart_.resize(pendingBefore);
    records_[root.index()].activeInHierarchy = false;
    refreshActive(root.index(), true);
    return root;
}

SceneObject Scene::reuseKept(SceneObject source) {
    auto it = std::find_if(kept_.begin(), kept_.end(), [&](const KeptCopy& k) {
        return k.source == source.index() && k.sourceGeneration == source.generation();
    });
    if (it == kept_.end()) return {};
    const std::uint32_t root = it->root;
    kept_.erase(it);
    if (!sameShape(source.index(), root)) {
        // The template changed since: this copy is of no use any more.
        destroy(handle(root));
        return {};
    }
    // Back to the template's data, object by object and behaviour by
    // behaviour, as the copy made from it would start; handles seen while
    // it was kept do not reach the new copy.
    renewHandles(root);
    reuseRemap_.clear();
    restoreRecords(source.index(), root);
    reuseRemap_.seal();
    Record& r = records_[root];
    r.kept = false;
    r.name += "(Clone)";
    r.localPosition = source.position();
    r.localRotation = source.rotation();
    restoreBehaviours(source.index(), root, false);
    restoreBehaviours(source.index(), root, true);
    refreshActive(root, true);
    return handle(root);
}

void Scene::restoreRecords(std::uint32_t source, std::uint32_t copy) {
    copyRecordData(records_[source], records_[copy]);
    reuseRemap_.add(handle(source), handle(copy));
    for (std::size_t i = 0; i < records_[source].children.size(); ++i)
        restoreRecords(records_[source].children[i], records_[copy].children[i]);
}

void Scene::restoreBehaviours(std::uint32_t source, std::uint32_t copy, bool remap) {
    // First every behaviour takes its data, then references are pointed
    // into the copy, as for a fresh copy.
    for (std::size_t i = 0; i < records_[copy].behaviours.size(); ++i) {
        Behaviour* b = records_[copy].behaviours[i];
        if (remap) {
            b->remapReferences(reuseRemap_);
            continue;
        }
        b->restartFrom(*records_[source].behaviours[i]);
        b->born_ = true;
        b->enabled_ = false;
        b->initialized_ = false;
        b->dead_ = false;
        b->sequence_ = nextSequence_++;
    }
    for (std::size_t i = 0; i < records_[source].children.size(); ++i)
        restoreBehaviours(records_[source].children[i], records_[copy].children[i], remap);
}

bool Scene::sameShape(std::uint32_t source, std::uint32_t copy) const {
    const Record& from = records_[source];
    const Record& to = records_[copy];
    if (from.children.size() != to.children.size() || from.behaviours.size() != to.behaviours.size()) return false;
    for (std::size_t i = 0; i < from.behaviours.size(); ++i) {
        const Behaviour* a = from.behaviours[i];
        const Behaviour* b = to.behaviours[i];
        if (typeid(*a) != typeid(*b) || !b->restartable()) return false;
    }
    for (std::size_t i = 0; i < from.children.size(); ++i)
        if (!sameShape(from.children[i], to.children[i])) return false;
    return true;
}

bool Scene::isKept(SceneObject object) const { return object && records_[object.index()].kept; }

void Scene::recycle(SceneObject object) {
    if (!object || records_[object.index()].pendingDestroy) return;
    pendingRecycle_.push_back(object);
}

bool Scene::park(std::uint32_t index) {
    const Record& r = records_[index];
    if (r.kept || r.origin == kNone || !isAlive(r.origin, r.originGeneration) || !sameShape(r.origin, index))
        return false;
    const std::uint32_t source = r.origin;
    const std::uint32_t sourceGeneration = r.originGeneration;
    if (keptCount(source, sourceGeneration) >= kKeptPerSource) return false;
    // Switched off where it is, so that onDisabled sees it as it was.
    const std::uint32_t generation = r.generation;
    setActive(handle(index), false);
    if (!isAlive(index, generation) || records_[index].pendingDestroy || !sameShape(source, index)) return false;
    Record& parked = records_[index];
    if (parked.parent != kNone) std::erase(records_[parked.parent].children, index);
    parked.parent = kNone;
    parked.kept = true;
    renewHandles(index);
    kept_.push_back({source, sourceGeneration, index});
    // Room for the reuse now, while things are put away.
    reuseRemap_.reserve(subtreeSize(index));
    return true;
}

std::size_t Scene::subtreeSize(std::uint32_t index) const {
    std::size_t n = 1;
    for (std::uint32_t child : records_[index].children) n += subtreeSize(child);
    return n;
}

void Scene::renewHandles(std::uint32_t index) {
    Record& r = records_[index];
    ++r.generation;
    for (Behaviour* b : r.behaviours) b->object_ = handle(index);
    for (std::size_t i = 0; i < records_[index].children.size(); ++i) renewHandles(records_[index].children[i]);
}

void Scene::parkRecycled() {
    // Index loop: onDisabled may recycle more.
    for (std::size_t i = 0; i < pendingRecycle_.size(); ++i) {
        const SceneObject object = pendingRecycle_[i];
        if (!object || records_[object.index()].pendingDestroy) continue;
        if (!park(object.index())) destroy(object);
    }
    pendingRecycle_.clear();
}

void Scene::markDestroy(std::uint32_t index) {
    Record& r = records_[index];
    if (r.pendingDestroy) return;
    r.pendingDestroy = true;
    for (std::uint32_t child : r.children) markDestroy(child);
}

void Scene::destroy(SceneObject object) {
    if (!object || records_[object.index()].pendingDestroy) return;
    markDestroy(object.index());
    pendingDestroy_.push_back(object.index());
    // Kept copies of a template go with it.
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        if (kept_[i].source != object.index() || kept_[i].sourceGeneration != object.generation()) continue;
        const std::uint32_t root = kept_[i].root;
        markDestroy(root);
        pendingDestroy_.push_back(root);
    }
}

void Scene::release(std::uint32_t index) {
    const std::vector<std::uint32_t> children = records_[index].children;
    for (std::uint32_t child : children) release(child);
    Record& r = records_[index];
    if (r.kept) std::erase_if(kept_, [index](const KeptCopy& k) { return k.root == index; });
    for (Behaviour* b : r.behaviours) b->dead_ = true;
    behavioursRemoved_ = behavioursRemoved_ || !r.behaviours.empty();
    r.alive = false;
    ++r.generation;
    r.behaviours.clear();
    r.children.clear();
    r.name.clear();
    freeList_.push_back(index);
    --liveObjects_;
}

void Scene::destroyPending() {
    // onDestroyed may destroy or recycle more; those go in the same pass.
    // The batch lists trade storage with the queue and are kept between frames.
    while (!pendingRecycle_.empty() || !pendingDestroy_.empty()) {
        parkRecycled();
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
        std::erase_if(behaviours_, [](const std::unique_ptr<Behaviour>& b) { return b->dead_; });
        behavioursRemoved_ = false;
    }
}

void Scene::runPhase(FramePhase phase) {
    // Index loop: a phase may create another extension.
    for (std::size_t i = 0; i < extensions_.size(); ++i) extensions_[i]->onPhase(phase);
}

SceneObject Scene::find(std::string_view name) const {
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.alive && r.activeInHierarchy && r.name == name) return handle(i);
    }
    return {};
}

void Scene::collectGoing(std::uint32_t index) {
    for (Behaviour* b : records_[index].behaviours) going_.push_back(b);
    for (std::uint32_t child : records_[index].children) collectGoing(child);
}

bool Scene::inTemplateOrKept(std::uint32_t index) const {
    while (records_[index].parent != kNone) index = records_[index].parent;
    return records_[index].isTemplate || records_[index].kept;
}

SceneObject Scene::findIncludingInactive(std::string_view name) const {
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.alive && r.name == name && !inTemplateOrKept(i)) return handle(i);
    }
    return {};
}

std::vector<SceneObject> Scene::rootObjects() const {
    std::vector<SceneObject> roots;
    for (std::uint32_t i = 0; i < records_.size(); ++i)
        if (records_[i].alive && records_[i].parent == kNone) roots.push_back(handle(i));
    return roots;
}

int Scene::layerIndex(std::string_view name) const {
    for (int i = 0; i < kLayerCount; ++i)
        if (!layerNames_[i].empty() && layerNames_[i] == name) return i;
    return -1;
}

const std::string& Scene::layerName(int index) const {
    static const std::string none;
    return index >= 0 && index < kLayerCount ? layerNames_[index] : none;
}

void Scene::setLayerName(int index, std::string name) {
    if (index >= 0 && index < kLayerCount) layerNames_[index] = std::move(name);
}

void Scene::sendNamedMessage(SceneObject object, std::string_view name, SceneObject argument) const {
    if (!object || name.empty()) return;
    if (trace::enabled()) trace::event({{"message", std::string(name)}});
    // The list is looked up again for every behaviour: an operation may create
    // objects (moving the object table) or attach behaviours to this object.
    const std::uint32_t index = object.index();
    for (std::size_t i = 0; i < records_[index].behaviours.size(); ++i) {
        Behaviour* b = records_[index].behaviours[i];
        if (!b->dead_) b->receive(name, argument);
    }
}

Behaviour* ObjectRemap::map(Behaviour* behaviour) const {
    if (!behaviour) return nullptr;
    const SceneObject from = behaviour->object();
    const SceneObject to = map(from);
    if (to == from || !to) return behaviour;
    const auto& fromList = from.behaviours();
    const auto& toList = to.behaviours();
    for (std::size_t i = 0; i < fromList.size() && i < toList.size(); ++i)
        if (fromList[i] == behaviour) return toList[i];
    return behaviour;
}

}  // namespace engine
