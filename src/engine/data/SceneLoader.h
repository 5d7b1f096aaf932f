// Scene and prefab files (JSON) become objects and behaviours. Errors name the
// file, the JSON path and what was expected; nothing half-loaded is kept.
#pragma once

#include "engine/scene/TypeRegistry.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine::data {

// The folder that holds scenes/, prefabs/ and the other content.
const std::filesystem::path& assetRoot();
void setAssetRoot(std::filesystem::path root);
// Where `file`, with every link followed, really lies when that is outside
// the asset folder; nothing when it lies inside.
std::optional<std::filesystem::path> outsideAssetRoot(const std::filesystem::path& file);

// Loads a scene file into an empty scene and enables its behaviours (their
// initialize runs with the first frame). Throws DataError; on error the scene
// is left empty.
void loadScene(Scene& scene, const std::filesystem::path& file);
// Same, from JSON text already in memory; `fileName` is used in errors.
void loadSceneFromText(Scene& scene, const std::string& text, const std::string& fileName);

// The template for prefabs/NAME.json, loaded once per scene and kept as a
// template object (never active, never found by name). Throws DataError.
SceneObject prefab(Scene& scene, const std::string& name);

// Scene-level sections besides "layers" and "objects" (lighting, fog, ...)
// are read by handlers that engine modules register by key.
using SectionHandler = std::function<void(Scene&, const nlohmann::json&, FieldReader&)>;
void registerSection(const std::string& key, SectionHandler handler);

}  // namespace engine::data
