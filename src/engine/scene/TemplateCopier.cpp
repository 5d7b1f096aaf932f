/*
 * Makes a copy in two passes. The first clones records and behaviours depth first and notes each
 * original with its counterpart; the second sends the clones' references through those pairs,
 * which has to wait because a behaviour may refer to an object cloned after it. The copy stays
 * inactive until both are done.
 */
#include "engine/scene/TemplateCopier.h"

#include "engine/scene/Scene.h"

namespace engine {

TemplateCopier::TemplateCopier(Scene& scene) : scene_(scene), records_(scene.records_) {}

void TemplateCopier::copyRecordData(const ObjectRecord& from, ObjectRecord& to) {
    to.name = from.name;
    to.tag = from.tag;
    to.layer = from.layer;
    to.alpha = from.alpha;
    to.activeSelf = from.activeSelf;
    to.activeInHierarchy = false;  // set for the whole copy once it is complete
    to.localPosition = from.localPosition;
    to.localRotation = from.localRotation;
    to.localScale = from.localScale;
    // Only ever a record just made or given new handles: the tree changes too.
}

void TemplateCopier::copySubtree(std::uint32_t source, std::uint32_t parent, ObjectRemap& remap,
                                 std::vector<std::pair<Behaviour*, Behaviour*>>& copies) {
    // Records are looked up by index each time, since a reference held across allocate could
    // dangle if the table grows.
    const std::uint32_t index = records_.allocate();
    copyRecordData(records_[source], records_[index]);
    records_[index].parent = parent;
    if (parent != kNone) records_[parent].children.push_back(index);
    remap.add(scene_.handle(source), scene_.handle(index));
    const std::size_t behaviourCount = records_[source].behaviours.size();
    for (std::size_t i = 0; i < behaviourCount; ++i) {
        Behaviour* original = records_[source].behaviours[i];
        Behaviour& copy = scene_.lifeCycle_.attach(scene_.handle(index), original->clone());
        copies.emplace_back(original, &copy);
    }
    const std::size_t childCount = records_[source].children.size();
    for (std::size_t i = 0; i < childCount; ++i) copySubtree(records_[source].children[i], index, remap, copies);
}

SceneObject TemplateCopier::freshCopy(SceneObject source) {
    // The copy has no parent, so the source's world position and rotation become its local ones.
    // Scale is not converted: local scale 1 under a parent of scale 2 gives a copy of scale 1.
    const Vec3 worldPosition = source.position();
    const Quat worldRotation = source.rotation();
    ObjectRemap remap;
    std::vector<std::pair<Behaviour*, Behaviour*>> copies;
    // Marks where the copies' own pending entries begin, so that behaviours already waiting are
    // left alone.
    const std::size_t pendingBefore = scene_.lifeCycle_.pendingCount();
    copySubtree(source.index(), kNone, remap, copies);
    remap.seal();
    SceneObject root = remap.map(source);
    Record& r = records_[root.index()];
    r.name += "(Clone)";
    r.localPosition = worldPosition;
    r.localRotation = worldRotation;
    records_.poseWritten(root.index());
    // The generation is kept too, because the index alone could later name another object in the
    // same slot.
    r.origin = source.index();
    r.originGeneration = source.generation();
    for (auto& [original, copy] : copies) {
        copy->born_ = true;
        copy->remapReferences(remap);
    }
    // The copies carry their data already: they are not waiting for any.
    scene_.lifeCycle_.dropPendingFrom(pendingBefore);
    records_[root.index()].activeInHierarchy = false;
    scene_.lifeCycle_.refreshActive(root.index(), true);
    return root;
}

Behaviour* ObjectRemap::map(Behaviour* behaviour) const {
    if (!behaviour) return nullptr;
    const SceneObject from = behaviour->object();
    const SceneObject to = map(from);
    if (to == from || !to) return behaviour;
    const auto& fromList = from.behaviours();
    const auto& toList = to.behaviours();
    // Clones are attached in the original order, so the second behaviour of an object maps to the
    // second of its copy. A behaviour outside the copied subtree is returned unchanged.
    for (std::size_t i = 0; i < fromList.size() && i < toList.size(); ++i)
        if (fromList[i] == behaviour) return toList[i];
    return behaviour;
}

}  // namespace engine
