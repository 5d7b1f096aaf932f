#include "engine/data/SceneLoader.h"

#include "engine/data/LoadSession.h"
#include "engine/data/PrefabCache.h"

#include "engine/core/FileText.h"

#include <algorithm>
#include <map>

namespace engine::data {

namespace {

std::filesystem::path& rootSetting() {
    static std::filesystem::path root = SWIPERUN_ASSET_DIR;
    return root;
}

std::map<std::string, SectionHandler>& sections() {
    static std::map<std::string, SectionHandler> handlers;
    return handlers;
}

}  // namespace

const std::filesystem::path& assetRoot() { return rootSetting(); }
void setAssetRoot(std::filesystem::path root) { rootSetting() = std::move(root); }

std::optional<std::filesystem::path> outsideAssetRoot(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(assetRoot(), ec);
    if (ec) return std::nullopt;  // no asset folder: reading the file fails anyway
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
    if (ec) return std::nullopt;
    const std::filesystem::path inside = real.lexically_relative(root);
    if (!inside.empty() && *inside.begin() != "..") return std::nullopt;
    return real;
}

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
