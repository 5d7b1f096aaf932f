/*
 * Loads small scenes from JSON text to check that impossible collider and body values are refused,
 * with an error naming the file and the path of the value, and that a refused scene leaves no
 * objects behind.
 */
#include "engine/EngineTypes.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"
#include "support/DataErrorAt.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(ColliderData, ImpossibleShapesAndMassesAreDataErrorsWithTheirPath) {
    // The loader looks behaviours up by their type names, so the physics types are registered
    // before anything is loaded.
    registerPhysicsTypes();
    struct Case {
        const char* behaviour;
        const char* path;
    } cases[] = {
        {R"({"type": "Collider", "size": [1, -2, 1]})", "/objects/0/behaviours/0/size"},
        {R"({"type": "Collider", "shape": "Sphere", "radius": -0.5})", "/objects/0/behaviours/0/radius"},
        {R"({"type": "Collider", "shape": "Capsule", "height": -1})", "/objects/0/behaviours/0/height"},
        {R"({"type": "RigidBody", "mass": 0})", "/objects/0/behaviours/0/mass"},
    };
    for (const Case& c : cases) {
        Scene scene;
        // Wraps the behaviour as the first of the first object, which is why each path starts with
        // /objects/0/behaviours/0.
        const std::string text = std::string(R"({"objects": [{"name": "Box", "behaviours": [)") + c.behaviour + "]}]}";
        EXPECT_TRUE(testsupport::failsWithDataError([&] { data::loadSceneFromText(scene, text, "bad.json"); },
                                                    {.file = "bad.json", .path = c.path}))
            << c.behaviour;
        EXPECT_EQ(scene.objectCount(), 0u) << "nothing half-loaded stays";
    }
    Scene scene;
    // Zero is allowed for a side of a box, though not for a mass; only negative sides are refused.
    data::loadSceneFromText(
        scene, R"({"objects": [{"name": "Flat", "behaviours": [{"type": "Collider", "size": [4, 0, 4]}]}]})",
        "flat.json");
    EXPECT_EQ(scene.objectCount(), 1u) << "a flat box is fine";
}
