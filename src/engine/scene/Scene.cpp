#include "engine/scene/Scene.h"

#include "engine/core/Trace.h"

#include <algorithm>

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
        std::vector<Behaviour*> batch;
        batch.swap(awaitingInit_);
        std::sort(batch.begin(), batch.end(),
                  [](const Behaviour* a, const Behaviour* b) { return a->sequence_ < b->sequence_; });
        for (Behaviour* b : batch) {
            if (b->dead_ || b->initialized_ || !b->enabled_) continue;
            b->initialized_ = true;
            b->initialize();
        }
    }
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
    if (active != r.activeInHierarchy) {
        r.activeInHierarchy = active;
        // Copies: a callback may switch things or add behaviours.
        const std::vector<Behaviour*> list = r.behaviours;
        for (Behaviour* b : list) {
            if (!b->born_) continue;
            if (active) enable(*b);
            else disable(*b);
        }
    }
    const std::vector<std::uint32_t> children = records_[index].children;
    for (std::uint32_t child : children)
        if (records_[child].alive) refreshActive(child, records_[index].activeInHierarchy);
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

void Scene::copySubtree(std::uint32_t source, std::uint32_t parent, ObjectRemap& remap,
                        std::vector<std::pair<Behaviour*, Behaviour*>>& copies) {
    const std::uint32_t index = allocate();
    {
        const Record& from = records_[source];
        Record& to = records_[index];
        to.name = from.name;
        to.tag = from.tag;
        to.layer = from.layer;
        to.alpha = from.alpha;
        to.activeSelf = from.activeSelf;
        to.activeInHierarchy = false;  // set for the whole copy once it is complete
        to.localPosition = from.localPosition;
        to.localRotation = from.localRotation;
        to.localScale = from.localScale;
        to.parent = parent;
    }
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
}

void Scene::release(std::uint32_t index) {
    const std::vector<std::uint32_t> children = records_[index].children;
    for (std::uint32_t child : children) release(child);
    Record& r = records_[index];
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
    // onDestroyed may destroy more; those go in the same pass.
    while (!pendingDestroy_.empty()) {
        std::vector<std::uint32_t> batch;
        batch.swap(pendingDestroy_);
        std::vector<Behaviour*> going;
        std::function<void(std::uint32_t)> collect = [&](std::uint32_t index) {
            for (Behaviour* b : records_[index].behaviours) going.push_back(b);
            for (std::uint32_t child : records_[index].children) collect(child);
        };
        for (std::uint32_t index : batch)
            if (records_[index].alive) collect(index);
        for (Behaviour* b : going) disable(*b);
        for (Behaviour* b : going) b->onDestroyed();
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

SceneObject Scene::findIncludingInactive(std::string_view name) const {
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.alive && r.name == name && !inTemplate(i)) return handle(i);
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
