// The cost of drawing the real main scene at the phone's 540 x 960 in the
// off-screen renderer, at the title and during an endless run played by the
// pilot: the game moves on a frame between two pictures (outside the
// timing), so every picture shows a new moment. The CPU column is the game
// thread's; the process variants add the software rasteriser's own threads,
// which do what a phone's GPU would.
//
// BM_DrawMainScene compares ways of smoothing edges (the renderer's own
// fins along them, 4x and 2x multisampling, none); BM_FrameSections runs the renderer's
// timing mode and reports, per section of the frame (sky, course, figure,
// pickups, effects, shadows, edge smoothing, interface, panels, full-screen
// layers), milliseconds of every thread's CPU and of wall time, each
// section waited for with glFinish, and its draw calls; and GL timer query
// times where the driver has them.
#include "GameRegistration.h"
#include "Product.h"
#include "autoplay/Autopilot.h"
#include "engine/app/Frame.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/DrawingThread.h"
#include "engine/render/FrameProfiler.h"
#include "engine/render/OffscreenRenderer.h"
#include "game/GameController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

enum Moment { kTitle = 0, kRun = 1 };
enum Smoothing { kPass = 0, kMsaa4 = 4, kMsaa2 = 2, kNone = -1 };

// The main scene at the title (its windows shown, the fade finished) or in
// an endless run played by the pilot.
struct Game {
    Scene scene;
    std::unique_ptr<Autopilot> pilot;
    app::FrameHooks hooks;

    explicit Game(Moment moment) {
        registerAllTypes();
        // In memory only, every mode open.
        SettingsStore::instance().close();
        settings::setInt("DataVersion", 1);
        settings::setInt("Unlock", 4);
        seedRandom(3);
        data::loadScene(scene, data::assetRoot() / "scenes" / "main.json");
        if (moment == kTitle) {
            for (int i = 0; i < 120; ++i) step();
            return;
        }
        AutoplayOptions options;
        options.enabled = true;
        options.mode = GameMode::INFINITE;
        pilot = std::make_unique<Autopilot>(options);
        hooks.input = [this] { pilot->input(scene); };
        for (int i = 0; i < 3000 && !running(); ++i) step();
        for (int i = 0; i < 120; ++i) step();
    }
    void step() { app::runFrame(scene, kDt, hooks); }
    static bool running() {
        const GameController* gc = GameController::GetInstance();
        return gc && gc->scene == GameScene::GAME;
    }
    static bool atTitle() {
        const GameController* gc = GameController::GetInstance();
        return gc && gc->scene == GameScene::TITLE;
    }
};

std::unique_ptr<render::OffscreenRenderer> pictures(benchmark::State& state, int smoothing) {
    std::string whyNot;
    auto r = render::OffscreenRenderer::create(swipeRunner().screen.width, swipeRunner().screen.height, whyNot,
                                               smoothing > 0 ? smoothing : 0);
    if (!r) state.SkipWithError(("no off-screen GL: " + whyNot).c_str());
    else r->renderer().setEdgeSmoothing(smoothing == kPass);
    return r;
}

// What a renderer's object is, by the objects it hangs from.
std::string_view kindOf(SceneObject object) {
    for (SceneObject o = object; o; o = o.parent()) {
        const std::string& name = o.name();
        if (name.rfind("Player", 0) == 0) return "figure";
        if (name.rfind("Coin", 0) == 0 || name.rfind("BigCoin", 0) == 0 || name.rfind("Heart", 0) == 0)
            return "pickups";
        if (name.rfind("Sparkle", 0) == 0 || name.rfind("HitBurst", 0) == 0) return "effects";
    }
    return "course";
}

void BM_DrawMainScene(benchmark::State& state) {
    const auto moment = static_cast<Moment>(state.range(0));
    const int smoothing = static_cast<int>(state.range(1));
    std::unique_ptr<render::OffscreenRenderer> r = pictures(state, smoothing);
    if (!r) return;
    Game game(moment);
    r->drawFrame(game.scene);  // glyphs and meshes are made once
    for (auto _ : state) {
        state.PauseTiming();
        game.step();
        state.ResumeTiming();
        r->drawFrame(game.scene);
    }
    const render::SceneRenderer::Stats& s = r->renderer().sceneRenderer().lastFrame();
    state.counters["drawn"] = s.drawn;
    state.counters["calls"] = s.calls;
    state.counters["indices"] = static_cast<double>(s.indices);
    state.counters["sky cells"] = s.skyCells;
    state.counters["quads"] = r->renderer().interfaceRenderer().lastQuadCount();
    state.counters["shown"] = moment == kRun ? Game::running() : Game::atTitle();
}

// Arguments: moment, smoothing.
void smoothingCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"moment", "smoothing"});
    for (int moment : {kTitle, kRun})
        for (int smoothing : {kPass, kMsaa4, kMsaa2, kNone}) b->Args({moment, smoothing});
    b->Iterations(200)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DrawMainScene)->Apply(smoothingCases);
BENCHMARK(BM_DrawMainScene)->Name("BM_DrawMainScene/process_cpu")->MeasureProcessCPUTime()->Apply(smoothingCases);

// The window's way: each picture prepared on the game's thread and drawn on
// a drawing thread that holds the context, while the game steps its next
// frame and prepares its next picture. The plain figures are the game
// thread's CPU (preparing, handing over); process_cpu adds every thread's.
void BM_DrawMainSceneOnDrawingThread(benchmark::State& state) {
    const auto moment = static_cast<Moment>(state.range(0));
    std::unique_ptr<render::OffscreenRenderer> r = pictures(state, kPass);
    if (!r) return;
    Game game(moment);
    r->drawFrame(game.scene);  // also leaves the picture's framebuffer bound
    const render::OffscreenContext& context = r->context();
    render::DrawingThread drawing([&context](bool current) { return context.setCurrent(current); });
    if (!drawing.threaded()) {
        state.SkipWithError("the off-screen context would not move to a drawing thread");
        return;
    }
    render::Renderer& renderer = r->renderer();
    const int width = r->width(), height = r->height();
    for (auto _ : state) {
        state.PauseTiming();
        game.step();
        state.ResumeTiming();
        renderer.prepare(game.scene, width, height);  // while the last picture is drawn
        drawing.wait();
        renderer.handOver();
        drawing.post([&renderer, width, height] {
            renderer.draw(width, height);
            glFlush();  // as a window's swap hands the picture on
        });
    }
    drawing.wait();
    state.counters["shown"] = moment == kRun ? Game::running() : Game::atTitle();
}
void drawingThreadCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"moment"});
    for (int moment : {kTitle, kRun}) b->Args({moment});
    b->Iterations(200)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DrawMainSceneOnDrawingThread)->Apply(drawingThreadCases);
BENCHMARK(BM_DrawMainSceneOnDrawingThread)
    ->Name("BM_DrawMainSceneOnDrawingThread/process_cpu")
    ->MeasureProcessCPUTime()
    ->Apply(drawingThreadCases);

void BM_FrameSections(benchmark::State& state) {
    const auto moment = static_cast<Moment>(state.range(0));
    const auto clock = static_cast<render::FrameProfiler::Clock>(state.range(1));
    std::unique_ptr<render::OffscreenRenderer> r = pictures(state, static_cast<int>(state.range(2)));
    if (!r) return;
    Game game(moment);
    r->drawFrame(game.scene);
    render::FrameProfiler profiler(clock);
    if (profiler.clock() != clock) {
        state.SkipWithError("the driver has no GL timer queries");
        return;
    }
    r->renderer().setProfiler(&profiler, kindOf);
    for (auto _ : state) {
        state.PauseTiming();
        game.step();
        state.ResumeTiming();
        r->drawFrame(game.scene);
    }
    const double frames = std::max(profiler.frames(), 1);
    for (const render::FrameProfiler::Section& s : profiler.sections()) {
        if (clock == render::FrameProfiler::Clock::GpuQueries) {
            state.counters[s.name + " gpu ms"] = s.gpuMs / frames;
            if (s.shadedPixels >= 0.0) {
                state.counters[s.name + " kpx shaded"] = s.shadedPixels / frames * 1e-3;
                state.counters[s.name + " kpx passed"] = s.passedPixels / frames * 1e-3;
            }
        } else {
            state.counters[s.name + " cpu ms"] = s.cpuMs / frames;
            state.counters[s.name + " wall ms"] = s.wallMs / frames;
        }
        state.counters[s.name + " draws"] = static_cast<double>(s.draws) / frames;
    }
    r->renderer().setProfiler(nullptr);
}
// Arguments: moment, clock, smoothing (4x multisampling as the renderer
// smoothed edges before its own pass).
void sectionCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"moment", "clock", "smoothing"});
    for (auto clock : {render::FrameProfiler::Clock::FinishAndCpu, render::FrameProfiler::Clock::GpuQueries})
        for (int moment : {kTitle, kRun})
            for (int smoothing : {kPass, kMsaa4}) b->Args({moment, static_cast<int>(clock), smoothing});
    b->Iterations(200)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FrameSections)->Apply(sectionCases);

}  // namespace

BENCHMARK_MAIN();
