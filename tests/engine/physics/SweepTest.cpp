/*
 * Casts spheres and capsules along a row of obstacles on the z axis and checks which one stops
 * them, where, and after what distance. The fixture places the obstacles and runs one frame so
 * that the physics world holds them. The later tests set two kinds of query apart: a sweep sees
 * colliders where their objects are now, while the shadow query answers from the last step and
 * must not disturb the simulation. That second rule is checked by running one scene twice, with
 * and without the query, and comparing the paths.
 */
#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

class SweepTest : public PhysicsFixture {
protected:
    // The base call resets the clock before the first frame runs. Seen from z = 0, the near faces
    // lie at 2.5 for Screen, 4.5 for Zone and 9.5 for Wall, with Drone's at -9.5 on the other
    // side.
    void SetUp() override {
        PhysicsFixture::SetUp();
        wall = staticBox("Wall", {0.0f, 0.0f, 10.0f}, {4.0f, 4.0f, 1.0f});
        staticBox("Zone", {0.0f, 0.0f, 5.0f}, {4.0f, 4.0f, 1.0f}, true);
        // On the layer the default mask leaves out.
        staticBox("Screen", {0.0f, 0.0f, 3.0f}, {4.0f, 4.0f, 1.0f}).setLayer(2);
        SceneObject drone = ball("Drone", {0.0f, 0.0f, -10.0f});
        // Keeps the ball at height 0, in the sweeps' path, however many frames a test runs.
        drone.behaviour<RigidBody>()->useGravity = false;
        run(1);
    }
    SceneObject wall;
};

struct SweepCase {
    const char* name;
    bool capsule;
    Vec3 point1;
    // Passed on for capsules alone; the sphere cases leave it empty.
    Vec3 point2;
    float radius;
    Vec3 direction;
    float maxDistance;
    // One bit per layer, so ~0u takes in Screen's layer as well.
    std::uint32_t mask;
    const char* expectedObject;  // null: a miss
    // How far the shape travels before it touches, not how far away the surface is: a sphere of
    // radius 0.5 starting at z = 0 meets the face at 9.5 after 9.0.
    float expectedDistance;
    float expectedPointZ;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweepCaseTest : public SweepTest, public ::testing::WithParamInterface<SweepCase> {};

}  // namespace

TEST_P(SweepCaseTest, SweepHitsTheNearestSolidOnTheMaskedLayers) {
    const SweepCase& c = GetParam();
    SweepHit hit;
    const bool found =
        c.capsule ? physics::capsuleCast(scene, c.point1, c.point2, c.radius, c.direction, c.maxDistance, c.mask, hit)
                  : physics::sphereCast(scene, c.point1, c.radius, c.direction, c.maxDistance, c.mask, hit);
    if (!c.expectedObject) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    // Fatal on failure, because the next line dereferences the pointer.
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->object().name(), c.expectedObject);
    EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.expectedPointZ, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SweepCaseTest,
    ::testing::Values(
        SweepCase{"SphereHitsWallNotTrigger",
                  false,
                  {0, 0, 0},
                  {},
                  0.5f,
                  {0, 0, 1},
                  20.0f,
                  physics::kDefaultLayers,
                  "Wall",
                  9.0f,
                  9.5f},
        SweepCase{"DirectionNeedNotBeUnit",
                  false,
                  {0, 0, 0},
                  {},
                  0.5f,
                  {0, 0, 3},
                  20.0f,
                  physics::kDefaultLayers,
                  "Wall",
                  9.0f,
                  9.5f},
        SweepCase{"AllLayersHitTheScreen", false, {0, 0, 0}, {}, 0.5f, {0, 0, 1}, 20.0f, ~0u, "Screen", 2.0f, 2.5f},
        SweepCase{"TooShort", false, {0, 0, 0}, {}, 0.5f, {0, 0, 1}, 8.5f, physics::kDefaultLayers, nullptr, 0, 0},
        SweepCase{"WallLayerMaskedOut", false, {0, 0, 0}, {}, 0.5f, {0, 0, 1}, 20.0f, 1u << 3, nullptr, 0, 0},
        SweepCase{"BodiesAreHitToo",
                  false,
                  {0, 0, 0},
                  {},
                  0.5f,
                  {0, 0, -1},
                  20.0f,
                  physics::kDefaultLayers,
                  "Drone",
                  9.0f,
                  -9.5f},
        SweepCase{"UprightCapsule",
                  true,
                  {0, -0.5f, 0},
                  {0, 0.5f, 0},
                  0.5f,
                  {0, 0, 1},
                  20.0f,
                  physics::kDefaultLayers,
                  "Wall",
                  9.0f,
                  9.5f},
        SweepCase{"LyingCapsule",
                  true,
                  {-1, 0, 0},
                  {1, 0, 0},
                  0.25f,
                  {0, 0, 1},
                  20.0f,
                  physics::kDefaultLayers,
                  "Wall",
                  9.25f,
                  9.5f},
        SweepCase{"CapsuleWithBothEndsTogether",
                  true,
                  {0, 0, 0},
                  {0, 0, 0},
                  0.5f,
                  {0, 0, 1},
                  20.0f,
                  physics::kDefaultLayers,
                  "Wall",
                  9.0f,
                  9.5f},
        SweepCase{"ZeroDirection", false, {0, 0, 0}, {}, 0.5f, {0, 0, 0}, 20.0f, ~0u, nullptr, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SweepTest, SweepSeesAColliderMovedSinceTheLastStep) {
    // No frame runs after this move, so the sweep has to pick up the new pose itself: 12 - 0.5 -
    // 0.5 = 11.
    wall.setPosition({0.0f, 0.0f, 12.0f});
    SweepHit hit;
    ASSERT_TRUE(physics::sphereCast(scene, {0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f, physics::kDefaultLayers, hit));
    EXPECT_NEAR(hit.distance, 11.0f, 1e-3f);
}

TEST_F(SweepTest, SweepIgnoresAColliderItStartsInside) {
    SweepHit hit;
    // The start at z = 10.2 lies inside the wall, which spans 9.5 to 10.5. Going backwards, the
    // sphere touches Drone at a travel of 10.2 + 9.5 - 0.1 = 19.6, just within the reach of 20.
    ASSERT_TRUE(physics::sphereCast(scene, {0, 0, 10.2f}, 0.1f, {0, 0, -1}, 20.0f, physics::kDefaultLayers, hit));
    EXPECT_EQ(hit.collider->object().name(), "Drone");
}

namespace {

// A box asleep on a platform that the game sets each frame: it trembles by a
// hair in the frames between steps and is back at rest for every step. The
// run is 120 frames a second, so every other frame has no step; `draw` asks
// where the box's shadow falls after each frame, as the renderer does.
std::vector<Vec3> boxOnTremblingPlatform(bool draw) {
    // No fixture does this here, and both runs must start from the same clock for their steps to
    // fall on the same frames.
    time::reset();
    Scene scene;
    SceneObject platform = scene.createObject("Platform");
    platform.setPosition({0.0f, -0.5f, 0.0f});
    platform.addBehaviour<Collider>().size = {20.0f, 1.0f, 20.0f};
    SceneObject box = scene.createObject("Box");
    box.setPosition({0.0f, 0.5f, 0.0f});
    box.addBehaviour<Collider>();
    box.addBehaviour<RigidBody>();
    for (int i = 0; i < 240; ++i) app::runFrame(scene, 1.0f / 60.0f);  // settled and asleep
    std::vector<Vec3> path;
    for (int frame = 1; frame <= 120; ++frame) {
        // Odd frames lift the platform by 0.001 and even ones put it back before their step, so a
        // step never sees the lifted pose unless something else carries it into the world.
        platform.setPosition({0.0f, frame % 2 == 1 ? -0.499f : -0.5f, 0.0f});
        app::runFrame(scene, 1.0f / 120.0f);
        path.push_back(box.position());
        Vec3 ground;
        // The answer is dropped; what matters is whether asking changes the box's later path.
        if (draw) physics::shadowGround(scene, box, box.position(), ground);
    }
    time::reset();
    return path;
}

}  // namespace

TEST(ShadowGroundTest, AskingLeavesTheSimulationAsItWas) {
    const std::vector<Vec3> undrawn = boxOnTremblingPlatform(false);
    const std::vector<Vec3> drawn = boxOnTremblingPlatform(true);
    ASSERT_EQ(drawn.size(), undrawn.size());
    // Compared exactly, since even a tiny difference means the query altered the simulation. The
    // check is fatal, so it reports the first frame at which the paths part.
    for (std::size_t i = 0; i < drawn.size(); ++i)
        ASSERT_TRUE(drawn[i].x == undrawn[i].x && drawn[i].y == undrawn[i].y && drawn[i].z == undrawn[i].z)
            << "the box moves apart at frame " << i << ": (" << drawn[i].x << ", " << drawn[i].y << ", " << drawn[i].z
            << ") drawn, (" << undrawn[i].x << ", " << undrawn[i].y << ", " << undrawn[i].z << ") not";
}

TEST_F(SweepTest, ShadowFallsOnTheWorldAsTheLastStepLeftIt) {
    SceneObject caster = scene.createObject("Caster");
    // One unit above the wall's top, which lies at half its height, y = 2. The caster has no
    // collider of its own.
    caster.setPosition({0.0f, 3.0f, 10.0f});
    Vec3 ground{0.0f};
    ASSERT_TRUE(physics::shadowGround(scene, caster, caster.position(), ground));
    EXPECT_NEAR(ground.y, 2.0f, 1e-3f) << "on the wall's top";
    wall.setPosition({0.0f, 0.0f, 30.0f});
    ASSERT_TRUE(physics::shadowGround(scene, caster, caster.position(), ground));
    EXPECT_NEAR(ground.y, 2.0f, 1e-3f) << "until a step takes the move in";
    run(1);
    // The step has now moved the wall to z = 30, and nothing is left below the caster.
    EXPECT_FALSE(physics::shadowGround(scene, caster, caster.position(), ground));
}
