/*
 * Drives a waypoint mover frame by frame along small paths and checks the order of its arrivals,
 * its messages, waits, speeds, steering, backdrop and braking. A test typically builds a path,
 * attaches a mover to the shared runner object, sets its fields before the first frame and then
 * reads the messages the recorder has gathered. Handlers hung on the recorder run inside the
 * mover's tick, which lets a test suspend, redirect or disable it in the middle of an arrival. A
 * current waypoint of -1 means the path is over. A frame is 1/60 second, so a speed of 30 covers
 * 0.5 units per frame.
 */
#include "PathTestScene.h"

#include "game/GameController.h"

#include "engine/physics/Physics.h"

#include <cmath>

namespace {

using engine::Vec3;
using pathtest::PathTest;
using pathtest::WaypointSpec;

class CWaypointMoverTest : public PathTest {};

// ---- loop styles ----

struct LoopCase {
    const char* name;
    LoopType loop;
    // Matters to SeveralTimes, where 0 and 1 both give a single pass; the other styles are run
    // with 0.
    int numberOfLoops;
    std::vector<std::string> expected;  // the arrivals seen within the frames run
    bool ends;                          // the path is over by then
};

class CWaypointMoverLoopTest : public PathTest, public ::testing::WithParamInterface<LoopCase> {};

// A finite style gets room for two arrivals beyond the expected ones, so the loop does not stop at
// the last expected message and a path that wrongly went on would show extra entries. An endless
// style stops as soon as the expected number is in.
TEST_P(CWaypointMoverLoopTest, VisitsWaypointsInLoopOrder) {
    const LoopCase& c = GetParam();
    CWaypointMover& mover = makeMover(straightPath());
    mover.loopingType = c.loop;
    mover.numberOfLoops = c.numberOfLoops;
    // Legs are 6 units (12 frames) at most; stop early for the endless styles.
    for (int i = 0; i < 400 && arrivals().size() < c.expected.size() + (c.ends ? 2 : 0); ++i) frame();
    std::vector<std::string> got = arrivals();
    // Only the opening of an endless run is compared. The min keeps a run that fell short from
    // being padded with empty strings.
    if (!c.ends) got.resize(std::min(got.size(), c.expected.size()));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(mover.currentWaypoint == -1, c.ends);
    if (c.ends) {
        EXPECT_FALSE(mover.isMoving());
    }
}

// PingPong turns round by arriving at the end waypoint a second time, hence arrive2 and arrive0
// twice in a row. Cycled goes from the last waypoint straight back to the first.
INSTANTIATE_TEST_SUITE_P(
    Styles, CWaypointMoverLoopTest,
    ::testing::Values(LoopCase{"Once", LoopType::Once, 0, {"arrive0", "arrive1", "arrive2"}, true},
                      LoopCase{"Cycled",
                               LoopType::Cycled,
                               0,
                               {"arrive0", "arrive1", "arrive2", "arrive0", "arrive1", "arrive2", "arrive0"},
                               false},
                      LoopCase{"PingPong",
                               LoopType::PingPong,
                               0,
                               {"arrive0", "arrive1", "arrive2", "arrive2", "arrive1", "arrive0", "arrive0", "arrive1"},
                               false},
                      LoopCase{"SeveralTimesTwo",
                               LoopType::SeveralTimes,
                               2,
                               {"arrive0", "arrive1", "arrive2", "arrive0", "arrive1", "arrive2"},
                               true},
                      LoopCase{"SeveralTimesOne", LoopType::SeveralTimes, 1, {"arrive0", "arrive1", "arrive2"}, true},
                      LoopCase{"SeveralTimesZero", LoopType::SeveralTimes, 0, {"arrive0", "arrive1", "arrive2"}, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CWaypointMoverTest, SecondRunOfSeveralTimesMakesOnePass) {
    CWaypointMover& mover = makeMover(straightPath());
    mover.loopingType = LoopType::SeveralTimes;
    mover.numberOfLoops = 2;
    frames(200);
    ASSERT_EQ(arrivals().size(), 6u);
    // Two passes over three waypoints gave 6 arrivals. reset() starts the path again but does not
    // bring the used passes back, so the second run adds 3 and not 6.
    mover.reset();
    frames(200);
    EXPECT_EQ(arrivals().size(), 9u);
    EXPECT_EQ(mover.currentWaypoint, -1);
}

// ---- arrival and exit message timing ----

TEST_F(CWaypointMoverTest, ExitMessageFollowsOnTheNextFrameUnderWay) {
    makeMover(straightPath());
    std::vector<std::pair<int, std::string>> timeline;
    // Declared outside the loop because the handler reads it by reference, to stamp each message
    // with the frame that sent it.
    int frameNo = 0;
    recorder->onMessage = [&](std::string_view m) { timeline.emplace_back(frameNo, std::string(m)); };
    for (frameNo = 0; frameNo < 60; ++frameNo) frame();

    std::vector<std::string> order;
    for (const auto& [f, m] : timeline) order.push_back(m);
    // The last waypoint of a path run once never sends its exit message.
    EXPECT_EQ(order, (std::vector<std::string>{"arrive0", "exit0", "arrive1", "exit1", "arrive2"}));
    ASSERT_EQ(timeline.size(), 5u);
    EXPECT_EQ(timeline[1].first, timeline[0].first + 1);
    EXPECT_EQ(timeline[3].first, timeline[2].first + 1);
}

// The exit message needs the mover to be still near the waypoint it leaves. At z = 1.2 the runner
// is 0.2 beyond the activation distance of 1, so exit0 is lost for good, while exit1 shows that
// later waypoints are not affected.
TEST_F(CWaypointMoverTest, ExitMessageIsDroppedOnceTheMoverIsFarFromTheWaypoint) {
    CWaypointMover& mover = makeMover(straightPath());
    recorder->onMessage = [&](std::string_view m) {
        // Pushed beyond the activation distance, yet still short of waypoint 1.
        if (m == "arrive0") runner.setPosition({0.0f, 0.0f, 1.2f});
    };
    frames(30);
    EXPECT_EQ(arrivals(), (std::vector<std::string>{"arrive0", "arrive1", "arrive2"}));
    EXPECT_EQ(std::count(recorder->received.begin(), recorder->received.end(), "exit0"), 0);
    EXPECT_EQ(std::count(recorder->received.begin(), recorder->received.end(), "exit1"), 1);
    EXPECT_EQ(mover.currentWaypoint, -1);
}

// Suspending inside the arrival handler takes hold before exit0 is due. The message is kept, not
// dropped, and goes out in the first frame after the release.
TEST_F(CWaypointMoverTest, ExitMessageWaitsWhileTheMoverIsHeld) {
    CWaypointMover& mover = makeMover(straightPath());
    recorder->onMessage = [&](std::string_view m) {
        if (m == "arrive0") mover.Suspend(true);
    };
    frames(10);
    EXPECT_EQ(recorder->received, (std::vector<std::string>{"arrive0"}));
    mover.Suspend(false);
    frame();
    EXPECT_EQ(recorder->received, (std::vector<std::string>{"arrive0", "exit0"}));
}

TEST_F(CWaypointMoverTest, UnansweredAndEmptyMessagesAreHarmless) {
    CWaypointsHolder& path = makePath("Path", {{{0, 0, 0}, "", ""}, {{0, 0, 3}, "nobodyAnswers", ""}, {{0, 0, 6}}});
    const engine::SceneObject mute = scene.createObject("Mute");
    auto& mover = mute.addBehaviour<CWaypointMover>();
    mover.waypointsHolder = engine::Ref<CWaypointsHolder>(&path);
    mover.followingType = FollowType::Facing;
    mover.movementSpeed = 30.0f;
    mover.enable = true;
    frames(60);
    EXPECT_EQ(mover.currentWaypoint, -1);
    // Arrival counts from within 1 unit, so the mover may end short of the last waypoint by up to
    // that distance.
    EXPECT_TRUE(engine::math::nearlyEqual(mute.position(), {0.0f, 0.0f, 6.0f}, 1.0f));
}

// ---- arrival rules ----

struct ReachCase {
    const char* name;
    Vec3 mover;
    Vec3 waypoint;
    Vec3 moverAfterStart;  // where the mover is put before the first tick
    bool reached;
};

class CWaypointMoverReachTest : public PathTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(CWaypointMoverReachTest, ActivationDistanceIsStrictAndThreeDimensional) {
    const ReachCase& c = GetParam();
    CWaypointsHolder& path = makePath("Path", {{c.waypoint, "arrive0"}, {{0, 0, 50}}});
    CWaypointMover& mover = makeMover(path);
    mover.MoveOnWayImmediately = false;
    // With no speed and the second waypoint 50 units off, only the position set below decides
    // whether the mover arrives.
    mover.movementSpeed = 0.0f;
    runner.setPosition(c.mover);
    scene.startPending();  // the target is taken here, with the mover's own height
    runner.setPosition(c.moverAfterStart);
    frame();
    EXPECT_EQ(!recorder->received.empty(), c.reached);
}

// The activation distance is 1. IgnoredHeight aims at (0, 0, 0.5), because the target takes the
// mover's height 0 instead of 7, and so is 0.5 away. RoseAfterTargetWasSet keeps its target at
// height 0 while the mover goes up to 2, which leaves a gap of 2.
INSTANTIATE_TEST_SUITE_P(Cases, CWaypointMoverReachTest,
                         ::testing::Values(ReachCase{"ExactlyAtDistance", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, false},
                                           ReachCase{"JustInside", {0, 0, 0}, {0, 0, 0.99f}, {0, 0, 0}, true},
                                           // The waypoint's height is ignored when the target is set...
                                           ReachCase{"IgnoredHeight", {0, 0, 0}, {0, 7, 0.5f}, {0, 0, 0}, true},
                                           // ...but a mover that rises afterwards is farther from the frozen target.
                                           ReachCase{"RoseAfterTargetWasSet", {0, 0, 0}, {0, 0, 0}, {0, 2, 0}, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CWaypointMoverTest, DelayHoldsForGameTimeAndStandsStillWhilePaused) {
    CWaypointsHolder& path = makePath("Path", {{{0, 0, 0}, "arrive0", "", 2.0f}, {{0, 0, 30}, "arrive1"}});
    CWaypointMover& mover = makeMover(path);
    frame();
    ASSERT_EQ(arrivals().size(), 1u);
    const float arrivedAt = engine::time::now();
    // The arrival tick itself still takes its follow step; the wait starts after it.
    const Vec3 waitingAt = runner.position();

    engine::time::setScale(0.0f);
    // At normal scale 180 frames are 3 seconds, longer than the 2 second delay, so a wait that
    // ignored the time scale would run out here.
    frames(180);
    engine::time::setScale(1.0f);
    EXPECT_FALSE(mover.isMoving());
    EXPECT_EQ(runner.position(), waitingAt);

    while (engine::time::now() < arrivedAt + 1.95f) {
        frame();
        ASSERT_FALSE(mover.isMoving());
    }
    EXPECT_EQ(runner.position(), waitingAt);
    // Ten frames add about 0.17 seconds to the 1.95 already waited, which passes the 2 second
    // mark.
    frames(10);
    EXPECT_TRUE(mover.isMoving());
    EXPECT_GT(runner.position().z, waitingAt.z);
}

// The last number of a spec is the speed handed over on arrival. Waypoint 0 gives 0 and leaves 30
// in force; waypoint 1 gives 12, which replaces the 20 set by hand and becomes the initial speed
// too; waypoint 2 gives -1, which is ignored just like 0.
TEST_F(CWaypointMoverTest, NewMoverSpeedSetsBothSpeedsAndZeroLeavesThemAlone) {
    CWaypointsHolder& path = makePath("Path", {{{0, 0, 0}, "", "", 0.0f, 0.0f},
                                               {{0, 0, 3}, "", "", 0.0f, 12.0f},
                                               {{0, 0, 6}, "", "", 0.0f, -1.0f},
                                               {{0, 0, 9}}});
    CWaypointMover& mover = makeMover(path);
    frame();
    EXPECT_EQ(mover.movementSpeed, 30.0f);
    mover.movementSpeed = 20.0f;  // as the boost switch does
    // The index moves to 2 on arrival at waypoint 1, so that waypoint's speed is already in force
    // here.
    ASSERT_TRUE(runUntil([&] { return mover.currentWaypoint == 2; }));
    EXPECT_EQ(mover.movementSpeed, 12.0f);
    EXPECT_EQ(mover.initialMovementSpeed, 12.0f);
    ASSERT_TRUE(runUntil([&] { return mover.currentWaypoint == 3; }));
    EXPECT_EQ(mover.movementSpeed, 12.0f);
}

// The handler swaps the path and calls reset() in the middle of an arrival. reset() sets the index
// to 0, then the arrival still in progress moves it on to 1, so the mover never travels to
// waypoint 0 of the new path, though that waypoint's speed of 15 applies. Here waypoint 0 lies at
// (0, 0, 3), the same place as the waypoint that triggers the switch.
TEST_F(CWaypointMoverTest, HandOverInsideArrivalHeadsForWaypointOneOfTheNewPath) {
    CWaypointsHolder& first = makePath("First", {{{0, 0, 0}}, {{0, 0, 3}, "event1"}, {{0, 0, 6}}});
    CWaypointsHolder& second =
        makePath("Second", {{{0, 0, 3}, "", "", 0.0f, 15.0f}, {{10, 0, 3}, "arrive1"}, {{20, 0, 3}}});
    CWaypointMover& mover = makeMover(first);
    mover.MoveOnWayImmediately = false;
    recorder->onMessage = [&](std::string_view m) {
        if (m != "event1") return;
        mover.waypointsHolder = engine::Ref<CWaypointsHolder>(&second);
        mover.reset();
    };
    ASSERT_TRUE(runUntil([&] { return mover.waypointsHolder.get() == &second; }));
    EXPECT_EQ(mover.currentWaypoint, 1);
    EXPECT_EQ(mover.previousWaypoint, 0);
    EXPECT_EQ(mover.movementSpeed, 15.0f);
    EXPECT_EQ(mover.targetPosition, (Vec3{10.0f, 0.0f, 3.0f}));
    // The follow step of the same tick already turned toward the new target.
    EXPECT_GT(runner.forward().x, 0.99f);
}

TEST_F(CWaypointMoverTest, EmptySlotWarnsAndRepeatsTheArrivalUntilReplaced) {
    CWaypointsHolder& path = straightPath("Broken", 3);
    // Lets the holder gather its waypoints first, so that the gap is made in the finished list.
    frame();
    path.waypoints[1] = {};
    CWaypointMover& mover = makeMover(path);
    // Waypoint 0 is reached but slot 1 offers no next target, so the index stays 0 and each of the
    // three frames arrives and warns again.
    frames(3);
    EXPECT_EQ(mover.currentWaypoint, 0);
    EXPECT_EQ(arrivals(), (std::vector<std::string>(3, "arrive0")));
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0], "Waypoint is missed in Broken");
}

TEST_F(CWaypointMoverTest, ReturnToPreviousWaypointArrivesThereAgain) {
    CWaypointMover& mover = makeMover(straightPath());
    ASSERT_TRUE(runUntil([&] { return arrivals().size() == 2; }));
    frames(3);
    // The mover is on its way to waypoint 2. The call puts it back on waypoint 1 at once, without
    // travel, and makes that the current one, so the next frame is an arrival there and repeats
    // its message.
    mover.ReturnToPreviousWaypoint();
    EXPECT_EQ(runner.position(), (Vec3{0.0f, 0.0f, 3.0f}));
    EXPECT_EQ(mover.currentWaypoint, 1);
    frame();
    EXPECT_EQ(arrivals(), (std::vector<std::string>{"arrive0", "arrive1", "arrive1"}));
    EXPECT_EQ(mover.currentWaypoint, 2);
}

// The first target and the one set by reset() differ in height: at start the mover's own height 0
// is used, while reset() takes the waypoint's full position with height 5.
TEST_F(CWaypointMoverTest, ResetAfterTheEndTakesWaypointZeroWithItsOwnHeight) {
    CWaypointsHolder& path = makePath("Path", {{{0, 5, 0}, "arrive0"}, {{0, 5, 3}, "arrive1"}});
    CWaypointMover& mover = makeMover(path);
    mover.MoveOnWayImmediately = false;
    frame();
    EXPECT_EQ(mover.targetPosition.y, 0.0f);  // set at start, with the mover's height
    frames(60);
    ASSERT_EQ(mover.currentWaypoint, -1);
    // Held on purpose, to show that reset() also lifts a suspension.
    mover.Suspend(true);
    mover.reset();
    EXPECT_EQ(mover.currentWaypoint, 0);
    EXPECT_FALSE(mover.suspended);
    EXPECT_EQ(mover.targetPosition, (Vec3{0.0f, 5.0f, 0.0f}));
}

// ---- follow styles ----

TEST_F(CWaypointMoverTest, SmoothFacingTurnsByDampingTimesDeltaOfTheRemainingTurn) {
    // The runner faces +z, so a waypoint far out on +x asks for a turn of 90 degrees. The damping
    // share is taken from what is left of the turn, so following frames turn by less and less.
    CWaypointsHolder& path = makePath("Path", {{{100, 0, 0}}});
    CWaypointMover& mover = makeMover(path);
    mover.MoveOnWayImmediately = false;
    mover.followingType = FollowType::SmoothFacing;
    mover.damping = 3.0f;
    mover.movementSpeed = 6.0f;
    frame();
    // 3 × 1/60 of a quarter turn is 4.5 degrees; then 0.1 units along the new heading.
    EXPECT_NEAR(runner.eulerAngles().y, 4.5f, 1e-3f);
    const float yaw = glm::radians(4.5f);
    EXPECT_TRUE(engine::math::nearlyEqual(runner.position(), {0.1f * std::sin(yaw), 0.0f, 0.1f * std::cos(yaw)}));
}

TEST_F(CWaypointMoverTest, FacingTurnsAtOnceAndSimpleEasesWithoutTurning) {
    CWaypointsHolder& path = makePath("Path", {{{0, 0, 10}}});
    CWaypointMover& facing = makeMover(path);
    facing.MoveOnWayImmediately = false;
    // Straight to the +x side of the waypoint, so the mover must head for -x, a yaw of 270
    // degrees, and one step of 0.5 takes it from 10 to 9.5.
    runner.setPosition({10.0f, 0.0f, 10.0f});
    frame();
    EXPECT_NEAR(runner.eulerAngles().y, 270.0f, 1e-3f);
    EXPECT_TRUE(engine::math::nearlyEqual(runner.position(), {9.5f, 0.0f, 10.0f}));

    // followingType is not set for this mover, so this half also pins Simple as the style a fresh
    // mover starts with.
    const engine::SceneObject simple = scene.createObject("Simple");
    auto& easing = simple.addBehaviour<CWaypointMover>();
    easing.waypointsHolder = engine::Ref<CWaypointsHolder>(&path);
    easing.movementSpeed = 0.5f;  // seconds of smoothing
    easing.enable = true;
    simple.setPosition({10.0f, 0.0f, 10.0f});
    frame();
    const float firstStep = 10.0f - simple.position().x;
    EXPECT_GT(firstStep, 0.0f);
    EXPECT_LT(firstStep, 1.0f);
    EXPECT_EQ(simple.eulerAngles().y, 0.0f);
    // These 3 seconds are six smoothing times, enough to come within 1 unit; arriving at the only
    // waypoint ends the path.
    frames(180);
    EXPECT_LT(std::abs(simple.position().x), 1.0f);
    EXPECT_EQ(easing.currentWaypoint, -1);
}

// With dynamicWaypointsUpdate on, the target follows the waypoint as it moves but keeps the
// mover's height. A hold stops the steps, not this update or the turn: from z = 0.5 the direction
// to (10, 0, 0) has an x of about 0.999.
TEST_F(CWaypointMoverTest, DynamicWaypointIsFollowedAndFacedEvenWhileHeld) {
    CWaypointsHolder& path = makePath("Path", {{{0, 0, 10}}, {{0, 0, 20}}});
    CWaypointMover& mover = makeMover(path);
    mover.MoveOnWayImmediately = false;
    mover.dynamicWaypointsUpdate = true;
    frame();
    mover.Suspend(true);
    path.at(0)->object().setPosition({10.0f, 0.0f, 0.0f});
    frame();
    EXPECT_EQ(mover.targetPosition, (Vec3{10.0f, runner.position().y, 0.0f}));
    EXPECT_GT(runner.forward().x, 0.99f);
}

// ---- switches, backdrop and collision prevention ----

class CWaypointMoverBackdropTest : public PathTest {
protected:
    // Supplies the controller, backdrop and character that the mover works with when it places the
    // backdrop. The character's height of 2 belongs to the backdrop height of -28 expected below,
    // so change them together.
    CWaypointMoverBackdropTest() {
        const engine::SceneObject controllerObject = scene.createObject("GameController");
        controllerObject.setActive(false);  // only the instance is wanted, not its scene machine
        gc = &controllerObject.addBehaviour<GameController>();
        gc->earthObj = scene.createObject("Earth");
        gc->character = scene.createObject("Character");
        gc->character.setPosition({0.0f, 2.0f, 0.0f});
    }
    GameController* gc = nullptr;
};

// Disabling and holding are different switches. A disabled mover takes no step, sends no message
// and leaves the backdrop alone; a held one stands still but goes on bringing the backdrop to its
// own x and z.
TEST_F(CWaypointMoverBackdropTest, DisabledMoverNeitherMovesNorPlacesTheBackdrop) {
    CWaypointMover& mover = makeMover(straightPath());
    mover.enable = false;
    mover.MoveOnWayImmediately = false;
    runner.setPosition({4.0f, 0.0f, -1.0f});
    frames(5);
    EXPECT_EQ(runner.position(), (Vec3{4.0f, 0.0f, -1.0f}));
    EXPECT_EQ(gc->earthObj.position(), (Vec3{0.0f}));
    EXPECT_TRUE(recorder->received.empty());

    mover.enable = true;
    mover.Suspend(true);
    frame();
    EXPECT_EQ(gc->earthObj.position(), (Vec3{4.0f, -28.0f, -1.0f}));
    EXPECT_FALSE(mover.isMoving());
}

// Clearing enable inside a message takes effect from the next tick. The current tick still takes
// its follow step and then places the backdrop for the new position, so the two do not end up a
// step apart.
TEST_F(CWaypointMoverBackdropTest, StopFromAMessageLetsTheTickFinish) {
    CWaypointMover& mover = makeMover(straightPath());
    recorder->onMessage = [&](std::string_view m) {
        if (m == "arrive1") mover.enable = false;
    };
    Vec3 before{0.0f};
    ASSERT_TRUE(runUntil([&] {
        if (arrivals().size() == 2) return true;
        // Not updated once arrive1 has come, so it keeps the position from before the stopping
        // tick.
        before = runner.position();
        return false;
    }));
    const Vec3 stoppedAt = runner.position();
    EXPECT_GT(stoppedAt.z, before.z);  // the follow step of that tick still ran
    EXPECT_EQ(gc->earthObj.position(), (Vec3{stoppedAt.x, -28.0f, stoppedAt.z}));
    frames(5);
    EXPECT_EQ(runner.position(), stoppedAt);
}

class CWaypointMoverCollisionTest : public PathTest {
protected:
    // A wide wall whose near face lies `distance` ahead of the mover's start.
    void wallAhead(float distance) {
        wall = scene.createObject("Wall");
        // The box is 1 unit deep; adding half of that puts its near face, not its centre, at the
        // given distance.
        wall.setPosition({0.0f, 0.0f, distance + 0.5f});
        auto& box = wall.addBehaviour<engine::Collider>();
        box.size = {20.0f, 20.0f, 1.0f};
    }
    CWaypointMover& braking(bool smooth) {
        CWaypointMover& mover = makeMover(makePath("Path", {{{0, 0, 0}}, {{0, 0, 100}}}));
        mover.MoveOnWayImmediately = false;
        // Set before the first frame, so that 10 is also the speed that braking scales from and
        // returns to.
        mover.movementSpeed = 10.0f;
        mover.preventCollisionDistance = 6.0f;
        mover.smoothCollisionPreventing = smooth;
        runner.setPosition({0.0f, 0.0f, 0.0f});
        return mover;
    }
    engine::SceneObject wall;
};

// Within 6 units of an obstacle the speed becomes the initial speed times gap / 6: a gap of 3
// gives 10 × 3 / 6 = 5, and a gap of 0.8 gives about 1.33. The factor applies to the initial 10,
// not to the already lowered 5, which would give 0.67.
TEST_F(CWaypointMoverCollisionTest, SmoothBrakingScalesSpeedWithTheDistanceAhead) {
    wallAhead(3.0f);
    CWaypointMover& mover = braking(true);
    mover.followingType = FollowType::Facing;
    mover.movementSpeed = 10.0f;
    frame();
    EXPECT_NEAR(mover.movementSpeed, 5.0f, 0.05f);
    EXPECT_TRUE(mover.isMoving());

    wall.setPosition({0.0f, 0.0f, runner.position().z + 0.8f + 0.5f});
    frame();
    EXPECT_NEAR(mover.movementSpeed, 10.0f * 0.8f / 6.0f, 0.05f);
    // This close to the wall the mover counts as stopped although its speed is not zero.
    EXPECT_FALSE(mover.isMoving());

    wall.setActive(false);
    frame();
    EXPECT_EQ(mover.movementSpeed, 10.0f);
    EXPECT_TRUE(mover.isMoving());
}

TEST_F(CWaypointMoverCollisionTest, HardBrakingHoldsWithoutTouchingTheSpeed) {
    wallAhead(4.0f);
    CWaypointMover& mover = braking(false);
    frame();
    // Read after the first frame, so only the frames after it must stand still. A gap of 4 is
    // under the limit of 6, which in this mode stops the mover outright instead of lowering its
    // speed.
    const Vec3 start = runner.position();
    frames(5);
    EXPECT_FALSE(mover.isMoving());
    EXPECT_EQ(mover.movementSpeed, 10.0f);
    EXPECT_EQ(runner.position(), start);
}

// The mover freezes the rotation of a body on its own object, which leaves the heading to the
// follow step alone.
TEST_F(CWaypointMoverTest, PhysicsNeverTurnsTheMovingObject) {
    CWaypointMover& mover = makeMover(straightPath());
    auto& body = runner.addBehaviour<engine::RigidBody>();
    body.useGravity = false;
    frame();
    EXPECT_TRUE(body.freezeRotation);
    EXPECT_EQ(mover.initialMovementSpeed, 30.0f);
}

// Covers both ways of having no path: no holder at all, where reset() and
// ReturnToPreviousWaypoint() must do nothing either, and a holder without waypoints.
TEST_F(CWaypointMoverTest, PathlessMoverWaitsWithoutFault) {
    const engine::SceneObject lone = scene.createObject("Lone");
    auto& mover = lone.addBehaviour<CWaypointMover>();
    mover.enable = true;
    frames(3);
    mover.reset();
    mover.ReturnToPreviousWaypoint();
    frame();
    EXPECT_FALSE(mover.isMoving());
    EXPECT_EQ(lone.position(), (Vec3{0.0f}));

    CWaypointsHolder& empty = makePath("Empty", {});
    mover.waypointsHolder = engine::Ref<CWaypointsHolder>(&empty);
    frames(3);
    EXPECT_FALSE(mover.isMoving());
}

}  // namespace
