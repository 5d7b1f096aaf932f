// One animator update of a 15-bone figure: a looping clip driving every
// bone's rotation and the hips' position, during a blend and in steady play.
// A steady frame should allocate nothing.
#include "engine/anim/Animator.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace engine;
using nlohmann::json;

namespace {

// Builds a 15-bone figure in a fresh scene for each benchmark and times single Animator updates,
// with heap allocations per frame reported beside the time. The same paths key the clips' tracks,
// form the controller's bone list and name the scene objects, so the three agree. A parent must
// stand before its children here, because buildFigure() looks it up among the objects already
// made. Both benchmarks read their baseline count only after the figure is built and updated once.
const char* const kBones[] = {"Hips",
                              "Hips/Spine",
                              "Hips/Spine/Chest",
                              "Hips/Spine/Chest/Neck",
                              "Hips/Spine/Chest/Neck/Head",
                              "Hips/Spine/Chest/ArmL",
                              "Hips/Spine/Chest/ArmL/ForearmL",
                              "Hips/Spine/Chest/ArmL/ForearmL/HandL",
                              "Hips/Spine/Chest/ArmR",
                              "Hips/Spine/Chest/ArmR/ForearmR",
                              "Hips/Spine/Chest/ArmR/ForearmR/HandR",
                              "Hips/LegL",
                              "Hips/LegL/ShinL",
                              "Hips/LegR",
                              "Hips/LegR/ShinR"};

// Each key is a time followed by x, y and z. The first and last keys are equal, so the loop closes
// without a jump: with swing 40, x goes 40, 0, -40, 0 and is back at 40 at 0.6.
json clip(float swing) {
    json tracks = json::object();
    for (const char* bone : kBones) {
        tracks[bone]["rotation"] = {
            {0.0, swing, 0, 0}, {0.15, 0, 5, 0}, {0.3, -swing, 0, 0}, {0.45, 0, -5, 0}, {0.6, swing, 0, 0}};
    }
    tracks["Hips"]["position"] = {
        {0.0, 0, 0.95, 0}, {0.15, 0, 0.91, 0}, {0.3, 0, 0.95, 0}, {0.45, 0, 0.91, 0}, {0.6, 0, 0.95, 0}};
    return {{"length", 0.6}, {"tracks", tracks}, {"events", {{{"time", 0.3}, {"operation", "Step"}}}}};
}

std::shared_ptr<const AnimController> figureController() {
    json bones = json::array();
    for (const char* bone : kBones) bones.push_back(bone);
    const json data = {
        {"bones", bones},
        {"triggers", {"Sprint"}},
        {"initial", "Run"},
        {"states", {{"Run", {{"clip", "run"}, {"loop", true}}}, {"Sprint", {{"clip", "sprint"}, {"loop", true}}}}},
        {"transitions", {{{"from", "any"}, {"to", "Sprint"}, {"trigger", "Sprint"}, {"blend", 60.0}}}},
        {"clips", {{"run", clip(40.0f)}, {"sprint", clip(60.0f)}}}};
    return AnimController::fromJson(data, "bench-figure.json", "");
}

// The returned reference is to a behaviour on an object of the scene, so the scene must outlive
// its use.
Animator& buildFigure(Scene& scene) {
    SceneObject root = scene.createObject("Figure");
    for (const char* path : kBones) {
        const std::string p = path;
        // "Hips/Spine" splits into the parent path "Hips" and the name "Spine". "Hips" has no
        // slash and goes straight under the root, whose own name is in none of the paths.
        const std::size_t slash = p.rfind('/');
        SceneObject parent = slash == std::string::npos ? root : root.findPath(p.substr(0, slash));
        scene.createObject(slash == std::string::npos ? p : p.substr(slash + 1), parent);
    }
    Animator& animator = root.addBehaviour<Animator>();
    animator.controller = {"bench-figure.json", figureController()};
    scene.startPending();
    animator.advance(1.0f / 60.0f);
    return animator;
}

void BM_AnimatorUpdate15Bones(benchmark::State& state) {
    Scene scene;
    Animator& animator = buildFigure(scene);
    const long before = benchAllocationCount();
    for (auto _ : state) animator.advance(1.0f / 60.0f);
    // An iteration is one update, so this is a mean per frame: 3 allocations in 1000 iterations
    // show as 0.003.
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(benchAllocationCount() - before) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AnimatorUpdate15Bones)->Unit(benchmark::kMicrosecond);

// A blend samples two clips per frame: the dearer case.
void BM_AnimatorUpdate15BonesBlending(benchmark::State& state) {
    Scene scene;
    Animator& animator = buildFigure(scene);
    // The trigger is raised and one update spent on it before the baseline is read, so what that
    // update allocates is left out of the figure.
    animator.setTrigger("Sprint");
    animator.advance(1.0f / 60.0f);
    const long before = benchAllocationCount();
    for (auto _ : state) animator.advance(1.0f / 60.0f);
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(benchAllocationCount() - before) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AnimatorUpdate15BonesBlending)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
