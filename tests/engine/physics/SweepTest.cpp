#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

class SweepTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        wall = staticBox("Wall", {0.0f, 0.0f, 10.0f}, {4.0f, 4.0f, 1.0f});
        staticBox("Zone", {0.0f, 0.0f, 5.0f}, {4.0f, 4.0f, 1.0f}, true);
        // On the layer the default mask leaves out.
        staticBox("Screen", {0.0f, 0.0f, 3.0f}, {4.0f, 4.0f, 1.0f}).setLayer(2);
        SceneObject drone = ball("Drone", {0.0f, 0.0f, -10.0f});
        drone.behaviour<RigidBody>()->useGravity = false;
        run(1);
    }
    SceneObject wall;
};

struct SweepCase {
    const char* name;
    bool capsule;
    Vec3 point1;
    Vec3 point2;
    float radius;
    Vec3 direction;
    float maxDistance;
    std::uint32_t mask;
    const char* expectedObject;  // null: a miss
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
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->object().name(), c.expectedObject);
    EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.expectedPointZ, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SweepCaseTest,
    ::testing::Values(
        SweepCase{"SphereHitsWallNotTrigger", false, {0, 0, 0}, {}, 0.5f, {0, 0, 1}, 20.0f, physics::kDefaultLayers,
                  "Wall", 9.0f, 9.5f},
        SweepCase{"DirectionNeedNotBeUnit", false, {0, 0, 0}, {}, 0.5f, {0, 0, 3}, 20.0f, physics::kDefaultLayers,
                  "Wall", 9.0f, 9.5f},
        SweepCase{"AllLayersHitTheScreen", false, {0, 0, 0}, {}, 0.5f, {0, 0, 1}, 20.0f, ~0u, "Screen", 2.0f, 2.5f},
        SweepCase{"TooShort", false, {0, 0, 0}, {}, 0.5f, {0, 0, 1}, 8.5f, physics::kDefaultLayers, nullptr, 0, 0},
        SweepCase{"WallLayerMaskedOut", false, {0, 0, 0}, {}, 0.5f, {0, 0, 1}, 20.0f, 1u << 3, nullptr, 0, 0},
        SweepCase{"BodiesAreHitToo", false, {0, 0, 0}, {}, 0.5f, {0, 0, -1}, 20.0f, physics::kDefaultLayers,
                  "Drone", 9.0f, -9.5f},
        SweepCase{"UprightCapsule", true, {0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, {0, 0, 1}, 20.0f,
                  physics::kDefaultLayers, "Wall", 9.0f, 9.5f},
        SweepCase{"LyingCapsule", true, {-1, 0, 0}, {1, 0, 0}, 0.25f, {0, 0, 1}, 20.0f, physics::kDefaultLayers,
                  "Wall", 9.25f, 9.5f},
        SweepCase{"CapsuleWithBothEndsTogether", true, {0, 0, 0}, {0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f,
                  physics::kDefaultLayers, "Wall", 9.0f, 9.5f},
        SweepCase{"ZeroDirection", false, {0, 0, 0}, {}, 0.5f, {0, 0, 0}, 20.0f, ~0u, nullptr, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SweepTest, SweepSeesAColliderMovedSinceTheLastStep) {
    wall.setPosition({0.0f, 0.0f, 12.0f});
    SweepHit hit;
    ASSERT_TRUE(physics::sphereCast(scene, {0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f, physics::kDefaultLayers, hit));
    EXPECT_NEAR(hit.distance, 11.0f, 1e-3f);
}

TEST_F(SweepTest, SweepIgnoresAColliderItStartsInside) {
    SweepHit hit;
    ASSERT_TRUE(physics::sphereCast(scene, {0, 0, 10.2f}, 0.1f, {0, 0, -1}, 20.0f, physics::kDefaultLayers, hit));
    EXPECT_EQ(hit.collider->object().name(), "Drone");
}
