// A box spinning in front of a camera: the smallest program on the engine.
// It turns the box for a second of frames, then draws the scene off-screen
// and, given a file name, writes the picture as a PNG.
//   spinning_box [PICTURE.png]
#include "engine/app/Frame.h"
#include "engine/core/Time.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Render.h"
#include "engine/render/Screenshot.h"

#include <cmath>
#include <cstdio>
#include <string>

using namespace engine;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 60;

// Turns its object about the vertical axis; the frame's scaled time makes
// the speed independent of the frame rate.
struct Spin : BehaviourOf<Spin> {
    float degreesPerSecond = 90.0f;
    float turned = 0.0f;
    void tick() override {
        const float step = degreesPerSecond * time::delta();
        object().rotateLocal({0.0f, step, 0.0f});
        turned += step;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // --- set-up: a camera looking along +z at a box in front of it.
    Scene scene;
    SceneObject eye = scene.createObject("Camera");
    Camera& camera = eye.addBehaviour<Camera>();
    camera.clearColor = {0.1f, 0.1f, 0.2f, 1.0f};

    SceneObject box = scene.createObject("Box");
    box.setLocalPosition({0.0f, 0.0f, 4.0f});
    box.setLocalEulerAngles({20.0f, 0.0f, 0.0f});  // tipped towards the camera, so the top shows
    MeshRenderer& look = box.addBehaviour<MeshRenderer>();
    look.mesh = MeshShape::Box;
    look.material.color = {0.9f, 0.4f, 0.1f, 1.0f};
    const Spin& spin = box.addBehaviour<Spin>();

    // --- update: every frame in the engine's order (starts, physics, ticks, ...).
    for (int frame = 0; frame < kFrames; ++frame) app::runFrame(scene, kFrame);
    const float turned = spin.turned;
    std::printf("after %d frames the box has turned %.1f degrees\n", kFrames, static_cast<double>(turned));
    if (std::abs(turned - 90.0f) > 1.0f) {
        std::fprintf(stderr, "spinning_box: expected a quarter turn after one second\n");
        return 1;
    }

    // --- draw: without a window, into an off-screen picture.
    std::string whyNot;
    auto pictures = render::OffscreenRenderer::create(kWidth, kHeight, whyNot);
    if (!pictures) {
        std::fprintf(stderr, "spinning_box: cannot draw off-screen: %s\n", whyNot.c_str());
        return 77;  // nothing to draw with: the test counts as skipped
    }
    const std::vector<std::uint8_t> rgba = pictures->draw(scene);
    const std::size_t middle = (static_cast<std::size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4;
    std::printf("the middle pixel is (%d, %d, %d)\n", rgba[middle], rgba[middle + 1], rgba[middle + 2]);
    if (rgba[middle] < 2 * rgba[middle + 2]) {
        std::fprintf(stderr, "spinning_box: the box is not in the middle of the picture\n");
        return 1;
    }
    if (argc > 1) {
        std::string error;
        if (!render::writePng(argv[1], rgba, kWidth, kHeight, error)) {
            std::fprintf(stderr, "spinning_box: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s\n", argv[1]);
    }
    return 0;
}
