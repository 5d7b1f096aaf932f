// Shared pieces of the fuzz targets: private scratch folders, whole-file
// writes and reads, and a failure that libFuzzer reports with its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {
class Scene;
}

namespace fuzz {

// A fresh folder under the system's temporary folder, unique to this
// process, removed when the process ends normally.
std::filesystem::path scratchFolder(const std::string& purpose);

void writeFile(const std::filesystem::path& file, std::string_view bytes);
std::string readFile(const std::filesystem::path& file);

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Prints what broke and aborts, so the fuzzer keeps the input that did it.
[[noreturn]] void broken(const std::string& what);
inline void require(bool holds, const std::string& what) {
    if (!holds) broken(what);
}

// Registers the game's types and two probe types that carry every kind of
// field the loader knows ("FuzzProbe", "FuzzMarker"); once per process.
void registerTypes();

// Whether every behaviour in the scene is the engine's own or a probe: such
// a scene may be played whatever its data, while the game's behaviours take
// their scene's references as given.
bool holdsOnlyEngineBehaviours(const engine::Scene& scene);

// Copies the game's content folder to `root`, so fuzzed data can name the
// real prefabs, clips and sounds beside its own files.
void copyRealAssets(const std::filesystem::path& root);

}  // namespace fuzz
