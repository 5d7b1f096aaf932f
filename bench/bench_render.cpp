// The cost of drawing one frame at the phone's 540 x 960: about three course
// pieces worth of boxes (floor tiles, walls, obstacles, pickups), the runner
// with a shadow, and a HUD of a few labels and sprites, drawn off-screen.
// The CPU time is the game thread's; the real time includes waiting for the
// rasteriser to finish the picture.
#include "Product.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/ui/Widgets.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace engine;

namespace {

// The position is relative to `parent`, so a whole piece or figure is placed by moving its root.
void addBox(Scene& scene, SceneObject parent, Vec3 position, Vec3 scale, ColorRGBA color,
            MeshShape shape = MeshShape::Box, TexturePattern pattern = TexturePattern::None) {
    SceneObject box = scene.createObject("Box", parent);
    box.setLocalPosition(position);
    box.setLocalScale(scale);
    MeshRenderer& r = box.addBehaviour<MeshRenderer>();
    r.mesh = shape;
    r.material.color = color;
    r.material.texture = pattern;
}

// Builds 3 x (15 x 3 + 5) = 150 boxes and coins for the course and 5 capsules for the runner, then
// the camera, fog and HUD. The counters of the benchmark below follow from these numbers.
void buildCourse(Scene& scene) {
    const ColorRGBA floor{0.9f, 0.93f, 1.0f, 1.0f};
    const ColorRGBA wall{0.2f, 0.45f, 0.9f, 1.0f};
    for (int piece = 0; piece < 3; ++piece) {
        SceneObject root = scene.createObject("Piece");
        // A piece is 15 rows of 2 m, so a step of 30 m makes the pieces meet end to end.
        root.setLocalPosition({0.0f, 0.0f, 30.0f * static_cast<float>(piece)});
        for (int i = 0; i < 15; ++i) {
            const float z = 2.0f * static_cast<float>(i);
            // Half a metre thick and centred at -0.25, the tile has its top face at y = 0. Its
            // edges at x = -2.5 and 2.5 are where the walls begin.
            addBox(scene, root, {0.0f, -0.25f, z}, {5.0f, 0.5f, 2.0f}, floor, MeshShape::Box, TexturePattern::Checker);
            addBox(scene, root, {-2.75f, 0.5f, z}, {0.5f, 1.0f, 2.0f}, wall);
            addBox(scene, root, {2.75f, 0.5f, z}, {0.5f, 1.0f, 2.0f}, wall);
        }
        // The remainder spreads the coins over three lanes: x = -1, 0, 1, -1, 0 at z = 4, 9, 14,
        // 19, 24.
        for (int i = 0; i < 5; ++i)
            addBox(scene, root, {static_cast<float>(i % 3) - 1.0f, 0.6f, 4.0f + 5.0f * static_cast<float>(i)},
                   Vec3(0.6f), {1.0f, 0.8f, 0.1f, 1.0f}, MeshShape::Coin);
    }
    SceneObject runner = scene.createObject("Runner");
    runner.setLocalPosition({0.0f, 0.0f, 4.0f});
    for (int part = 0; part < 5; ++part)
        addBox(scene, runner, {0.0f, 0.3f + 0.35f * static_cast<float>(part), 0.0f}, Vec3(0.4f),
               {0.9f, 0.3f, 0.3f, 1.0f}, MeshShape::Capsule);

    SceneObject eye = scene.createObject("Camera");
    eye.setLocalPosition({0.0f, 3.5f, 0.0f});
    // Pitched down 25 degrees from 3.5 m up, the middle of the view meets the floor about 7.5 m
    // ahead, a little beyond the runner at z = 4.
    eye.setLocalEulerAngles({25.0f, 0.0f, 0.0f});
    Camera& camera = eye.addBehaviour<Camera>();
    camera.skyGradient = true;
    RenderSettings& settings = scene.extension<RenderSettings>();
    settings.fog = true;
    // The course ends near z = 89 and the camera stands at z = 0, so the fog range covers the
    // second and third pieces.
    settings.fogStart = 30.0f;
    settings.fogEnd = 90.0f;

    SceneObject ui = scene.createObject("UI");
    // These three arrays are read with one index; a new label needs an entry in each and a higher
    // loop bound.
    const char* texts[] = {"988 m", "[ffd700]x[-] 12", "00'01\"11", "start!"};
    const float heights[] = {500.0f, 500.0f, 440.0f, 0.0f};
    const float xs[] = {-120.0f, 80.0f, 60.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        SceneObject label = scene.createObject("Label", ui);
        label.setLocalPosition({xs[i], heights[i], 0.0f});
        TextLabel& text = label.addBehaviour<TextLabel>();
        text.text = texts[i];
        text.fontSize = i == 3 ? 120.0f : 40.0f;
        text.outline = true;
    }
    const SpriteShape shapes[] = {SpriteShape::Heart, SpriteShape::Heart, SpriteShape::Heart, SpriteShape::Pause,
                                  SpriteShape::RoundRect};
    for (int i = 0; i < 5; ++i) {
        SceneObject sprite = scene.createObject("Sprite", ui);
        // Steps of 60 with sprites 50 wide leave gaps of 10: x = -260, -200, -140, -80, -20.
        sprite.setLocalPosition({-260.0f + 60.0f * static_cast<float>(i), 440.0f, 0.0f});
        SpriteWidget& w = sprite.addBehaviour<SpriteWidget>();
        w.shape = shapes[i];
        w.size = {50.0f, 50.0f};
    }
    // This benchmark draws without running frames, so nothing else here would start the new
    // behaviours.
    scene.startPending();
}

void BM_DrawCourseFrame(benchmark::State& state) {
    std::string whyNot;
    // The last argument is the sample count from the registration below: 4, then 0.
    std::unique_ptr<render::OffscreenRenderer> pictures = render::OffscreenRenderer::create(
        swipeRunner().screen.width, swipeRunner().screen.height, whyNot, static_cast<int>(state.range(0)));
    if (!pictures) {
        state.SkipWithError(("no off-screen GL: " + whyNot).c_str());
        return;
    }
    Scene scene;
    buildCourse(scene);
    pictures->drawFrame(scene);  // the glyphs are baked once
    for (auto _ : state) pictures->drawFrame(scene);
    // Read once after the loop, so both counters describe the last frame drawn, not a sum over the
    // iterations.
    state.counters["draws"] = pictures->renderer().sceneRenderer().lastFrame().drawn;
    state.counters["quads"] = pictures->renderer().interfaceRenderer().lastQuadCount();
}
// With and without smoothed (multisampled) edges.
BENCHMARK(BM_DrawCourseFrame)->ArgName("samples")->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
