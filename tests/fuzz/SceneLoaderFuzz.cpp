// Feeds arbitrary bytes to the scene loader as a scene file's text. A fault
// must come back as a DataError that names the file and leaves the scene
// empty; a scene that loads must copy and destroy cleanly, and one made of
// the engine's own behaviours must also play a few frames.
#include "FuzzSupport.h"

#include "engine/app/Frame.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refused inputs warn by the thousand; the targets count them instead.
    engine::log::setEcho(engine::log::Echo::Nothing);
    fuzz::registerTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = fuzz::text(data, size);
    engine::Scene scene;
    try {
        engine::data::loadSceneFromText(scene, text, "fuzz-scene.json");
    } catch (const engine::DataError& e) {
        fuzz::require(!e.file().empty(), std::string("an error without a file: ") + e.what());
        fuzz::require(scene.objectCount() == 0, std::string("a failed load left objects behind: ") + e.what());
        return 0;
    }

    if (fuzz::holdsOnlyEngineBehaviours(scene))
        for (int frame = 0; frame < 4; ++frame) engine::app::runFrame(scene, 1.0f / 60.0f);

    // Copies exercise the reference remapping of every field that loaded.
    const auto roots = scene.rootObjects();
    for (const engine::SceneObject root : roots) {
        const engine::SceneObject copy = scene.instantiate(root);
        fuzz::require(static_cast<bool>(copy), "no copy of \"" + root.name() + "\"");
        fuzz::require(copy.name() == root.name() + "(Clone)",
                      "copy of \"" + root.name() + "\" named \"" + copy.name() + "\"");
    }
    for (const engine::SceneObject root : scene.rootObjects()) scene.destroy(root);
    scene.destroyPending();
    fuzz::require(scene.objectCount() == 0, "objects outlived their destruction");
    return 0;
}
