// One fixed physics step of a running course: three course pieces of static
// boxes (floors, walls, obstacles, pickup triggers), the runner's figure riding
// on its carrier, and two rolling barrels.
#include "engine/physics/PhysicsWorld.h"
#include "support/AllocationCounter.h"

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

using namespace engine;

namespace {

// Bullet allocates through its own hooks, not operator new: count those too.
std::atomic<long> bulletAllocations{0};
// Counts calls, not bytes. Relaxed order is enough because the counter is a mere tally and guards
// no other data.
void* countingAlloc(std::size_t size) {
    bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
// Pairs with the malloc above. Frees are not counted, so a block released and taken again in every
// step still shows in the figure.
void countingFree(void* p) { std::free(p); }

constexpr int kPieces = 3;
// Ten tiles of 3 each. Their centres run from 0 to 27, so a piece reaches from -1.5 to 28.5, and
// the next one, shifted by 30, begins at 28.5 without a gap.
constexpr float kPieceLength = 30.0f;

void addBox(Scene& scene, SceneObject parent, Vec3 position, Vec3 size, bool trigger = false) {
    SceneObject o = scene.createObject("Box", parent);
    o.setLocalPosition(position);
    Collider& c = o.addBehaviour<Collider>();
    c.size = size;
    c.isTrigger = trigger;
}

// 50 colliders: 10 floor tiles, 20 side walls, 10 obstacles, 10 pickups.
void addPiece(Scene& scene, int index) {
    SceneObject piece = scene.createObject("Piece");
    piece.setPosition({0.0f, 0.0f, static_cast<float>(index) * kPieceLength});
    for (int i = 0; i < 10; ++i) {
        const float z = static_cast<float>(i) * 3.0f;
        addBox(scene, piece, {0.0f, -0.5f, z}, {6.0f, 1.0f, 3.0f});
        addBox(scene, piece, {-3.5f, 1.0f, z}, {1.0f, 2.0f, 3.0f});
        addBox(scene, piece, {3.5f, 1.0f, z}, {1.0f, 2.0f, 3.0f});
        // Obstacles cycle through x -2, 0 and 2, while the pickups alternate between -1 and 1: for
        // i = 4 the obstacle is at x 0, z 13 and the pickup at x -1, z 14.
        addBox(scene, piece, {static_cast<float>(i % 3 - 1) * 2.0f, 0.5f, z + 1.0f}, {1.0f, 1.0f, 0.5f});
        addBox(scene, piece, {static_cast<float>(i % 2) * 2.0f - 1.0f, 1.0f, z + 2.0f}, {0.5f, 0.5f, 0.5f}, true);
    }
}

struct Course {
    Scene scene;
    SceneObject carrier;

    Course() {
        for (int i = 0; i < kPieces; ++i) addPiece(scene, i);
        carrier = scene.createObject("Carrier");
        SceneObject figure = scene.createObject("Figure", carrier);
        // Half the capsule's height of 1.8, which puts its lower end at y 0, the top of the floor
        // tiles.
        figure.setLocalPosition({0.0f, 0.9f, 0.0f});
        Collider& capsule = figure.addBehaviour<Collider>();
        capsule.shape = ColliderShape::Capsule;
        capsule.radius = 0.3f;
        capsule.height = 1.8f;
        RigidBody& body = figure.addBehaviour<RigidBody>();
        body.mass = 70.0f;
        body.freezeRotation = true;
        // With thresholds of zero a slow body does not fall asleep, so it stays part of the work
        // being measured.
        body.setSleepThresholds(0.0f, 0.0f);
        for (int i = 0; i < 2; ++i) {
            SceneObject barrel = scene.createObject("Barrel");
            barrel.setPosition({static_cast<float>(i) * 2.0f - 1.0f, 0.5f, 40.0f + static_cast<float>(i) * 10.0f});
            Collider& c = barrel.addBehaviour<Collider>();
            c.shape = ColliderShape::Capsule;
            c.direction = Axis::X;
            c.radius = 0.5f;
            c.height = 1.5f;
            RigidBody& b = barrel.addBehaviour<RigidBody>();
            b.mass = 20.0f;
            b.setSleepThresholds(0.0f, 0.0f);
        }
        scene.startPending();
    }

    // The carrier runs along the course and starts over at its end.
    void advanceCarrier(int step) {
        // Ten units per second of simulated time. At step 400 the remainder is 0 again and the
        // carrier jumps back to the start.
        const float z = static_cast<float>(step % 400) * (10.0f * PhysicsWorld::kStep);
        carrier.setPosition({0.0f, 0.0f, z});
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    btAlignedAllocSetCustom(countingAlloc, countingFree);
    Course course;
    PhysicsWorld& world = course.scene.extension<PhysicsWorld>();
    int step = 0;
    // Warm up: pools, pair caches and contact lists reach their working size.
    for (; step < 800; ++step) {
        course.advanceCarrier(step);
        world.step();
    }
    const long heapBefore = benchAllocationCount();
    const long bulletBefore = bulletAllocations.load();
    long steps = 0;
    for (auto _ : state) {
        // The count carries on from the warm-up: 800 % 400 is 0, so timing begins at the start of
        // the third lap.
        course.advanceCarrier(step++);
        world.step();
        ++steps;
    }
    state.counters["heap_allocs_per_step"] =
        benchmark::Counter(static_cast<double>(benchAllocationCount() - heapBefore) / static_cast<double>(steps));
    state.counters["bullet_allocs_per_step"] =
        benchmark::Counter(static_cast<double>(bulletAllocations.load() - bulletBefore) / static_cast<double>(steps));
    // Null puts Bullet's default hooks back. The course is destroyed after this line, so its
    // blocks are released by the default free; countingAlloc must therefore keep handing out plain
    // malloc blocks.
    btAlignedAllocSetCustom(nullptr, nullptr);
}
BENCHMARK(BM_PhysicsStep);

}  // namespace

BENCHMARK_MAIN();
