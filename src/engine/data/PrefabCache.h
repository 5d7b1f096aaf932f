// The prefab templates a scene has loaded, by prefab name. It lives on the
// scene, so each scene loads a prefab once and a new scene starts afresh.
#pragma once

#include "engine/scene/Scene.h"

#include <string>
#include <unordered_map>

namespace engine::data {

class PrefabCache : public SceneExtension {
public:
    explicit PrefabCache(Scene&) {}

    // An empty handle when the prefab was never loaded or its template is gone.
    SceneObject find(const std::string& name) const {
        const auto it = templates_.find(name);
        return it == templates_.end() || !it->second ? SceneObject{} : it->second;
    }
    void store(const std::string& name, SceneObject templateRoot) { templates_[name] = templateRoot; }
    void forget(const std::string& name) { templates_.erase(name); }

private:
    std::unordered_map<std::string, SceneObject> templates_;
};

}  // namespace engine::data
