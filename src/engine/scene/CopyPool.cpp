/*
 * Puts finished copies of templates aside and hands them out again in place of new clones. A
 * recycled object is only queued; when the life cycle processes its destructions, parkRecycled
 * either parks the copy, switched off and without a parent, or destroys it. A later request for
 * the same template goes through reuseKept, which restores records first, then behaviour data,
 * then references, and finally switches the copy on. Both directions depend on sameShape, because
 * restoring pairs objects and behaviours purely by position.
 */
#include "engine/scene/CopyPool.h"

#include "engine/scene/Scene.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

CopyPool::CopyPool(Scene& scene) : scene_(scene), records_(scene.records_) {}

void CopyPool::stock(SceneObject source, std::size_t count) {
    if (!source || !scene_.isTemplate(source)) return;
    // The count is a total to reach, not a number to add: with 2 copies kept, asking for 10 is cut
    // to 6 and makes 4 more.
    count = std::min(count, kKeptPerSource);
    while (keptCount(source.index(), source.generation()) < count) {
        const SceneObject copy = scene_.copier_.freshCopy(source);
        // A template whose copies cannot be kept is not stocked.
        if (!park(copy.index())) {
            scene_.destroy(copy);
            return;
        }
    }
}

std::size_t CopyPool::keptCount(std::uint32_t source, std::uint32_t sourceGeneration) const {
    return static_cast<std::size_t>(std::count_if(kept_.begin(), kept_.end(), [&](const KeptCopy& k) {
        // The generation must match too, or a new object in a released template's slot would be
        // credited with the old template's copies.
        return k.source == source && k.sourceGeneration == sourceGeneration;
    }));
}

SceneObject CopyPool::reuseKept(SceneObject source) {
    auto it = std::find_if(kept_.begin(), kept_.end(), [&](const KeptCopy& k) {
        return k.source == source.index() && k.sourceGeneration == source.generation();
    });
    if (it == kept_.end()) return {};
    const std::uint32_t root = it->root;
    // The entry goes before the shape check, so a copy that fails it cannot be found again while
    // it waits for destruction.
    kept_.erase(it);
    if (!sameShape(source.index(), root)) {
        // The template changed since: this copy is of no use any more.
        scene_.destroy(scene_.handle(root));
        return {};
    }
    // Back to the template's data, object by object and behaviour by
    // behaviour, as the copy made from it would start; handles seen while
    // it was kept do not reach the new copy.
    renewHandles(root);
    // The map is filled after renewHandles, so that it holds the copy's new handles, and must be
    // sealed before the remap pass because its lookup is a binary search over sorted pairs.
    reuseRemap_.clear();
    restoreRecords(source.index(), root);
    reuseRemap_.seal();
    Record& r = records_[root];
    r.kept = false;
    r.name += "(Clone)";
    r.localPosition = source.position();
    r.localRotation = source.rotation();
    // The pose fields were written directly, so the pose clock has to be advanced here for cached
    // world matrices to be seen as outdated.
    records_.poseWritten(root);
    restoreBehaviours(source.index(), root, false);
    restoreBehaviours(source.index(), root, true);
    // This comes last because it may run onEnabled, which must see finished data and references.
    // Each behaviour it enables also queues for initialize again, since initialized_ was reset.
    scene_.lifeCycle_.refreshActive(root, true);
    return scene_.handle(root);
}

void CopyPool::restoreRecords(std::uint32_t source, std::uint32_t copy) {
    TemplateCopier::copyRecordData(records_[source], records_[copy]);
    reuseRemap_.add(scene_.handle(source), scene_.handle(copy));
    for (std::size_t i = 0; i < records_[source].children.size(); ++i)
        restoreRecords(records_[source].children[i], records_[copy].children[i]);
}

void CopyPool::restoreBehaviours(std::uint32_t source, std::uint32_t copy, bool remap) {
    // First every behaviour takes its data, then references are pointed
    // into the copy, as for a fresh copy.
    for (std::size_t i = 0; i < records_[copy].behaviours.size(); ++i) {
        Behaviour* b = records_[copy].behaviours[i];
        if (remap) {
            b->remapReferences(reuseRemap_);
            continue;
        }
        // Matching by index and the unchecked cast inside restartFrom both rely on sameShape
        // having passed for this pair.
        b->restartFrom(*records_[source].behaviours[i]);
        // The behaviour counts as born at once because its data is in place; refreshActive skips
        // behaviours that are not born.
        b->born_ = true;
        b->enabled_ = false;
        b->initialized_ = false;
        b->dead_ = false;
        // A new sequence number makes initialize run in the order of reuse, not in the order the
        // copy was first made.
        b->sequence_ = scene_.lifeCycle_.takeSequence();
    }
    for (std::size_t i = 0; i < records_[source].children.size(); ++i)
        restoreBehaviours(records_[source].children[i], records_[copy].children[i], remap);
}

bool CopyPool::sameShape(std::uint32_t source, std::uint32_t copy) const {
    const Record& from = records_[source];
    const Record& to = records_[copy];
    if (from.children.size() != to.children.size() || from.behaviours.size() != to.behaviours.size()) return false;
    for (std::size_t i = 0; i < from.behaviours.size(); ++i) {
        const Behaviour* a = from.behaviours[i];
        const Behaviour* b = to.behaviours[i];
        // Exact types are compared, so a derived behaviour does not match its base. One behaviour
        // that is not restartable rules out the whole tree.
        if (typeid(*a) != typeid(*b) || !b->restartable()) return false;
    }
    for (std::size_t i = 0; i < from.children.size(); ++i)
        if (!sameShape(from.children[i], to.children[i])) return false;
    return true;
}

bool CopyPool::isKept(SceneObject object) const { return object && records_[object.index()].kept; }

void CopyPool::recycle(SceneObject object) {
    if (!object || records_[object.index()].pendingDestroy) return;
    pendingRecycle_.push_back(object);
}

bool CopyPool::park(std::uint32_t index) {
    const Record& r = records_[index];
    // Only the top object of a copy has an origin, so a child or an ordinary object is refused
    // here, as is a copy whose template is gone.
    if (r.kept || r.origin == kNone || !records_.isAlive(r.origin, r.originGeneration) || !sameShape(r.origin, index))
        return false;
    const std::uint32_t source = r.origin;
    const std::uint32_t sourceGeneration = r.originGeneration;
    if (keptCount(source, sourceGeneration) >= kKeptPerSource) return false;
    // Switched off where it is, so that onDisabled sees it as it was.
    const std::uint32_t generation = r.generation;
    scene_.setActive(scene_.handle(index), false);
    // onDisabled may have destroyed the copy or changed its tree, so the earlier checks are
    // repeated. The record is also looked up afresh, as the table may have moved.
    if (!records_.isAlive(index, generation) || records_[index].pendingDestroy || !sameShape(source, index))
        return false;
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

std::size_t CopyPool::subtreeSize(std::uint32_t index) const {
    std::size_t n = 1;
    for (std::uint32_t child : records_[index].children) n += subtreeSize(child);
    return n;
}

// Raising the generation makes handles held from the copy's previous use stale, so old owners
// cannot act on it. Its behaviours must get the new handle in the same step or they would lose
// their own object.
void CopyPool::renewHandles(std::uint32_t index) {
    records_.structureChanged();
    Record& r = records_[index];
    ++r.generation;
    for (Behaviour* b : r.behaviours) b->object_ = scene_.handle(index);
    for (std::size_t i = 0; i < records_[index].children.size(); ++i) renewHandles(records_[index].children[i]);
}

void CopyPool::parkRecycled() {
    // Index loop: onDisabled may recycle more.
    for (std::size_t i = 0; i < pendingRecycle_.size(); ++i) {
        // Taken by value, since the queue may grow and move during park. An object queued twice is
        // handled once: parking makes the second handle stale, and destroying sets pendingDestroy.
        const SceneObject object = pendingRecycle_[i];
        if (!object || records_[object.index()].pendingDestroy) continue;
        if (!park(object.index())) scene_.destroy(object);
    }
    pendingRecycle_.clear();
}

void CopyPool::forget(std::uint32_t root) {
    std::erase_if(kept_, [root](const KeptCopy& k) { return k.root == root; });
}

}  // namespace engine
