// The whole game headless: frames of an endless run played by the pilot, with
// game, physics and three pieces alive, split into ordinary frames and the
// frames in which a piece is handed over; and loading the main scene.
#include "GameRegistration.h"
#include "engine/app/Frame.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/data/SceneLoader.h"
#include "game/Autopilot.h"
#include "game/GameController.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::string mainScene() { return (data::assetRoot() / "scenes" / "main.json").string(); }

void prepareStore() {
    // In memory only: the benchmark must not touch anyone's records.
    SettingsStore::instance().close();
    settings::setInt("DataVersion", 1);
    settings::setInt("Unlock", 4);
}

void BM_LoadMainScene(benchmark::State& state) {
    registerAllTypes();
    for (auto _ : state) {
        Scene scene;
        data::loadScene(scene, mainScene());
        benchmark::DoNotOptimize(scene.objectCount());
    }
}
BENCHMARK(BM_LoadMainScene)->Unit(benchmark::kMillisecond);

void BM_EndlessRunFrame(benchmark::State& state) {
    registerAllTypes();
    prepareStore();
    seedRandom(7);
    Scene scene;
    data::loadScene(scene, mainScene());
    AutoplayOptions options;
    options.enabled = true;
    options.mode = GameMode::INFINITE;
    Autopilot pilot(options);
    // The pilot's own allocations are not the game's: they are counted apart.
    long pilotAllocations = 0;
    app::FrameHooks hooks;
    hooks.input = [&] {
        const long before = benchAllocationCount();
        pilot.input(scene);
        pilotAllocations += benchAllocationCount() - before;
    };
    // Up to the run, and a little way into it.
    for (int i = 0; i < 3000 && (!GameController::GetInstance() || GameController::GetInstance()->scene != GameScene::GAME); ++i)
        app::runFrame(scene, kDt, hooks);
    for (int i = 0; i < 120; ++i) app::runFrame(scene, kDt, hooks);

    GameController* gc = GameController::GetInstance();
    double runSeconds = 0.0, handoverSeconds = 0.0;
    long runFrames = 0, handovers = 0, runAllocations = 0, handoverAllocations = 0, notRunning = 0;
    for (auto _ : state) {
        const SceneObject before = gc->currentParts;
        const long allocationsBefore = benchAllocationCount() - pilotAllocations;
        const auto start = std::chrono::steady_clock::now();
        app::runFrame(scene, kDt, hooks);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long allocations = benchAllocationCount() - pilotAllocations - allocationsBefore;
        if (gc->scene != GameScene::GAME) ++notRunning;
        if (gc->currentParts == before) {
            runSeconds += seconds;
            runAllocations += allocations;
            ++runFrames;
        } else {
            handoverSeconds += seconds;
            handoverAllocations += allocations;
            ++handovers;
        }
    }
    state.counters["run_frame_us"] = runFrames ? 1e6 * runSeconds / runFrames : 0.0;
    state.counters["handover_frame_us"] = handovers ? 1e6 * handoverSeconds / handovers : 0.0;
    state.counters["allocs_per_run_frame"] = runFrames ? double(runAllocations) / runFrames : 0.0;
    state.counters["allocs_per_handover"] = handovers ? double(handoverAllocations) / handovers : 0.0;
    state.counters["frames_not_running"] = double(notRunning);
    state.counters["handovers"] = double(handovers);
}
BENCHMARK(BM_EndlessRunFrame)->Iterations(36000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
