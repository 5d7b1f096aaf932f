/*
 * These tests drive the character's contact, trigger, animation and slide handling by calling its
 * callbacks directly, without waiting for physics. The fixture supplies the character with its
 * game controller, HUD, mover and animator, and the tests read the effects from those. Two pieces
 * of state decide most outcomes: the current scene, which says whether the run is on, and the
 * ground count, which says whether the figure stands on something. Tests that need a certain scene
 * or count set it before the callback, since the reaction depends on it at that moment.
 */
#include "RunnerFixture.h"

#include <map>

namespace {

using coursetest::RunnerFixture;

class CharaControllerTest : public RunnerFixture {};

// The figure is presumed to stand on a floor before one is reported. ClearGroundCount() goes back
// to that presumption, so it sets the count to 1, not 0. It also ends the jump and the slide but
// leaves slidingTime as it was, here 0.7.
TEST_F(CharaControllerTest, CountsAsGroundedWithoutAnyContact) {
    EXPECT_TRUE(chara->isGround());
    chara->_isGroundCount = 0;
    chara->isJump = true;
    chara->isSliding = true;
    chara->slidingTime = 0.7f;
    chara->ClearGroundCount();
    EXPECT_TRUE(chara->isGround());
    EXPECT_EQ(chara->_isGroundCount, 1);
    EXPECT_FALSE(chara->isJump);
    EXPECT_FALSE(chara->isSliding);
    EXPECT_EQ(chara->slidingTime, 0.7f);
}

TEST_F(CharaControllerTest, FloorContactsAreCountedAndNeverGoBelowZero) {
    const engine::SceneObject a = makeObject("FloorA", "Floor");
    const engine::SceneObject b = makeObject("FloorB", "Floor");
    chara->_isGroundCount = 0;
    chara->isJump = true;
    chara->onContactBegin(contactWith(a));
    chara->onContactBegin(contactWith(b));
    EXPECT_EQ(chara->_isGroundCount, 2);
    EXPECT_FALSE(chara->isJump);
    chara->onContactEnd(contactWith(a));
    EXPECT_TRUE(chara->isGround());
    chara->onContactEnd(contactWith(b));
    EXPECT_FALSE(chara->isGround());
    // A second end for the same floor must not push the count to -1, or the next landing would
    // only bring it back to 0 and the figure would seem airborne.
    chara->onContactEnd(contactWith(b));
    EXPECT_EQ(chara->_isGroundCount, 0);
    // Ends of other contacts leave the count alone.
    chara->_isGroundCount = 1;
    chara->onContactEnd(contactWith(makeObject("Rock", "Jama")));
    EXPECT_EQ(chara->_isGroundCount, 1);
}

TEST_F(CharaControllerTest, ContactsOutsideTheRunAreNotActedOnAndEndsStillCount) {
    const engine::SceneObject floor = makeObject("Floor", "Floor");
    const engine::SceneObject rock = makeObject("Rock", "Jama");
    const engine::SceneObject fall = makeObject("Fall");
    gc->scene = GameScene::STARTDEMO3;
    chara->onContactBegin(contactWith(floor));
    chara->onContactBegin(contactWith(rock));
    chara->onContactBegin(contactWith(fall));
    // Lets a frame end so that a pending destruction would have happened; the obstacle's survival
    // would prove little before that.
    frame();
    // The count was already 1 for the presumed floor. The reported floor takes its place and does
    // not make it 2, so the single end further down brings it to 0.
    EXPECT_EQ(chara->_isGroundCount, 1);
    EXPECT_TRUE(rock);
    EXPECT_TRUE(fall.activeSelf());
    EXPECT_EQ(gc->scene, GameScene::STARTDEMO3);

    gc->scene = GameScene::GAME;
    chara->onContactEnd(contactWith(floor));
    EXPECT_EQ(chara->_isGroundCount, 0);
}

// What the physics reports about the floors under the figure, one step at a
// time, and the scene each step happens in.
struct FloorStep {
    enum Kind { Touch, Leave, Reset } kind;  // Reset: the ground count is set back (wall hit, put-back)
    // A letter standing for one floor object within the case; Reset steps pass 0 because they
    // involve no floor.
    char floor;
    GameScene scene;
};

struct FloorCase {
    const char* name;
    std::vector<FloorStep> steps;
    int countAfter;
};

class CharaControllerFloorTest : public RunnerFixture, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(CharaControllerFloorTest, OnTheGroundMeansTouchingAFloor) {
    const FloorCase& c = GetParam();
    // Keeps one object per letter, so a Leave reports the very floor that an earlier Touch
    // reported.
    std::map<char, engine::SceneObject> floors;
    for (const FloorStep& step : c.steps) {
        gc->scene = step.scene;
        if (step.kind == FloorStep::Reset) {
            // The scene is set before this too, as a reset can come in the middle of a recovery.
            chara->ClearGroundCount();
            continue;
        }
        if (!floors.count(step.floor)) floors[step.floor] = makeObject(std::string("Floor") + step.floor, "Floor");
        if (step.kind == FloorStep::Touch) chara->onContactBegin(contactWith(floors[step.floor]));
        else chara->onContactEnd(contactWith(floors[step.floor]));
    }
    EXPECT_EQ(chara->_isGroundCount, c.countAfter);
    // Being grounded has to agree with the count: true above zero, false at zero.
    EXPECT_EQ(chara->isGround(), c.countAfter > 0);
}

using S = FloorStep;
constexpr GameScene kRun = GameScene::GAME;

// The rows are sequences where a bare counter would go wrong. In the first, two touches make 2, a
// reset to 1 and the end of 'a' would leave 0, though the runner still stands on 'b'; the expected
// count is 1. In the put-back row the touch of 'r' must count although the run is not on, or its
// end would cancel the touch of 'b'.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharaControllerFloorTest,
    ::testing::Values(
        // Two overlapping floors under a missed corner; the runner steps off one.
        FloorCase{
            "WallHitOnTwoFloors",
            {{S::Touch, 'a', kRun}, {S::Touch, 'b', kRun}, {S::Reset, 0, kRun}, {S::Leave, 'a', GameScene::HITWALL1}},
            1},
        FloorCase{"WallHitOnTwoFloorsThenBothLeft",
                  {{S::Touch, 'a', kRun},
                   {S::Touch, 'b', kRun},
                   {S::Reset, 0, kRun},
                   {S::Leave, 'a', kRun},
                   {S::Leave, 'b', kRun}},
                  0},
        // Put back from where it fell: the old floor ends, the respawn floor
        // is touched while the recovery still runs.
        FloorCase{"PutBackLandsBeforeTheRunResumes",
                  {{S::Touch, 'a', kRun},
                   {S::Reset, 0, GameScene::FALL1},
                   {S::Leave, 'a', GameScene::FALL3},
                   {S::Touch, 'r', GameScene::FALL3},
                   {S::Touch, 'b', kRun},
                   {S::Leave, 'r', kRun}},
                  1},
        // Set back with no floor reported: the first floor reported is the
        // presumed one, not one more.
        FloorCase{"PresumedFloorIsTheFirstReported",
                  {{S::Reset, 0, GameScene::FALL3}, {S::Touch, 'a', kRun}, {S::Leave, 'a', kRun}},
                  0},
        FloorCase{"WallHitInTheAirLandsInTheKnockBack",
                  {{S::Reset, 0, kRun}, {S::Touch, 'a', GameScene::HITWALL1}, {S::Leave, 'a', kRun}},
                  0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CharaControllerTest, ObstacleIsDestroyedAndHitsTheWallUnlessInvincible) {
    const engine::SceneObject guarded = makeObject("Rock", "Jama");
    // Invincibility spares the life and keeps the run going, but the obstacle is still removed.
    gc->invincibleTime = 2.0f;
    chara->onContactBegin(contactWith(guarded));
    // The destroyed object is looked at only after a frame has ended; its handle then reads as
    // false.
    frame();
    EXPECT_FALSE(guarded);
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_EQ(hud->life, 3);
    EXPECT_TRUE(mover->enable);

    const engine::SceneObject rock = makeObject("Rock", "Jama");
    gc->invincibleTime = 0.0f;
    // Starts in the air, so that being grounded at the end shows that the wall hit itself set the
    // count back.
    chara->_isGroundCount = 0;
    chara->onContactBegin(contactWith(rock));
    frame();
    EXPECT_FALSE(rock);
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    EXPECT_EQ(hud->life, 2);
    EXPECT_FALSE(mover->enable);
    EXPECT_TRUE(chara->isGround());
}

// The zone here has no tag and is known by its name alone. When touched as a solid it is switched
// off within the callback, so no frame is needed before checking; the trigger version below stays
// active.
TEST_F(CharaControllerTest, SolidFallZoneIsSwitchedOffAndCostsALife) {
    const engine::SceneObject fall = makeObject("Fall");
    chara->onContactBegin(contactWith(fall));
    EXPECT_FALSE(fall.activeSelf());
    EXPECT_EQ(gc->scene, GameScene::FALL1);
    EXPECT_EQ(hud->life, 2);
    EXPECT_FALSE(mover->enable);
}

struct TriggerCase {
    const char* name;
    const char* zoneName;
    GameScene scene;
    GameScene sceneAfter;
    int lifeAfter;
};

class CharaControllerTriggerTest : public RunnerFixture, public ::testing::WithParamInterface<TriggerCase> {};

// The scene when the zone is entered decides the cost. In the run a life goes, 3 to 2, and the
// fall starts. After a wall hit the fall still starts but no life is taken, and during a fall
// nothing changes. The name must match exactly: "Fall2" and "fall" have no effect.
TEST_P(CharaControllerTriggerTest, FallTriggerCostsALifeOnlyInTheRun) {
    const TriggerCase& c = GetParam();
    const engine::SceneObject zone = makeObject(c.zoneName);
    gc->scene = c.scene;
    chara->onTriggerEnter(contactWith(zone));
    EXPECT_EQ(gc->scene, c.sceneAfter);
    EXPECT_EQ(hud->life, c.lifeAfter);
    EXPECT_TRUE(zone.activeSelf());  // the zone stays armed
}

INSTANTIATE_TEST_SUITE_P(Cases, CharaControllerTriggerTest,
                         ::testing::Values(TriggerCase{"InRun", "Fall", GameScene::GAME, GameScene::FALL1, 2},
                                           TriggerCase{"AfterWallHit", "Fall", GameScene::HITWALL1, GameScene::FALL1,
                                                       3},
                                           TriggerCase{"WhileFalling", "Fall", GameScene::FALL1, GameScene::FALL1, 3},
                                           TriggerCase{"OtherName", "Fall2", GameScene::GAME, GameScene::GAME, 3},
                                           TriggerCase{"NameCaseCounts", "fall", GameScene::GAME, GameScene::GAME, 3}),
                         [](const auto& test) { return std::string(test.param.name); });

// A contact that is neither floor, obstacle nor fall zone must not count as a landing: the jump
// goes on and the ground count keeps its starting 1.
TEST_F(CharaControllerTest, OtherContactOnlyWritesItsTag) {
    const engine::SceneObject wall = makeObject("Wall", "Scenery");
    chara->isJump = true;
    chara->onContactBegin(contactWith(wall));
    EXPECT_TRUE(logged("not floor [Scenery]"));
    EXPECT_EQ(chara->_isGroundCount, 1);
    EXPECT_TRUE(chara->isJump);
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_TRUE(wall);
}

struct PoseCase {
    const char* name;
    GameScene scene;
    int groundCount;
    bool jumping;
    float speedAfter;
};

class CharaControllerPoseTest : public RunnerFixture, public ::testing::WithParamInterface<PoseCase> {};

// A held pose is an animator speed of 0. It needs all three conditions at once: the run is on, the
// ground count is 0 and a jump is under way. Each of the other rows breaks just one of them and
// expects the speed to stay 1.
TEST_P(CharaControllerPoseTest, JumpEventHoldsThePoseOnlyWhenAirborneInAJump) {
    const PoseCase& c = GetParam();
    gc->scene = c.scene;
    chara->_isGroundCount = c.groundCount;
    chara->isJump = c.jumping;
    animator->setSpeed(1.0f);
    // Sent by name through the scene, so the test also fails if the message no longer reaches the
    // method.
    scene.sendNamedMessage(character, "JumpMotionEvent");
    EXPECT_EQ(animator->speed(), c.speedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, CharaControllerPoseTest,
                         ::testing::Values(PoseCase{"Airborne", GameScene::GAME, 0, true, 0.0f},
                                           PoseCase{"StillOnGround", GameScene::GAME, 1, true, 1.0f},
                                           PoseCase{"NotJumping", GameScene::GAME, 0, false, 1.0f},
                                           PoseCase{"OutsideRun", GameScene::HITWALL1, 0, true, 1.0f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CharaControllerTest, LandingReleasesAHeldPose) {
    chara->_isGroundCount = 0;
    chara->isJump = true;
    chara->JumpMotionEvent();
    // Makes sure the pose is really held first; otherwise the speed of 1 after landing would show
    // nothing.
    ASSERT_EQ(animator->speed(), 0.0f);
    chara->onContactBegin(contactWith(makeObject("Floor", "Floor")));
    EXPECT_EQ(animator->speed(), 1.0f);
    EXPECT_FALSE(chara->isJump);
    EXPECT_TRUE(chara->isGround());
}

// The slide counts down in scaled time. 32 frames make 0.5 s, so a frame is 1/64 s, which a float
// holds exactly; that is why the times can be compared for equality.
TEST_F(CharaControllerTest, SlideLastsOneAndAHalfSecondsOfGameTime) {
    chara->isSliding = true;
    chara->slidingTime = 1.5f;
    frames(32);  // 0.5 s
    // With time stopped, 100 frames must take nothing off the 1.0 s that is left.
    engine::time::setScale(0.0f);
    frames(100);
    engine::time::setScale(1.0f);
    EXPECT_TRUE(chara->isSliding);
    EXPECT_EQ(chara->slidingTime, 1.0f);
    // 63 of the remaining 64 frames leave 1/64 s, so the slide is still on; the next frame brings
    // it to exactly 0 and ends it.
    frames(63);
    EXPECT_TRUE(chara->isSliding);
    frame();
    EXPECT_FALSE(chara->isSliding);
    EXPECT_EQ(chara->slidingTime, 0.0f);
}

}  // namespace
