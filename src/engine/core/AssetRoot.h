// The folder that holds the game's content (scenes/, prefabs/, anim/, audio/).
// It sits below every layer that reads a file by its name there: the loader,
// the animation and the sound definitions.
#pragma once

#include <filesystem>
#include <optional>

namespace engine {

const std::filesystem::path& assetRoot();
void setAssetRoot(std::filesystem::path root);
// Where `file`, with every link followed, really lies when that is outside
// the asset folder; nothing when it lies inside.
std::optional<std::filesystem::path> outsideAssetRoot(const std::filesystem::path& file);

}  // namespace engine
