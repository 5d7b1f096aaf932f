// Kept copies of a scene's templates: short-lived copies (effects) are
// switched off and kept instead of destroyed, and the next copy of their
// template takes one back to the template's data.
#pragma once

#include "engine/scene/ObjectStorage.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

#include <vector>

namespace engine {

class Scene;

class CopyPool {
public:
    static constexpr std::size_t kKeptPerSource = 6;

    struct KeptCopy {
        std::uint32_t source;
        std::uint32_t sourceGeneration;
        std::uint32_t root;
    };

    explicit CopyPool(Scene& scene);
    CopyPool(const CopyPool&) = delete;
    CopyPool& operator=(const CopyPool&) = delete;

    // A kept copy of `source` brought back, or an empty handle.
    SceneObject reuseKept(SceneObject source);
    void stock(SceneObject source, std::size_t count);
    void recycle(SceneObject object);
    bool isKept(SceneObject object) const;
    // Queued recycles, each kept or else destroyed.
    void parkRecycled();
    bool hasRecycles() const { return !pendingRecycle_.empty(); }
    const std::vector<KeptCopy>& copies() const { return kept_; }
    // A kept copy is released.
    void forget(std::uint32_t root);

private:
    using Record = ObjectRecord;
    static constexpr std::uint32_t kNone = kNoObject;

    std::size_t keptCount(std::uint32_t source, std::uint32_t sourceGeneration) const;
    void restoreRecords(std::uint32_t source, std::uint32_t copy);
    void restoreBehaviours(std::uint32_t source, std::uint32_t copy, bool remap);
    bool sameShape(std::uint32_t source, std::uint32_t copy) const;
    bool park(std::uint32_t index);
    void renewHandles(std::uint32_t index);
    std::size_t subtreeSize(std::uint32_t index) const;

    Scene& scene_;
    ObjectStorage& records_;
    std::vector<SceneObject> pendingRecycle_;
    std::vector<KeptCopy> kept_;
    ObjectRemap reuseRemap_;
};

}  // namespace engine
