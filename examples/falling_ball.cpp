// A scene read from JSON: a ball with a rigid body drops onto a floor and
// comes to rest on it. Shows scene data (objects, behaviours and their
// fields by name), physics stepped by the frame, and a behaviour that hears
// the contact. Draws the last frame off-screen; writes it as a PNG when given
// a file name.
//   falling_ball [PICTURE.png]
#include "engine/EngineTypes.h"
#include "engine/app/Frame.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/Physics.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/TypeRegistry.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 180;

// The floor's top face lies at y = 0, the ball (radius 0.5) starts 4 m above it.
constexpr const char* kSceneText = R"({
    "objects": [
        {"name": "Camera", "position": [0, 1.5, -6], "rotation": [10, 0, 0],
         "behaviours": [{"type": "Camera", "clearColor": "#334d80"}]},
        {"name": "Floor", "position": [0, -0.5, 0], "scale": [10, 1, 10],
         "behaviours": [{"type": "Collider", "size": [1, 1, 1]},
                        {"type": "MeshRenderer", "mesh": "box", "material": {"color": "#5fae4e"}}]},
        {"name": "Ball", "position": [0, 4.5, 0],
         "behaviours": [{"type": "Collider", "shape": "Sphere", "radius": 0.5},
                        {"type": "RigidBody", "mass": 2},
                        {"type": "MeshRenderer", "mesh": "sphere", "material": {"color": "#e0401a"},
                         "castShadow": true},
                        {"type": "Landing"}]}
    ]
})";

// Notes the frame of the first contact. Registered by name so that the scene
// data above can attach it like any engine behaviour.
struct Landing : BehaviourOf<Landing> {
    int landedAt = -1;
    void onContactBegin(const ContactReport& contact) override {
        if (landedAt < 0) {
            landedAt = static_cast<int>(time::frameCount());
            std::printf("frame %d: the ball touches %s\n", landedAt, contact.other.name().c_str());
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // --- set-up: the engine's types and our own, then the scene from its text.
    registerEngineTypes();
    TypeRegistry::instance().add<Landing>("Landing");
    Scene scene;
    try {
        data::loadSceneFromText(scene, kSceneText, "falling_ball.json");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "falling_ball: %s\n", e.what());  // names the file, the JSON path and what was expected
        return 1;
    }
    const SceneObject ball = scene.find("Ball");

    // --- update: physics steps within each frame, at 1/60 s.
    for (int frame = 0; frame < kFrames; ++frame) {
        app::runFrame(scene, kFrame);
        if (frame % 30 == 0)
            std::printf("frame %3d: ball at y = %.2f\n", frame, static_cast<double>(ball.position().y));
    }
    const float restingHeight = ball.position().y;
    std::printf("at rest at y = %.2f\n", static_cast<double>(restingHeight));
    if (ball.behaviour<Landing>()->landedAt < 0 || std::abs(restingHeight - 0.5f) > 0.05f) {
        std::fprintf(stderr, "falling_ball: expected the ball to land and rest on the floor\n");
        return 1;
    }

    // --- draw: off-screen, with the ball's shadow on the floor.
    std::string whyNot;
    auto pictures = render::OffscreenRenderer::create(320, 240, whyNot);
    if (!pictures) {
        std::fprintf(stderr, "falling_ball: cannot draw off-screen: %s\n", whyNot.c_str());
        return 77;  // nothing to draw with: the test counts as skipped
    }
    const std::vector<std::uint8_t> rgba = pictures->draw(scene);
    if (argc > 1) {
        std::string error;
        if (!render::writePng(argv[1], rgba, pictures->width(), pictures->height(), error)) {
            std::fprintf(stderr, "falling_ball: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s\n", argv[1]);
    }
    return 0;
}
