// Copies of a scene's templates: a subtree cloned behaviour by behaviour,
// with every reference inside the copy pointed into the copy.
#pragma once

#include "engine/scene/ObjectStorage.h"

#include <utility>
#include <vector>

namespace engine {

class ObjectRemap;
class Scene;
class SceneObject;

class TemplateCopier {
public:
    explicit TemplateCopier(Scene& scene);
    TemplateCopier(const TemplateCopier&) = delete;
    TemplateCopier& operator=(const TemplateCopier&) = delete;

    // A new top-level copy of `source`, named after it with "(Clone)".
    SceneObject freshCopy(SceneObject source);
    // What a copy takes from its template object: everything but its place
    // in the tree and its behaviours.
    static void copyRecordData(const ObjectRecord& from, ObjectRecord& to);

private:
    using Record = ObjectRecord;
    static constexpr std::uint32_t kNone = kNoObject;

    void copySubtree(std::uint32_t source, std::uint32_t parent, ObjectRemap& remap,
                     std::vector<std::pair<Behaviour*, Behaviour*>>& copies);

    Scene& scene_;
    ObjectStorage& records_;
};

}  // namespace engine
