// The whole game headless: frames of an endless run played by the pilot, with
// game, physics and three pieces alive, split into ordinary frames and the
// frames in which a piece is handed over; loading the main scene; endless
// autoplay frames per second, a ten-minute run's frame-by-frame costs, and
// ten minutes of a whole game played again in frames per CPU second, and
// what recording those ten minutes costs and takes.
#include "GameRegistration.h"
#include "Product.h"
#include "autoplay/Autopilot.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/app/Frame.h"
#include "engine/app/Replay.h"
#include "engine/app/ScriptPlayer.h"
#include "engine/app/TraceWriter.h"
#include "engine/core/InputRecorder.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "game/GameController.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
    for (int i = 0;
         i < 3000 && (!GameController::GetInstance() || GameController::GetInstance()->scene != GameScene::GAME); ++i)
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
    state.counters["run_frame_us"] = runFrames ? 1e6 * runSeconds / static_cast<double>(runFrames) : 0.0;
    state.counters["handover_frame_us"] = handovers ? 1e6 * handoverSeconds / static_cast<double>(handovers) : 0.0;
    state.counters["allocs_per_run_frame"] = runFrames ? double(runAllocations) / static_cast<double>(runFrames) : 0.0;
    state.counters["allocs_per_handover"] =
        handovers ? double(handoverAllocations) / static_cast<double>(handovers) : 0.0;
    state.counters["frames_not_running"] = double(notRunning);
    state.counters["handovers"] = double(handovers);
}
BENCHMARK(BM_EndlessRunFrame)->Iterations(36000)->Unit(benchmark::kMicrosecond);

// The pilot at the controls of an endless run, brought up to the run and a
// little way into it; the hooks are made once, as the program makes them.
struct EndlessAutoplay {
    Scene scene;
    std::unique_ptr<Autopilot> pilot;
    app::FrameHooks hooks;
    GameController* gc = nullptr;
    long pilotAllocations = 0;  // the pilot's own, kept apart from the game's

    // From the title on, or (intoRun) brought up to the run and a little way into it.
    explicit EndlessAutoplay(float mistakes, bool intoRun = true, unsigned seed = 11) {
        registerAllTypes();
        prepareStore();
        seedRandom(seed);
        data::loadScene(scene, mainScene());
        AutoplayOptions options;
        options.enabled = true;
        options.mode = GameMode::INFINITE;
        options.mistakes = mistakes;
        pilot = std::make_unique<Autopilot>(options);
        hooks.input = [this] {
            const long before = benchAllocationCount();
            pilot->input(scene);
            pilotAllocations += benchAllocationCount() - before;
        };
        if (!intoRun) return;
        for (int i = 0; i < 3000 && !running(); ++i) app::runFrame(scene, kDt, hooks);
        for (int i = 0; i < 120; ++i) app::runFrame(scene, kDt, hooks);
    }
    bool running() {
        gc = GameController::GetInstance();
        return gc && gc->scene == GameScene::GAME;
    }
    // Runs a frame and returns the game's allocations in it.
    long frame() {
        const long before = benchAllocationCount() - pilotAllocations;
        app::runFrame(scene, kDt, hooks);
        return benchAllocationCount() - pilotAllocations - before;
    }
};

// Headless frames per second of endless autoplay: the pilot, the game, the
// physics and the pieces, every frame as the program runs it (items per second).
void BM_EndlessAutoplayFrames(benchmark::State& state) {
    EndlessAutoplay play(0.0f);
    long notRunning = 0;
    for (auto _ : state) {
        play.frame();
        notRunning += !play.running();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_not_running"] = double(notRunning);
}
BENCHMARK(BM_EndlessAutoplayFrames)->Iterations(36000)->Unit(benchmark::kMicrosecond);

// Ten minutes of an endless run, frame by frame. With SWIPERUN_FRAME_LOG set,
// each frame's cost goes to that file: frame, microseconds, 1 when a piece was
// handed over in it, and the game's heap allocations in it.
void BM_TenMinuteRunTimeline(benchmark::State& state) {
    constexpr long kFrames = 36000;
    EndlessAutoplay play(0.0f);
    std::vector<float> micros(kFrames);
    std::vector<char> handover(kFrames);
    std::vector<int> allocations(kFrames);
    double worst = 0.0, total = 0.0;
    long allocatingRunFrames = 0;
    for (auto _ : state) {
        for (long f = 0; f < kFrames; ++f) {
            const SceneObject before = play.gc->currentParts;
            const auto start = std::chrono::steady_clock::now();
            const long allocated = play.frame();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            micros[static_cast<std::size_t>(f)] = static_cast<float>(us);
            handover[static_cast<std::size_t>(f)] = play.gc->currentParts != before;
            allocations[static_cast<std::size_t>(f)] = static_cast<int>(allocated);
            if (allocated > 0 && play.gc->currentParts == before) ++allocatingRunFrames;
            worst = std::max(worst, us);
            total += us;
        }
    }
    std::vector<float> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    state.counters["mean_us"] = total / double(kFrames);
    state.counters["p50_us"] = sorted[kFrames / 2];
    state.counters["p99_us"] = sorted[kFrames * 99 / 100];
    state.counters["max_us"] = worst;
    state.counters["allocating_run_frames"] = double(allocatingRunFrames);
    if (const char* path = std::getenv("SWIPERUN_FRAME_LOG"); path && *path) {
        std::ofstream out(path);
        out << "# frame\tmicroseconds\thandover\tallocations\n";
        for (long f = 0; f < kFrames; ++f)
            out << f << '\t' << micros[static_cast<std::size_t>(f)] << '\t'
                << int(handover[static_cast<std::size_t>(f)]) << '\t' << allocations[static_cast<std::size_t>(f)]
                << '\n';
        if (!out) state.SkipWithError((std::string("cannot write ") + path).c_str());
    }
}
BENCHMARK(BM_TenMinuteRunTimeline)->Iterations(1)->Unit(benchmark::kMillisecond);

// Recording a run: ten minutes of endless autoplay recorded as the program
// records it, the size of the replay it makes, and what writing its input
// down costs a frame (the same input recorded again, without the game).
void BM_TenMinuteReplayRecording(benchmark::State& state) {
    constexpr long kFrames = 36000;
    std::string recorded;
    {
        EndlessAutoplay play(0.0f, false, 3);
        InputRecorder recorder;
        setActiveInputRecorder(&recorder);
        for (long f = 0; f < kFrames; ++f) {
            recorder.setFrame(f);
            recorder.frameTime(kDt);
            app::runFrame(play.scene, kDt, play.hooks);
        }
        setActiveInputRecorder(nullptr);
        app::ReplayHeader header;
        header.version = "swiperun 1.0.0";
        header.save = SettingsStore::instance().values();
        recorded = app::replayHeaderText(header) + recorder.text();
    }
    const app::Script script = app::parseScript(recorded, "recorded");
    double seconds = 0.0;
    for (auto _ : state) {
        InputRecorder again;
        const auto start = std::chrono::steady_clock::now();
        std::size_t next = 0;
        for (long f = 0; f < kFrames; ++f) {
            again.setFrame(f);
            again.frameTime(kDt);
            for (; next < script.commands.size() && script.commands[next].frame <= f; ++next) {
                const app::ScriptCommand& c = script.commands[next];
                switch (c.kind) {
                case app::CommandKind::Pointer: again.pointer("move", c.pointerId, c.position); break;
                case app::CommandKind::Tilt: again.tilt(c.tilt); break;
                case app::CommandKind::Click: again.click(c.name); break;
                default: break;
                }
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(again.text().size());
    }
    state.counters["record_ns_per_frame"] = 1e9 * seconds / double(state.iterations() * kFrames);
    state.counters["replay_kB"] = double(recorded.size()) / 1000.0;
    state.counters["input_lines"] = double(script.commands.size());
}
BENCHMARK(BM_TenMinuteReplayRecording)->Iterations(20)->Unit(benchmark::kMillisecond);

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Frames per CPU second of the process (CPU time, because the wall clock of a
// shared machine says more about the others' load), the median of a few
// plays of `frames` frames; what a play makes before its first frame is not
// counted.
template <class Play>
void framesPerCpuSecond(benchmark::State& state, long frames, Play&& play) {
    constexpr int kPlays = 5;
    std::vector<double> seconds;
    for (auto _ : state)
        for (int p = 0; p < kPlays; ++p) seconds.push_back(play());
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    state.counters["frames_per_cpu_second"] = double(frames) / median;
    state.counters["cpu_seconds_median"] = median;
    state.counters["cpu_seconds_best"] = seconds.front();
}

constexpr long kTenMinutes = 36000;
constexpr unsigned kReplaySeed = 3;

// Ten minutes of endless autoplay from the title on (the title and the
// opening flight are frames too, some 300 of them; the rest is the run), the
// pilot at the controls, without a trace.
void BM_TenMinuteAutoplayCpu(benchmark::State& state) {
    long notRunning = 0;
    framesPerCpuSecond(state, kTenMinutes, [&] {
        EndlessAutoplay play(0.0f, false, kReplaySeed);
        notRunning = 0;
        const double start = processCpuSeconds();
        for (long f = 0; f < kTenMinutes; ++f) {
            app::runFrame(play.scene, kDt, play.hooks);
            notRunning += !play.running();
        }
        return processCpuSeconds() - start;
    });
    state.counters["frames_not_running"] = double(notRunning);
}
BENCHMARK(BM_TenMinuteAutoplayCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// The trace line of the frame `run` runs, with the trace switched on for that frame only.
template <class Run>
std::string tracedFrame(long frame, const Scene& scene, Run&& run) {
    std::ostringstream line;
    app::TraceWriter trace(line);
    run();
    trace.writeFrame(frame, scene);
    trace.flush();
    return line.str();
}

// A replay played as --replay plays it: from its seed, on its save, with its
// input alone.
struct ReplayPlayback {
    Scene scene;
    std::optional<app::ScriptPlayer> player;
    app::FrameHooks hooks;
    long frame = 0;

    explicit ReplayPlayback(const app::Replay& replay) {
        seedRandom(replay.header.seed);
        time::reset();
        SettingsStore::instance().openInMemory(replay.header.save);
        data::loadScene(scene, mainScene());
        // As a headless run without pictures plays it.
        scene.extension<AnimationSystem>().setPosesShown(false);
        seedRandom(replay.header.seed);
        skipRandom(replay.header.drawn);
        const app::ScreenSize screen = swipeRunner().screen;
        player.emplace(replay.script, Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
        hooks.input = [this] { player->feedInput(frame, time::realNow(), scene); };
        hooks.deliver = [this] { player->deliver(frame, scene); };
    }
    ReplayPlayback(const ReplayPlayback&) = delete;
    ReplayPlayback& operator=(const ReplayPlayback&) = delete;
    // Out of line, so that a profiler can count from here (valgrind's --toggle-collect).
    [[gnu::noinline]] void step() {
        app::runFrame(scene, player->frameSeconds(frame, kDt), hooks);
        ++frame;
    }
};

// Checking a replay means playing the whole game again, headless and without a
// trace, as fast as it goes: the ten minutes above recorded as the program
// records them, then played from the replay's input alone, as --replay plays
// it (the pilot is not there). Each play must end in the recorded run's last
// trace line, or the figure would be of another run.
void BM_TenMinuteReplayCpu(benchmark::State& state) {
    std::string recorded, lastLine;
    {
        time::reset();
        EndlessAutoplay play(0.0f, false, kReplaySeed);
        app::ReplayHeader header;
        header.version = "swiperun 1.0.0";
        header.seed = kReplaySeed;
        header.drawn = randomDrawn();
        header.save = SettingsStore::instance().values();
        InputRecorder recorder;
        setActiveInputRecorder(&recorder);
        for (long f = 0; f < kTenMinutes; ++f) {
            recorder.setFrame(f);
            recorder.frameTime(kDt);
            if (f + 1 < kTenMinutes) app::runFrame(play.scene, kDt, play.hooks);
            else lastLine = tracedFrame(f, play.scene, [&] { app::runFrame(play.scene, kDt, play.hooks); });
        }
        setActiveInputRecorder(nullptr);
        recorded = app::replayHeaderText(header) + recorder.text();
    }
    const app::Replay replay = app::parseReplay(recorded, "recorded");
    bool same = true;
    framesPerCpuSecond(state, kTenMinutes, [&] {
        ReplayPlayback play(replay);
        const double start = processCpuSeconds();
        while (play.frame + 1 < kTenMinutes) play.step();
        const double seconds = processCpuSeconds() - start;
        same = same && tracedFrame(play.frame, play.scene, [&] { play.step(); }) == lastLine;
        return seconds;
    });
    if (!same) state.SkipWithError("the replay did not end as the recorded run did");
    state.counters["replay_kB"] = double(recorded.size()) / 1000.0;
}
BENCHMARK(BM_TenMinuteReplayCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
