// The cost of drawing the real main scene at the phone's 540 x 960 in the
// off-screen renderer, during an endless run played by the pilot: the game
// moves on a frame between two pictures (outside the timing), so every
// picture shows a new moment of the run. The CPU column is the game
// thread's; the process variant adds the software rasteriser's own threads,
// which do what a phone's GPU would.
#include "GameRegistration.h"
#include "Product.h"
#include "engine/app/Frame.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/OffscreenRenderer.h"
#include "game/Autopilot.h"
#include "game/GameController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void BM_DrawMainSceneInRun(benchmark::State& state) {
    std::string whyNot;
    std::unique_ptr<render::OffscreenRenderer> pictures = render::OffscreenRenderer::create(
        swipeRunner().screen.width, swipeRunner().screen.height, whyNot);
    if (!pictures) {
        state.SkipWithError(("no off-screen GL: " + whyNot).c_str());
        return;
    }
    registerAllTypes();
    // In memory only, every mode open.
    SettingsStore::instance().close();
    settings::setInt("DataVersion", 1);
    settings::setInt("Unlock", 4);
    seedRandom(3);
    Scene scene;
    data::loadScene(scene, data::assetRoot() / "scenes" / "main.json");
    AutoplayOptions options;
    options.enabled = true;
    options.mode = GameMode::INFINITE;
    Autopilot pilot(options);
    app::FrameHooks hooks;
    hooks.input = [&] { pilot.input(scene); };
    auto running = [] {
        const GameController* gc = GameController::GetInstance();
        return gc && gc->scene == GameScene::GAME;
    };
    for (int i = 0; i < 3000 && !running(); ++i) app::runFrame(scene, kDt, hooks);
    for (int i = 0; i < 120; ++i) app::runFrame(scene, kDt, hooks);
    pictures->drawFrame(scene);  // glyphs and meshes are made once

    for (auto _ : state) {
        state.PauseTiming();
        app::runFrame(scene, kDt, hooks);
        state.ResumeTiming();
        pictures->drawFrame(scene);
    }
    state.counters["draws"] = pictures->renderer().sceneRenderer().lastFrame().drawn;
    state.counters["quads"] = pictures->renderer().interfaceRenderer().lastQuadCount();
    state.counters["running"] = running();
}
BENCHMARK(BM_DrawMainSceneInRun)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMainSceneInRun)->Name("BM_DrawMainSceneInRun/process_cpu")->MeasureProcessCPUTime()
    ->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
