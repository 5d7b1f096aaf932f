/*
 * Runs small scenes frame by frame and compares the motion of bodies with mechanics worked out by
 * hand: falls, jumps, carried bodies, sleep, frozen rotation and kinematic moves. The fixture
 * supplies the scene, the bodies and the contact journal, and resets the clock around the tests
 * because the time scale is not tied to a scene. Several tests run one frame first, so that the
 * body is already in the world when they change its state or take a first reading.
 */
#include "PhysicsFixture.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

using namespace physics_test;

namespace {

struct StepCase {
    const char* name;
    float frameSeconds;
    int frames;
    float timeScale;
    // Steps made after the joining frame, each covering 1/60 s of scaled time. Ten frames of 1/120
    // s add up to 5/60 s and give five steps; a scale of 0.5 halves ten frames of 1/60 s to the
    // same five.
    long expectedSteps;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the struct's raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class PhysicsStepTest : public PhysicsFixture, public ::testing::WithParamInterface<StepCase> {};

}  // namespace

TEST_P(PhysicsStepTest, FixedStepsFollowScaledTime) {
    const StepCase& c = GetParam();
    SceneObject b = ball("Ball", {0.0f, 10.0f, 0.0f});
    run(1);  // the body joins the world
    // Read after the joining frame, which still runs at normal speed, so that its steps stay out
    // of the result.
    const long before = world().stepCount();
    const float startY = b.position().y;
    time::setScale(c.timeScale);
    run(c.frames, c.frameSeconds);
    EXPECT_EQ(world().stepCount() - before, c.expectedSteps);
    // Without a step nothing may touch the pose, so this comparison is exact.
    if (c.expectedSteps == 0) EXPECT_EQ(b.position().y, startY);
    else EXPECT_LT(b.position().y, startY);
}

// The capped case feeds a whole second into each of two frames and expects the step limit twice,
// so a long frame cannot trigger an unbounded run of catch-up steps.
INSTANTIATE_TEST_SUITE_P(Time, PhysicsStepTest,
                         ::testing::Values(StepCase{"OneStepPerFrame", 1.0f / 60.0f, 10, 1.0f, 10},
                                           StepCase{"ShortFramesAccumulate", 1.0f / 120.0f, 10, 1.0f, 5},
                                           StepCase{"HalfSpeed", 1.0f / 60.0f, 10, 0.5f, 5},
                                           StepCase{"PausedDoesNotStep", 1.0f / 60.0f, 30, 0.0f, 0},
                                           StepCase{"LongFrameIsCapped", 1.0f, 2, 1.0f,
                                                    2 * PhysicsWorld::kMaxStepsPerFrame}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsFixture, DroppedBodyLandsAndRestsOnTheFloor) {
    floor();
    SceneObject b = ball("Ball", {0.0f, 3.0f, 0.0f});
    // The centre falls 2.5 units, which takes about sqrt(2 * 2.5 / 9.81) = 0.71 s, so three
    // seconds leave ample time to settle. At rest it sits one radius, 0.5, above the floor's top.
    run(180);
    EXPECT_NEAR(b.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(b.behaviour<RigidBody>()->velocity()), 0.0f, 0.05f);
}

namespace {

struct JumpCase {
    const char* name;
    float mass;
    float gravity;
};

void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class JumpTest : public PhysicsFixture, public ::testing::WithParamInterface<JumpCase> {};

}  // namespace

TEST_P(JumpTest, ImpulseGivesTheArcThatMassAndGravityPredict) {
    const JumpCase& c = GetParam();
    physics::setGravity(scene, {0.0f, -c.gravity, 0.0f});
    logOn(floor());
    // Starts 0.1 above its resting height, so this short drop produces the first begin line in the
    // journal.
    SceneObject runner = cube("Runner", {0.0f, 0.6f, 0.0f}, c.mass);
    logOn(runner);
    run(60);
    const float restY = runner.position().y;
    ASSERT_NEAR(restY, 0.5f, 0.02f);

    RigidBody& body = *runner.behaviour<RigidBody>();
    body.addImpulse({0.0f, 350.0f, 0.0f});
    // An impulse divided by the mass is the change in speed: 350 / 70 = 5, and 10 for the light
    // runner.
    const float speed = 350.0f / c.mass;
    EXPECT_NEAR(body.velocity().y, speed, 1e-3f) << "an impulse changes the velocity at once";

    float apex = restY;
    // Ten seconds outlast the longest flight, 2 * 10 / 9.81 = 2.04 s, so the loop sees both the
    // apex and the landing.
    for (int i = 0; i < 600; ++i) {
        run(1);
        apex = std::max(apex, runner.position().y);
    }
    // The rise at which gravity has used up the starting speed: 25 / 19.62 = 1.27 for the first
    // case, 5.10 for the light runner and 2.55 under low gravity. The margin is a share of the
    // height because the cases differ so much.
    const float predicted = speed * speed / (2.0f * c.gravity);
    EXPECT_NEAR(apex - restY, predicted, 0.04f * predicted);
    EXPECT_NEAR(runner.position().y, restY, 0.02f) << "lands where it started";
    // Comparing the whole list also catches a bounce or a flickering contact, which would add end
    // and begin lines, and a wrong collider, which note() appends to the line.
    EXPECT_EQ(linesOf("Runner"),
              (std::vector<std::string>{"Runner begin Floor", "Runner end Floor", "Runner begin Floor"}));
    EXPECT_EQ(linesOf("Floor"),
              (std::vector<std::string>{"Floor begin Runner", "Floor end Runner", "Floor begin Runner"}));
}

INSTANTIATE_TEST_SUITE_P(Physics, JumpTest,
                         ::testing::Values(JumpCase{"Runner", 70.0f, 9.81f}, JumpCase{"LightRunner", 35.0f, 9.81f},
                                           JumpCase{"LowGravity", 70.0f, 4.905f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsFixture, BodyUnderAMovingParentFollowsItAndStillFalls) {
    SceneObject carrier = scene.createObject("Carrier");
    SceneObject figure = ball("Figure", {0.0f, 5.0f, 0.0f}, 0.5f, carrier);
    const float startY = figure.position().y;
    const int frames = 30;
    for (int i = 0; i < frames; ++i) {
        // The parent moves before the frame runs, so the step has to start from the carried pose.
        // Taken for motion of the body itself, 0.1 a frame would be 6 units a second, which the
        // check on v.x rules out.
        carrier.setPosition(carrier.position() + Vec3(0.1f, 0.0f, 0.05f));
        run(1);
        ASSERT_NEAR(figure.position().x, carrier.position().x, 1e-4f);
        ASSERT_NEAR(figure.position().z, carrier.position().z, 1e-4f);
    }
    const float t = frames * kFrame;
    const Vec3 v = figure.behaviour<RigidBody>()->velocity();
    EXPECT_NEAR(v.y, -9.81f * t, 0.01f) << "the velocity survives being carried";
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    // The formula gives 1.226 after half a second. Stepped motion differs a little: adding gravity
    // to the velocity before each move gives 0.5 * 9.81 * 0.5 * (0.5 + 1/60) = 1.267, still inside
    // the margin.
    EXPECT_NEAR(startY - figure.position().y, 0.5f * 9.81f * t * t, 0.05f);
    EXPECT_NEAR(figure.localPosition().x, 0.0f, 1e-4f) << "physics writes the pose back under the parent";
}

namespace {

struct SleepCase {
    const char* name;
    float linear;
    float angular;
    bool keepsMoving;
};

void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }

class SleepTest : public PhysicsFixture, public ::testing::WithParamInterface<SleepCase> {};

}  // namespace

TEST_P(SleepTest, SlowBodySleepsOnlyBelowItsThresholds) {
    const SleepCase& c = GetParam();
    SceneObject drifter = ball("Drifter", {0.0f, 0.0f, 0.0f});
    RigidBody& body = *drifter.behaviour<RigidBody>();
    // With no gravity and nothing to touch, the drift stays at 0.5 unless sleep ends it.
    body.useGravity = false;
    run(1);
    body.setSleepThresholds(c.linear, c.angular);
    body.setVelocity({0.5f, 0.0f, 0.0f});
    run(240);
    if (c.keepsMoving) {
        EXPECT_NEAR(body.velocity().x, 0.5f, 1e-4f);
        EXPECT_NEAR(drifter.position().x, 0.5f * 240 * kFrame, 0.01f);
    } else {
        // Sleep clears the velocity to exactly zero. Awake, the ball would cover 0.5 * 4 = 2 units
        // in 240 frames, so ending short of 1.5 means it stopped within the first three seconds.
        EXPECT_EQ(body.velocity().x, 0.0f);
        EXPECT_LT(drifter.position().x, 1.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, SleepTest,
                         ::testing::Values(SleepCase{"Defaults", 0.8f, 1.0f, false},
                                           SleepCase{"ZeroKeepsAwake", 0.0f, 0.0f, true},
                                           SleepCase{"LowThresholds", 0.1f, 0.1f, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsFixture, FrozenRotationHoldsATippedBoxAtItsTilt) {
    floor();
    const Quat tilt = math::angleAxis(30.0f, math::kForward);
    SceneObject free = cube("Free", {-3.0f, 2.0f, 0.0f});
    SceneObject frozen = cube("Frozen", {3.0f, 2.0f, 0.0f});
    free.setRotation(tilt);
    frozen.setRotation(tilt);
    run(1);
    // Set as game code does, after the body is already in the world.
    frozen.behaviour<RigidBody>()->freezeRotation = true;
    run(120);
    EXPECT_TRUE(math::nearlyEqual(frozen.eulerAngles(), math::toEuler(tilt), 1e-3f));
    // Held at the tilt, it rests on an edge rather than on a face.
    const float edgeHeight = 0.5f * (std::cos(glm::radians(30.0f)) + std::sin(glm::radians(30.0f)));
    // 0.5 * (0.866 + 0.5) = 0.683, against 0.5 for a box lying on a face, so the height alone
    // tells the two poses apart.
    EXPECT_NEAR(frozen.position().y, edgeHeight, 0.02f);
    EXPECT_GT(std::abs(math::deltaAngle(free.eulerAngles().z, 30.0f)), 5.0f) << "a free box tips over";
}

TEST_F(PhysicsFixture, KinematicBodyFollowsItsObjectAndIgnoresGravity) {
    SceneObject platform = cube("Platform", {0.0f, 2.0f, 0.0f});
    platform.behaviour<RigidBody>()->isKinematic = true;
    run(30);
    // Half a second of free fall would have lowered it by about 1.2 units.
    EXPECT_EQ(platform.position(), Vec3(0.0f, 2.0f, 0.0f));
    platform.setPosition({1.0f, 2.0f, 0.0f});
    run(1);
    // The pose set on the object wins; writing back the body's earlier pose would return it to x =
    // 0.
    EXPECT_EQ(platform.position(), Vec3(1.0f, 2.0f, 0.0f));
}

TEST_F(PhysicsFixture, NegativeRadiusIsRaisedAndWarnedAboutOnce) {
    int warnings = 0;
    // Added before the ball exists, so a warning given at creation counts too. It captures a local
    // by reference and therefore has to be removed before the test returns.
    const int listener = log::addListener([&](log::Level level, std::string_view) {
        if (level == log::Level::Warning) ++warnings;
    });
    floor();
    SceneObject b = ball("Ball", {0.0f, 1.0f, 0.0f}, -1.0f);
    // Many frames, so that a warning repeated with each step would push the count past one.
    run(90);
    log::removeListener(listener);
    EXPECT_EQ(warnings, 1);
    EXPECT_NEAR(b.position().y, PhysicsWorld::kMinExtent, 0.01f) << "rests on the floor as a tiny sphere";
}
