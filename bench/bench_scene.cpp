// The engine's own costs: copying a course-piece-sized template, and one frame
// of a large scene whose behaviours do almost nothing.
#include "engine/app/Frame.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

struct Counter : BehaviourOf<Counter> {
    int ticks = 0;
    SceneObject sibling;
    void tick() override { ++ticks; }
};

// Both benchmarks call this, and the library may enter a benchmark function several times while it
// settles the iteration count, so the same type is added repeatedly in one process.
void registerCounter() {
    TypeRegistry::instance()
        .add<Counter>("BenchCounter")
        .field("ticks", &Counter::ticks)
        .field("sibling", &Counter::sibling);
}

// A root with 7 groups of 7 children: 50 objects, each with a behaviour that
// refers to another object of the template.
SceneObject buildTemplate(Scene& scene) {
    SceneObject root = scene.createTemplate("Piece");
    root.addBehaviour<Counter>();
    // Each group is itself plus six leaves, which gives 1 + 7 x (1 + 6) = 50 objects. The root's
    // own `sibling` stays unset.
    for (int g = 0; g < 7; ++g) {
        SceneObject group = scene.createObject("Group", root);
        group.addBehaviour<Counter>().sibling = root;
        for (int c = 0; c < 6; ++c) {
            SceneObject child = scene.createObject("Leaf", group);
            child.setLocalPosition({float(c), 0.0f, float(g)});
            child.addBehaviour<Counter>().sibling = group;
        }
    }
    scene.startPending();
    return root;
}

void BM_CopyTemplate50(benchmark::State& state) {
    registerCounter();
    Scene scene;
    const SceneObject piece = buildTemplate(scene);
    for (auto _ : state) {
        SceneObject copy = scene.instantiate(piece);
        benchmark::DoNotOptimize(copy);
        // Only the copying is timed. The copy is removed in every iteration, so the scene stays
        // the same size however many iterations run.
        state.PauseTiming();
        scene.destroy(copy);
        scene.destroyPending();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyTemplate50)->Unit(benchmark::kMicrosecond);

void BM_Frame2000Objects500Ticking(benchmark::State& state) {
    registerCounter();
    Scene scene;
    for (int i = 0; i < 2000; ++i) {
        SceneObject o = scene.createObject("Object");
        // One object in four ticks: 500 of the 2000.
        if (i % 4 == 0) o.addBehaviour<Counter>();
    }
    // The first frames start the behaviours and may grow buffers, so they run before the
    // allocation count is taken.
    for (int warm = 0; warm < 3; ++warm) app::runFrame(scene, 1.0f / 60.0f);
    const long before = benchAllocationCount();
    long frames = 0;
    for (auto _ : state) {
        app::runFrame(scene, 1.0f / 60.0f);
        ++frames;
    }
    // Divides the allocations since the warm-up by the timed frames. The qualified name is needed
    // because plain `Counter` is the behaviour above.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(benchAllocationCount() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_Frame2000Objects500Ticking)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
