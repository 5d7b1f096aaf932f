/*
 * Checks which contact and trigger reports objects get as they meet, part, are switched off,
 * moved, ignored or destroyed, some of it from inside a report handler. Tests build a scene from
 * the fixture's helpers, attach logs to the objects of interest and run a number of frames. The
 * logs write lines such as "Ball begin Floor" into one shared journal, which the tests read back
 * per object. Positions are checked beside the lines, to show that the bodies really collided or
 * passed through.
 */
#include "PhysicsFixture.h"

#include <algorithm>

using namespace physics_test;

namespace {

int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

// The floors meet at x = 0, and the runner at 0.3 reaches across that seam, so it lands on both at
// once.
TEST_F(PhysicsFixture, LeavingOneOfTwoFloorsKeepsTheContactWithTheOther) {
    SceneObject left = floor("Left", {-1.0f, -0.5f, 0.0f}, {2.0f, 1.0f, 4.0f});
    floor("Right", {1.0f, -0.5f, 0.0f}, {2.0f, 1.0f, 4.0f});
    // Mostly over the right floor, so it stays there once the left one goes.
    SceneObject runner = cube("Runner", {0.3f, 0.6f, 0.0f});
    logOn(runner);
    run(60);
    const std::vector<std::string> landed = linesOf("Runner");
    EXPECT_EQ(landed.size(), 2u);
    EXPECT_EQ(count(landed, "Runner begin Left"), 1);
    EXPECT_EQ(count(landed, "Runner begin Right"), 1);

    // A static collider follows its object when the object is moved.
    left.setPosition({-10.0f, -0.5f, 0.0f});
    run(60);
    const std::vector<std::string> after = linesOf("Runner");
    // Two begins and one end: a second begin for the right floor would mean its contact was broken
    // and made anew.
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(after.back(), "Runner end Left");
    EXPECT_NEAR(runner.position().y, 0.5f, 0.02f);
}

namespace {

struct TriggerCase {
    const char* name;
    bool kinematic;
};

// Lets the test framework print a case by its name in failure messages.
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

class TriggerTest : public PhysicsFixture, public ::testing::WithParamInterface<TriggerCase> {};

}  // namespace

TEST_P(TriggerTest, BodyPassesThroughATriggerVolumeReportingEntryAndExit) {
    const bool kinematic = GetParam().kinematic;
    logOn(staticBox("Zone", {5.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, true));
    SceneObject mover = ball("Mover", {0.0f, 0.0f, 0.0f});
    logOn(mover);
    RigidBody& body = *mover.behaviour<RigidBody>();
    body.useGravity = false;
    body.isKinematic = kinematic;
    // This step runs at rest and without gravity, so the distance checked below comes from the
    // loop's 120 frames alone.
    run(1);
    const float speed = 5.0f;
    // A dynamic body is given a velocity once and coasts; a kinematic one is placed by hand each
    // frame, at the same speed.
    if (!kinematic) body.setVelocity({speed, 0.0f, 0.0f});
    for (int i = 0; i < 120; ++i) {
        if (kinematic) mover.setPosition(mover.position() + Vec3(speed * kFrame, 0.0f, 0.0f));
        run(1);
    }
    EXPECT_NEAR(mover.position().x, 120 * speed * kFrame, 0.01f);
    if (!kinematic) {
        EXPECT_NEAR(body.velocity().x, speed, 1e-4f) << "a trigger does not slow the body";
    }
    // Exact lists, so a repeated entry while the mover is inside would fail as well. The zone
    // spans x from 4 to 6, and the mover starts at 0.
    EXPECT_EQ(linesOf("Mover"), (std::vector<std::string>{"Mover enter Zone", "Mover exit Zone"}));
    EXPECT_EQ(linesOf("Zone"), (std::vector<std::string>{"Zone enter Mover", "Zone exit Mover"}));
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerTest,
                         ::testing::Values(TriggerCase{"Dynamic", false}, TriggerCase{"Kinematic", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsFixture, IgnoredPairPassesThroughAndStaysIgnoredWhenReAdded) {
    SceneObject ground = floor();
    logOn(ground);
    SceneObject ghost = ball("Ghost", {-2.0f, 1.0f, 0.0f});
    SceneObject solid = ball("Solid", {2.0f, 1.0f, 0.0f});
    logOn(ghost);
    physics::ignoreCollision(*ghost.behaviour<Collider>(), *ground.behaviour<Collider>());
    run(1);
    // Switching the floor off and on takes it out of the simulation and puts it back; the ignored
    // pair must survive that, or the ghost would land.
    ground.setActive(false);
    ground.setActive(true);
    run(90);
    EXPECT_LT(ghost.position().y, -2.0f);
    EXPECT_NEAR(solid.position().y, 0.5f, 0.02f) << "the floor is still solid for others";
    EXPECT_TRUE(linesOf("Ghost").empty());
    // The solid ball has no log of its own, so its landing shows only in the floor's lines.
    EXPECT_EQ(linesOf("Floor"), (std::vector<std::string>{"Floor begin Solid"}));
}

TEST_F(PhysicsFixture, IgnoringATouchingPairEndsItAndUnignoringRestoresIt) {
    SceneObject ground = floor();
    SceneObject b = ball("Ball", {0.0f, 0.6f, 0.0f});
    logOn(b);
    run(30);
    Collider& ballCollider = *b.behaviour<Collider>();
    Collider& floorCollider = *ground.behaviour<Collider>();
    physics::ignoreCollision(ballCollider, floorCollider, true);
    // Only ten frames, so that the ball still overlaps the floor when the pair is restored. Had it
    // fallen right through, there would be nothing to push it out or to begin again.
    run(10);
    EXPECT_LT(b.position().y, 0.4f) << "sinks into the floor";
    physics::ignoreCollision(ballCollider, floorCollider, false);
    run(60);
    EXPECT_NEAR(b.position().y, 0.5f, 0.05f) << "pushed back out of the floor";
    EXPECT_EQ(linesOf("Ball"), (std::vector<std::string>{"Ball begin Floor", "Ball end Floor", "Ball begin Floor"}));
}

namespace {

// The ways in which one side of a resting pair can go away; only Destroy cannot be undone, so the
// second half of the test skips it.
enum class Leave { SwitchOff, Destroy, MoveAway };

struct LeaveCase {
    const char* name;
    bool floorLeaves;  // else the ball leaves
    Leave how;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveTest : public PhysicsFixture, public ::testing::WithParamInterface<LeaveCase> {};

}  // namespace

TEST_P(LeaveTest, PairEndsWhenOneSideGoesAway) {
    const LeaveCase& c = GetParam();
    SceneObject ground = floor();
    SceneObject b = ball("Ball", {0.0f, 0.6f, 0.0f});
    logOn(ground);
    logOn(b);
    run(180);  // long enough for the ball to fall asleep
    // One begin for each side, as both have logs. Clearing them leaves only what the leaving
    // causes.
    ASSERT_EQ(journal.size(), 2u);
    journal.clear();

    SceneObject leaving = c.floorLeaves ? ground : b;
    const std::string stays = c.floorLeaves ? "Ball" : "Floor";
    const std::string goes = c.floorLeaves ? "Floor" : "Ball";
    // Kept so that the leaving side can be put back where it was.
    const Vec3 home = leaving.position();
    if (c.how == Leave::SwitchOff) leaving.setActive(false);
    else if (c.how == Leave::Destroy) scene.destroy(leaving);
    else leaving.setPosition(home + Vec3(0.0f, 0.0f, 50.0f));
    run(30);

    // The side that stays hears of the end exactly once, whether the other was switched off, moved
    // or destroyed.
    EXPECT_EQ(linesOf(stays), (std::vector<std::string>{stays + " end " + goes}));
    if (c.how != Leave::Destroy) {
        EXPECT_EQ(linesOf(goes), (std::vector<std::string>{goes + " end " + stays})) << "still alive, so told too";
    } else {
        EXPECT_TRUE(linesOf(goes).empty());
    }
    if (c.floorLeaves) {
        EXPECT_LT(b.position().y, 0.0f) << "a resting body wakes when its floor goes";
    }

    if (c.how != Leave::Destroy) {
        journal.clear();
        // Makes no difference after MoveAway, where the object was never switched off.
        leaving.setActive(true);
        leaving.setPosition(home);
        // Without its floor the ball has been falling, so it has to be set above the floor again
        // to meet it.
        if (c.floorLeaves) b.setPosition({0.0f, 0.6f, 0.0f});
        run(30);
        EXPECT_EQ(linesOf(stays), (std::vector<std::string>{stays + " begin " + goes})) << "and meets again";
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, LeaveTest,
                         ::testing::Values(LeaveCase{"FloorSwitchedOff", true, Leave::SwitchOff},
                                           LeaveCase{"FloorDestroyed", true, Leave::Destroy},
                                           LeaveCase{"BallSwitchedOff", false, Leave::SwitchOff},
                                           LeaveCase{"BallDestroyed", false, Leave::Destroy},
                                           LeaveCase{"FloorMovedAway", true, Leave::MoveAway}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(PhysicsFixture, HandlerSwitchingTheOtherSideOffGetsItsEndAfterItsBegin) {
    SceneObject pit = floor("Fall");
    logOn(pit);
    SceneObject b = ball("Ball", {0.0f, 1.0f, 0.0f});
    // The ball is switched off while its begin is still being reported. Both sides must
    // nevertheless see a begin followed by an end, including the floor, whose own begin may still
    // be waiting.
    logOn(b).onBegin = [](const ContactReport& r) { r.other.setActive(false); };
    run(60);
    EXPECT_EQ(linesOf("Ball"), (std::vector<std::string>{"Ball begin Fall", "Ball end Fall"}));
    EXPECT_EQ(linesOf("Fall"), (std::vector<std::string>{"Fall begin Ball", "Fall end Ball"}));
    EXPECT_LT(b.position().y, 0.0f);
}

TEST_F(PhysicsFixture, BeginNotYetDeliveredIsDroppedWhenAHandlerSwitchesThatSideOff) {
    SceneObject left = floor("Left", {-1.0f, -0.5f, 0.0f}, {2.0f, 1.0f, 4.0f});
    SceneObject right = floor("Right", {1.0f, -0.5f, 0.0f}, {2.0f, 1.0f, 4.0f});
    logOn(left);
    logOn(right);
    SceneObject runner = cube("Runner", {0.0f, 1.0f, 0.0f});
    // The first floor touched switches the other off before its report.
    logOn(runner).onBegin = [&](const ContactReport& r) { (r.other == left ? right : left).setActive(false); };
    run(60);
    const std::vector<std::string> lines = linesOf("Runner");
    ASSERT_EQ(lines.size(), 1u) << "no begin, and so no end, for the floor switched off first";
    // The test does not rely on which floor is reported first: it reads that from the one line and
    // works out the dropped floor from it.
    const std::string kept = lines[0] == "Runner begin Left" ? "Left" : "Right";
    const std::string dropped = kept == "Left" ? "Right" : "Left";
    // The dropped floor's own log must be silent too, as neither side of that pair was told of a
    // begin.
    EXPECT_EQ(linesOf(dropped), std::vector<std::string>{});
    EXPECT_EQ(linesOf(kept), (std::vector<std::string>{kept + " begin Runner"}));
}

TEST_F(PhysicsFixture, HandlerDestroyingItsOwnObjectIsSafe) {
    SceneObject ground = floor();
    logOn(ground);
    for (int i = 0; i < 3; ++i) {
        SceneObject b = ball("Ball" + std::to_string(i), {static_cast<float>(i) * 1.5f, 1.0f, 0.0f});
        // The handle is captured by value because the handler runs long after this loop iteration
        // has ended. It is used once more after the destroy, so a call on an object already
        // destroyed has to be harmless here.
        logOn(b).onBegin = [this, b](const ContactReport&) {
            scene.destroy(b);
            b.setActive(false);
        };
    }
    run(60);
    // Three balls with a begin and an end each; the floor is told of the end although the ball is
    // gone.
    EXPECT_EQ(linesOf("Floor").size(), 6u);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Ball" + std::to_string(i);
        EXPECT_EQ(count(journal, "Floor begin " + name), 1);
        EXPECT_EQ(count(journal, "Floor end " + name), 1);
    }
    // Only the floor is left, so each destroy really took its ball out of the scene.
    EXPECT_EQ(scene.objectCount(), 1u);
}
