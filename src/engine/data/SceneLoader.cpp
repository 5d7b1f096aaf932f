#include "engine/data/SceneLoader.h"

#include "engine/data/LoadSession.h"
#include "engine/data/PrefabCache.h"

#include "engine/core/FileText.h"

#include <algorithm>
#include <map>

namespace engine::data {

namespace {

std::map<std::string, SectionHandler>& sections() {
    static std::map<std::string, SectionHandler> handlers;
    return handlers;
}

}  // namespace

std::filesystem::path prefabFile(const std::string& name) { return assetRoot() / "prefabs" / (name + ".json"); }

void registerSection(const std::string& key, SectionHandler handler) {
    // "layers" and "objects" are the loader's own; a handler cannot take them over.
    if (key == "layers" || key == "objects" || !handler) return;
    sections()[key] = std::move(handler);
}

const SectionHandler* findSection(const std::string& key) {
    const auto it = sections().find(key);
    return it == sections().end() ? nullptr : &it->second;
}

std::vector<std::string> sectionKeys() {
    std::vector<std::string> keys;
    for (const auto& [key, handler] : sections()) keys.push_back(key);
    return keys;
}

void loadScene(Scene& scene, const std::filesystem::path& file) {
    const FileText read = readFileText(file, kMaxDataFileBytes);
    if (!read.ok()) throw DataError(file.string(), "", "a readable scene file (" + read.problem + ")");
    loadSceneFromText(scene, read.text, file.string());
}

void loadSceneFromText(Scene& scene, const std::string& text, const std::string& fileName) {
    LoadSession session(scene);
    session.guarded([&] { session.loadScene(text, fileName); }, true);
    scene.enablePending();
}

SceneObject prefab(Scene& scene, const std::string& name) {
    if (const SceneObject cached = scene.extension<PrefabCache>().find(name)) return cached;
    LoadSession session(scene);
    SceneObject root;
    // Called while the game runs, so a failed template is only queued for
    // removal: flushing here would cut short the frame's own destruction.
    session.guarded([&] { root = session.loadPrefab(name); }, false);
    return root;
}

}  // namespace engine::data
