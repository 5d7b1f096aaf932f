/*
 * Ties the object table, life cycle, template copier and copy pool together behind one interface.
 * Objects are records linked by index, and changes to activity or parentage are written to the
 * record first and then passed to refreshActive, which calls the behaviours concerned. Destroying
 * and recycling only queue work that destroyPending carries out later. Lookups scan the table by
 * slot, and world matrices are composed on request and cached in the records.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Trace.h"

namespace engine {

Scene::Scene() : lifeCycle_(*this), copier_(*this), pool_(*this) { layerNames_[0] = "Default"; }

Scene::~Scene() {
    // Behaviours may look at their objects while going away, so objects stay
    // readable until every behaviour is gone.
    lifeCycle_.clear();
    // Extensions go after the behaviours, so they still exist while behaviours are being
    // destroyed.
    extensions_.clear();
}

SceneObject Scene::createObject(std::string name, SceneObject parent) {
    const std::uint32_t index = records_.allocate();
    records_[index].name = std::move(name);
    SceneObject object = handle(index);
    if (parent) {
        records_[index].parent = parent.index();
        records_[parent.index()].children.push_back(index);
        // The child starts with its parent's effective state, so one made below a template or a
        // switched-off object is inactive from the start.
        records_[index].activeInHierarchy = records_[parent.index()].activeInHierarchy;
    }
    return object;
}

SceneObject Scene::createTemplate(std::string name) {
    SceneObject object = createObject(std::move(name));
    records_[object.index()].isTemplate = true;
    // Set directly, as there are no behaviours to notify yet. The isTemplate flag keeps
    // refreshActive from ever turning the object on.
    records_[object.index()].activeInHierarchy = false;
    return object;
}

bool Scene::isTemplate(SceneObject object) const { return object && records_.inTemplate(object.index()); }

void Scene::setActive(SceneObject object, bool active) {
    if (!object) return;
    Record& r = records_[object.index()];
    if (r.activeSelf == active) return;
    r.activeSelf = active;
    // Below an inactive parent only activeSelf changes: the object stays off, and comes on when
    // the parent does.
    const bool parentActive = r.parent == kNone ? true : records_[r.parent].activeInHierarchy;
    lifeCycle_.refreshActive(object.index(), parentActive);
}

void Scene::setParent(SceneObject object, SceneObject parent, bool keepWorldPose) {
    if (!object) return;
    // The world pose has to be read before the links change, because afterwards the same local
    // pose is relative to the new parent. Without keepWorldPose the local pose is kept and the
    // object may jump in the world.
    const Vec3 worldPosition = object.position();
    const Quat worldRotation = object.rotation();
    Record& r = records_[object.index()];
    records_.structureChanged();
    if (r.parent != kNone) std::erase(records_[r.parent].children, object.index());
    r.parent = parent ? parent.index() : kNone;
    if (parent) records_[parent.index()].children.push_back(object.index());
    if (keepWorldPose) {
        object.setPosition(worldPosition);
        object.setRotation(worldRotation);
    }
    lifeCycle_.refreshActive(object.index(), parent ? records_[parent.index()].activeInHierarchy : true);
}

SceneObject Scene::instantiate(SceneObject source) {
    if (!source) return {};
    // An empty result covers both no kept copy and one that no longer fits its template; either
    // way a fresh copy is made.
    if (SceneObject reused = pool_.reuseKept(source)) return reused;
    return copier_.freshCopy(source);
}

SceneObject Scene::find(std::string_view name) const {
    // With duplicate names the lowest slot wins, which need not be the oldest object, since slots
    // are reused.
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.alive && r.activeInHierarchy && r.name == name) return handle(i);
    }
    return {};
}

SceneObject Scene::findIncludingInactive(std::string_view name) const {
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        // Templates and kept copies are inactive too, so they are left out explicitly; otherwise a
        // search could return a template in place of a real object.
        if (r.alive && r.name == name && !records_.inTemplateOrKept(i)) return handle(i);
    }
    return {};
}

std::vector<SceneObject> Scene::rootObjects() const {
    std::vector<SceneObject> roots;
    // Templates and kept copies have no parent either, so they are part of the result.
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
    // A static string gives an index out of range something lasting to refer to.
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
    // The size is read again each turn, so a behaviour attached by an earlier receive gets this
    // message as well.
    for (std::size_t i = 0; i < records_[index].behaviours.size(); ++i) {
        Behaviour* b = records_[index].behaviours[i];
        if (!b->dead_) b->receive(name, argument);
    }
}

void Scene::runPhase(FramePhase phase) {
    // Index loop: a phase may create another extension.
    for (std::size_t i = 0; i < extensions_.size(); ++i) extensions_[i]->onPhase(phase);
}

Behaviour& Scene::attach(SceneObject object, std::unique_ptr<Behaviour> behaviour) {
    return lifeCycle_.attach(object, std::move(behaviour));
}
void Scene::enablePending() { lifeCycle_.enablePending(); }
void Scene::startPending() { lifeCycle_.startPending(); }
void Scene::tickAll() { lifeCycle_.tickAll(); }
void Scene::destroyPending() { lifeCycle_.destroyPending(); }
void Scene::forEachActiveBehaviour(const std::function<void(Behaviour&)>& visit) const {
    lifeCycle_.forEachActiveBehaviour(visit);
}
// The object stays readable after this call; it is marked now and released in destroyPending.
void Scene::destroy(SceneObject object) { lifeCycle_.destroy(object); }
void Scene::recycle(SceneObject object) { pool_.recycle(object); }
void Scene::stock(SceneObject source, std::size_t count) { pool_.stock(source, count); }
std::size_t Scene::keptCopyCount() const { return pool_.copies().size(); }
bool Scene::isKept(SceneObject object) const { return pool_.isKept(object); }

// The returned reference points into the object table, so copy the matrix before creating objects,
// which may move the table.
const glm::mat4& Scene::worldMatrix(std::uint32_t index) {
    Record& r = records_[index];
    if (poseUnchangedSince(handle(index), {r.worldMatrixStructure, r.worldMatrixClock})) return r.worldMatrix;
    // Scale applies first, then rotation, then translation: with scale 2, no rotation and position
    // (3,0,0), the local point (1,0,0) lands at (5,0,0).
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), r.localPosition) * glm::mat4_cast(r.localRotation) *
                            glm::scale(glm::mat4(1.0f), r.localScale);
    // The recursion caches each ancestor's matrix on the way, so siblings asked next can reuse
    // their parent's.
    r.worldMatrix = r.parent != kNone ? worldMatrix(r.parent) * local : local;
    r.worldMatrixStructure = records_.structureVersion();
    r.worldMatrixClock = records_.poseClock();
    return r.worldMatrix;
}

}  // namespace engine
