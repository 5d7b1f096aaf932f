/*
 * The controller's actions are called directly on a started easy run, and their effects are read
 * from its state and from recorded log lines, triggers and sounds. Log lines can be checked right
 * after an action, while triggers and sounds are gathered by collectTrace() first. Jumps and
 * slides are tested for when they are refused, corners for how long a swipe is remembered, and
 * hits and falls for what they reset and what they cost. Time moves only through frame() and
 * frames(), at 64 frames to the second. The last test starts a tutorial run instead, where
 * accidents cost no life.
 */
#include "support/GameFixture.h"

#include <algorithm>

namespace {

int countOf(const std::vector<std::string>& list, const std::string& name) {
    return static_cast<int>(std::count(list.begin(), list.end(), name));
}

}  // namespace

// A run of the easy stage under way, with the records cleared.
class RunnerActionsTest : public GameFixture {
protected:
    // The start of the run leaves records of its own. They are cleared last, so that tests can
    // compare whole lists of triggers and sounds.
    void SetUp() override {
        GameFixture::SetUp();
        startRun(GameMode::EASY);
        frames(4);
        clearRecords();
    }
};

TEST_F(RunnerActionsTest, JumpPushesTheFigureUp) {
    gc->Jump();
    collectTrace();
    EXPECT_TRUE(chara().isJump);
    EXPECT_EQ(triggers, std::vector<std::string>{"Jump"});
    // Stops the test here if nothing was played, because the next line reads the first entry.
    // Either of two clips is accepted.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0] == "jump1" || sounds[0] == "jump2");
    frame();
    // 350 over a mass of 70.
    EXPECT_NEAR(character.behaviour<engine::RigidBody>()->velocity().y, 5.0f, 0.1f);
}

TEST_F(RunnerActionsTest, JumpIsRefusedUnlessStandingAndFree) {
    // Each row breaks just one of the three conditions for a jump, so each is shown to be enough
    // for a refusal.
    struct Case {
        const char* what;
        bool sliding;
        bool jumping;
        int ground;
        const char* line;
    };
    const Case cases[] = {
        {"sliding", true, false, 1, "jump failed sld:true jmp:false grd:true vel:(0.0, 0.0, 0.0)"},
        {"jumping", false, true, 1, "jump failed sld:false jmp:true grd:true vel:(0.0, 0.0, 0.0)"},
        {"airborne", false, false, 0, "jump failed sld:false jmp:false grd:false vel:(0.0, 0.0, 0.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chara().isSliding = c.sliding;
        chara().isJump = c.jumping;
        // The ground state is a count: 0 is logged as grd:false and 1 as grd:true.
        chara()._isGroundCount = c.ground;
        clearRecords();
        gc->Jump();
        collectTrace();
        EXPECT_TRUE(logged(c.line));
        EXPECT_TRUE(triggers.empty());
        EXPECT_EQ(chara().isJump, c.jumping);
    }
}

TEST_F(RunnerActionsTest, ActionsOutsideTheRunAreIgnoredSilently) {
    gc->scene = GameScene::HITWALL1;
    gc->turnDir = turnDirection::none;
    gc->turnTime = 0.0f;
    gc->Jump();
    gc->Sliding();
    gc->turn(turnDirection::left);
    // Unlike a jump refused during the run, these calls do not even write a line.
    EXPECT_TRUE(logLines.empty());
    EXPECT_FALSE(chara().isJump);
    EXPECT_FALSE(chara().isSliding);
    EXPECT_EQ(gc->turnDir, turnDirection::none);
    EXPECT_FLOAT_EQ(gc->turnTime, 0.0f);
}

TEST_F(RunnerActionsTest, SlideLowersTheCameraAndLastsItsTime) {
    gc->Sliding();
    collectTrace();
    EXPECT_TRUE(chara().isSliding);
    // The figure slides for 1.5 s, while the camera has a shorter time of its own.
    EXPECT_FLOAT_EQ(chara().slidingTime, 1.5f);
    EXPECT_FLOAT_EQ(gc->gcc->slidingTime, 1.0f);
    EXPECT_EQ(triggers, std::vector<std::string>{"Sliding"});
    clearRecords();
    gc->Sliding();
    collectTrace();
    EXPECT_TRUE(logged("sliding failed"));
    EXPECT_TRUE(triggers.empty());
}

TEST_F(RunnerActionsTest, SlideIsRefusedWhileJumpingOrAirborne) {
    chara().isJump = true;
    gc->Sliding();
    EXPECT_TRUE(logged("sliding failed"));
    chara().isJump = false;
    chara()._isGroundCount = 0;
    // Without this the line from the first refusal would satisfy the second check as well.
    logLines.clear();
    gc->Sliding();
    EXPECT_TRUE(logged("sliding failed"));
    EXPECT_FALSE(chara().isSliding);
}

TEST_F(RunnerActionsTest, CornerPassesOnlyWithARecentSwipeInItsDirection) {
    struct Case {
        turnDirection swipe;
        int framesBefore;
        turnDirection corner;
        bool hit;
    };
    // At 64 frames to the second, 26 frames are about 0.41 s and 38 are about 0.59 s, so the
    // memory of a swipe must end somewhere between the two.
    const Case cases[] = {
        {turnDirection::left, 26, turnDirection::left, false},  // 0.4 s before
        {turnDirection::left, 38, turnDirection::left, true},   // 0.6 s: lapsed
        {turnDirection::right, 10, turnDirection::left, true}, {turnDirection::right, 10, turnDirection::right, false},
        {turnDirection::none, 0, turnDirection::right, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.swipe) * 100 + c.framesBefore);
        // A row that ends in a hit leaves the scene changed and the mover stopped, so both are put
        // back before the next one.
        gc->scene = GameScene::GAME;
        gc->invincibleTime = 0.0f;
        mover().enable = true;
        if (c.swipe != turnDirection::none) gc->turn(c.swipe);
        frames(c.framesBefore);
        gc->CheckCorner(c.corner);
        EXPECT_EQ(gc->scene, c.hit ? GameScene::HITWALL1 : GameScene::GAME);
        // Drops any swipe still remembered. The last row relies on this, as it makes no swipe and
        // expects a hit.
        gc->turnDir = turnDirection::none;
        gc->turnTime = 0.0f;
    }
}

TEST_F(RunnerActionsTest, OneSwipePassesTwoCornersCloseTogether) {
    gc->turn(turnDirection::left);
    frames(5);
    // Passing a corner must not use up the swipe: the second corner comes 24 frames after it,
    // about 0.38 s, and is passed on the same request.
    gc->CheckCorner(turnDirection::left);
    frames(19);  // 0.3 s later
    gc->CheckCorner(turnDirection::left);
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_EQ(hud().life, 3);
}

TEST_F(RunnerActionsTest, WallHitStopsTheRunnerAndCostsALife) {
    // Airborne, jumping and falling are set up on purpose, so the checks below show that the hit
    // clears all three.
    chara()._isGroundCount = 0;
    chara().isJump = true;
    gc->fallTime = 1.0f;
    gc->HitWall();
    collectTrace();
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    EXPECT_FALSE(mover().enable);
    EXPECT_FLOAT_EQ(gc->workF, 3.0f);
    EXPECT_EQ(hud().life, 2);
    EXPECT_TRUE(chara().isGround());
    EXPECT_FALSE(chara().isJump);
    EXPECT_FLOAT_EQ(gc->fallTime, 0.0f);
    EXPECT_EQ(triggers, std::vector<std::string>{"HitWall"});
    engine::SceneObject effect = character.child("HitEffect(Clone)");
    ASSERT_TRUE(effect);
    EXPECT_TRUE(engine::math::nearlyEqual(effect.localPosition(), {0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(countOf(sounds, "impact"), 1);
    EXPECT_EQ(countOf(sounds, "damage"), 1);
    // The impact must be heard before the damage. The counts above have established that both are
    // in the list, so neither search should run to its end.
    EXPECT_LT(std::find(sounds.begin(), sounds.end(), "impact"), std::find(sounds.begin(), sounds.end(), "damage"));
}

TEST_F(RunnerActionsTest, MissedSlideIsAHitThatKeepsTheGroundState) {
    // Two contacts and a running fall time must both survive, whereas HitWall() resets the fall
    // time and puts the runner on the ground.
    chara()._isGroundCount = 2;
    gc->fallTime = 1.0f;
    gc->CheckSliding();
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    EXPECT_EQ(hud().life, 2);
    EXPECT_EQ(chara()._isGroundCount, 2);
    EXPECT_FLOAT_EQ(gc->fallTime, 1.0f);
    engine::SceneObject effect = character.child("HitEffect(Clone)");
    ASSERT_TRUE(effect);
    EXPECT_TRUE(engine::math::nearlyEqual(effect.localPosition(), {0.0f, 2.0f, 0.0f}));
}

TEST_F(RunnerActionsTest, SlidingRunnerPassesTheSlidePoint) {
    chara().isSliding = true;
    gc->CheckSliding();
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_EQ(hud().life, 3);
}

TEST_F(RunnerActionsTest, InvincibleRunnerIgnoresHitsButNotFalls) {
    gc->invincibleTime = 2.0f;
    gc->HitWall();
    gc->CheckSliding();
    gc->CheckCorner(turnDirection::left);
    collectTrace();
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_TRUE(mover().enable);
    EXPECT_EQ(hud().life, 3);
    EXPECT_TRUE(triggers.empty());
    EXPECT_TRUE(sounds.empty());
    // A fall takes effect and costs its life although the invincible time has not run out.
    gc->Fall(true);
    EXPECT_EQ(gc->scene, GameScene::FALL1);
    EXPECT_EQ(hud().life, 2);
}

TEST_F(RunnerActionsTest, FallWithoutLosingALife) {
    // The argument decides whether a life is lost; the scene change and the 3 s wait come either
    // way.
    gc->Fall(false);
    collectTrace();
    EXPECT_EQ(gc->scene, GameScene::FALL1);
    EXPECT_FALSE(mover().enable);
    EXPECT_FLOAT_EQ(gc->workF, 3.0f);
    EXPECT_EQ(hud().life, 3);
    EXPECT_EQ(triggers, std::vector<std::string>{"Continue"});
    EXPECT_TRUE(sounds.empty());
}

TEST_F(RunnerActionsTest, AFallDuringTheKnockBackRestartsItWithoutALife) {
    gc->Fall(true);
    // About 1.6 s of the 3 s wait have passed, so finding 3.0 again shows that the second fall
    // restarted it.
    frames(100);
    gc->Fall(false);
    EXPECT_FLOAT_EQ(gc->workF, 3.0f);
    EXPECT_EQ(hud().life, 2);
}

TEST_F(RunnerActionsTest, AFallAfterTheRunIsOverChangesNothing) {
    // In each of these scenes the run has ended, and a late fall must not pull the game back into
    // FALL1.
    for (const GameScene over : {GameScene::RESULT, GameScene::TITLE, GameScene::GOAL}) {
        gc->scene = over;
        gc->Fall(false);
        EXPECT_EQ(gc->scene, over);
    }
}

using TutorialActionsTest = GameFixture;

TEST_F(TutorialActionsTest, TutorialAccidentsHappenInFullButCostNoLife) {
    startRun(GameMode::TUTORIAL);
    gc->HitWall();
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    EXPECT_FALSE(mover().enable);
    EXPECT_EQ(hud().life, 1);
    // 192 frames are 3 s, the length of the wait after a hit, so the fall comes once that time has
    // passed.
    frames(192);
    gc->Fall(true);
    EXPECT_EQ(gc->scene, GameScene::FALL1);
    // The tutorial's single life is kept even though the fall was told to take one.
    EXPECT_EQ(hud().life, 1);
}
