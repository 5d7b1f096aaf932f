// Feeds arbitrary bytes to the loader as prefab files in a scratch asset
// folder beside copies of the real ones. The input holds one prefab, or two
// split by a line "#--" (the first may name the second as "fuzz/B"). The
// prefab is loaded as a template, copied, instantiated from a scene and
// referred to from a field; every fault must be a DataError that takes back
// all the load made.
#include "FuzzSupport.h"

#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path& fuzzFolder() {
    static fs::path folder;
    return folder;
}

void checkFailure(engine::Scene& scene, const engine::DataError& e) {
    fuzz::require(!e.file().empty(), std::string("an error without a file: ") + e.what());
    scene.destroyPending();
    fuzz::require(scene.objectCount() == 0, std::string("a failed load left objects behind: ") + e.what());
}

void loadAsTemplate() {
    engine::Scene scene;
    engine::SceneObject root;
    try {
        root = engine::data::prefab(scene, "fuzz/A");
    } catch (const engine::DataError& e) {
        checkFailure(scene, e);
        return;
    }
    fuzz::require(static_cast<bool>(root), "a prefab loaded without a template");
    fuzz::require(engine::data::prefab(scene, "fuzz/A") == root, "a second request built the template again");
    const engine::SceneObject copy = scene.instantiate(root);
    fuzz::require(copy.name() == root.name() + "(Clone)",
                  "copy of \"" + root.name() + "\" named \"" + copy.name() + "\"");
    scene.destroy(copy);
    scene.destroyPending();
    fuzz::require(!copy, "a destroyed copy still answers");
}

void loadFromScene() {
    engine::Scene scene;
    try {
        engine::data::loadSceneFromText(scene, R"({"objects": [
            {"prefab": "fuzz/A", "name": "Instance", "position": [1, 2, 3]},
            {"name": "Holder", "behaviours": [{"type": "FuzzProbe", "target": {"prefab": "fuzz/A"},
                                               "targets": ["/Instance", {"prefab": "fuzz/A"}]}]}
        ]})",
                                        "fuzz-prefab-scene.json");
    } catch (const engine::DataError& e) {
        checkFailure(scene, e);
        return;
    }
    fuzz::require(static_cast<bool>(scene.find("Holder")), "the holder of the prefab reference is missing");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refused inputs warn by the thousand; the targets count them instead.
    engine::log::setEcho(engine::log::Echo::Nothing);
    fuzz::registerTypes();
    const fs::path root = fuzz::scratchFolder("prefab");
    fuzz::copyRealAssets(root);
    fuzzFolder() = root / "prefabs" / "fuzz";
    fs::create_directories(fuzzFolder());
    engine::data::setAssetRoot(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = fuzz::text(data, size);
    static const std::string split = "\n#--\n";
    const std::size_t at = input.find(split);
    fuzz::writeFile(fuzzFolder() / "A.json", input.substr(0, at));
    std::error_code ec;
    if (at == std::string::npos) fs::remove(fuzzFolder() / "B.json", ec);
    else fuzz::writeFile(fuzzFolder() / "B.json", input.substr(at + split.size()));

    loadAsTemplate();
    loadFromScene();
    return 0;
}
