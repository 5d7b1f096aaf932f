// Scene and prefab files (JSON) become objects and behaviours. Errors name the
// file, the JSON path and what was expected; nothing half-loaded is kept.
#pragma once

#include "engine/core/AssetRoot.h"
#include "engine/scene/TypeRegistry.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine::data {

using engine::assetRoot;
using engine::outsideAssetRoot;
using engine::setAssetRoot;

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
