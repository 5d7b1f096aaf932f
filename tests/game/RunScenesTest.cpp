/*
 * Drives a GameController frame by frame through a run and checks when it changes scene after wall
 * hits, falls, the goal and pauses, along with steering, score, clock and vibration. A test starts
 * a run in one mode, provokes an event and then counts frames to the next scene. A frame lasts
 * 1/64 s, so 64 frames are one second and 192 are three. That fraction is exact in binary, which
 * is why many tests can check the last frame before a change and then the change itself. Sounds
 * and animation triggers gather in lists that clearRecords empties before the part under test.
 */
#include "support/GameFixture.h"

#include "engine/core/SettingsStore.h"
#include "engine/input/Gestures.h"
#include "engine/ui/Tweens.h"

#include <algorithm>

using engine::Vec3;

namespace {

// Counts exact matches, so a test can tell a sound played once from one repeated on every frame of
// a scene.
int countOf(const std::vector<std::string>& list, const std::string& name) {
    return static_cast<int>(std::count(list.begin(), list.end(), name));
}

}  // namespace

// 3.984375 is 4 - 1/64, the time left one frame into a four-second invincibility, and 2.0625 needs
// its leading zero kept in ".06".
TEST(InvincibleTextTest, WholeSecondsAndTwoDigitHundredths) {
    EXPECT_EQ(GameController::invincibleText(3.25f), "3.25");
    EXPECT_EQ(GameController::invincibleText(2.0625f), "2.06");
    EXPECT_EQ(GameController::invincibleText(3.984375f), "3.98");
    EXPECT_EQ(GameController::invincibleText(0.01f), "0.01");
}

using RunScenesTest = GameFixture;

// The knock-back holds the runner for 192 frames, or 3 s, with the mover off. The run then goes on
// from where the wall was hit, with one life fewer and the invincibility started.
TEST_F(RunScenesTest, WallHitWithLivesLeftGoesOnInvincible) {
    startRun(GameMode::EASY);
    frames(30);
    clearRecords();
    gc->HitWall();
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    EXPECT_EQ(hud().life, 2);
    EXPECT_FALSE(mover().enable);
    const Vec3 hitAt = player.position();

    frames(191);
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    frame();
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_TRUE(mover().enable);
    EXPECT_FLOAT_EQ(gc->invincibleTime, GameController::INVINCIBLE_TIME);
    // The frame that returns to the run may already move the runner: at speed 10 that is 10/64,
    // about 0.16, hence the tolerance of 0.2.
    EXPECT_TRUE(engine::math::nearlyEqual(player.position(), hitAt, 0.2f));
    EXPECT_EQ(countOf(triggers, "Continue"), 1);
    // Either of the two revive sounds may play, so the sum is checked: one of them, once.
    EXPECT_EQ(countOf(sounds, "revive1") + countOf(sounds, "revive2"), 1);
    EXPECT_TRUE(notice.activeSelf());

    frame();
    const auto* seconds = notice.child("InvincibleTime").behaviour<engine::TextLabel>();
    EXPECT_EQ(seconds->text, "3.98");
    // With the frame above and the one below this makes 256 frames, exactly 4 s, so the time must
    // still be positive here and zero one frame later.
    frames(254);
    EXPECT_GT(gc->invincibleTime, 0.0f);
    frame();
    EXPECT_FLOAT_EQ(gc->invincibleTime, 0.0f);
    frames(14);  // the notice fades over 0.2 s of real time
    EXPECT_FLOAT_EQ(notice.alpha(), 0.0f);
}

// One second of the three passes before the pause, so workF stands at 2.0 and must not move during
// ten paused seconds. After the pause the remaining 2 s take 128 frames, checked as 127 and one
// more.
TEST_F(RunScenesTest, PauseWithinAKnockBackResumesWithTheTimeLeft) {
    startRun(GameMode::EASY);
    gc->HitWall();
    frames(64);
    pauseToggle().setValue(true);
    frames(640);
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    EXPECT_FLOAT_EQ(gc->workF, 2.0f);
    EXPECT_FLOAT_EQ(gc->pauseObj.alpha(), 1.0f);
    pauseToggle().setValue(false);
    frames(127);
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    frame();
    EXPECT_EQ(gc->scene, GameScene::GAME);
}

// Two waits of 3 s follow each other here, the knock-back and then the game over, before a fade of
// about a second leads through INITIALIZE to the title. The Normal records keep their defaults and
// no result window opens, since a lost timed run earns no result.
TEST_F(RunScenesTest, LastLifeAgainstAWallInATimedRunReturnsToTheTitle) {
    startRun(GameMode::NORMAL);
    hud().life = 1;
    clearRecords();
    gc->HitWall();
    frames(192);
    EXPECT_EQ(gc->scene, GameScene::HITWALL2);
    EXPECT_EQ(countOf(sounds, "gameover"), 1);
    EXPECT_EQ(countOf(triggers, "GameOver"), 1);
    frames(192);
    EXPECT_EQ(gc->task, 1);
    const int fade = runUntilScene(GameScene::INITIALIZE);
    // A frame or two of slack is allowed for the fade, unlike the exact counts elsewhere.
    EXPECT_GE(fade, 64);
    EXPECT_LE(fade, 66);
    frame();
    EXPECT_EQ(gc->scene, GameScene::TITLE);
    EXPECT_EQ(gc->scores[1], (std::array<int, 3>{4000, 3000, 2000}));
    EXPECT_FALSE(resultWindow.activeSelf());
}

// An endless run has a single life, so one fall brings it to 0. The result follows directly after
// the 3 s of FALL1, without the second wait that a wall hit brings.
TEST_F(RunScenesTest, LastLifeInAnEndlessRunByAFallGoesToTheResult) {
    startRun(GameMode::INFINITE);
    gc->Fall(true);
    EXPECT_EQ(hud().life, 0);
    frames(191);
    EXPECT_EQ(gc->scene, GameScene::FALL1);
    frame();
    EXPECT_EQ(gc->scene, GameScene::RESULT);
    EXPECT_FALSE(gameUi.activeSelf());
    frame();
    EXPECT_TRUE(resultWindow.activeSelf());
    EXPECT_FLOAT_EQ(fadeMaskObj.alpha(), 0.0f);
}

// The first 192 frames are the knock-back and the second 192 the game over.
TEST_F(RunScenesTest, LastLifeInAnEndlessRunByAWallGoesToTheResultAfterTheGameOver) {
    startRun(GameMode::INFINITE2);
    gc->HitWall();
    frames(192 + 192);
    EXPECT_EQ(gc->scene, GameScene::RESULT);
}

// A fall costs 3 s in FALL1 and then half a second (32 frames) in FALL3, where the runner already
// stands on the respawn point but the mover is still off.
TEST_F(RunScenesTest, FallWithLivesLeftPutsTheRunnerOnTheRespawnPoint) {
    startRun(GameMode::EASY);
    frames(20);
    gc->Fall(true);
    EXPECT_EQ(hud().life, 2);
    frames(192);
    EXPECT_EQ(gc->scene, GameScene::FALL3);
    const Vec3 respawn = gc->currentParts.child("Respawn").position();
    EXPECT_NEAR(player.position().x, respawn.x, 1e-3f);
    EXPECT_NEAR(player.position().z, respawn.z, 1e-3f);
    // Height belongs to the character and not to the player object, so y is compared on its local
    // position while x and z are compared on the player.
    EXPECT_NEAR(character.localPosition().y, respawn.y, 1e-3f);
    EXPECT_FALSE(mover().enable);
    frames(32);
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_TRUE(mover().enable);
    EXPECT_FLOAT_EQ(gc->invincibleTime, GameController::INVINCIBLE_TIME);
}

TEST_F(RunScenesTest, LastLifeByAFallInATimedRunFadesToTheTitle) {
    startRun(GameMode::HARD);
    hud().life = 1;
    gc->Fall(true);
    frames(192);
    EXPECT_EQ(gc->scene, GameScene::FALL2);
    ASSERT_GT(runUntilScene(GameScene::INITIALIZE, 70), 60);
}

// A hit in the tutorial sets the distance back to the place of a prompt, chosen by the current
// step and by whether it was a wall or a fall. At step 4 a wall gives 571 and a fall 521. Steps 1
// and 8 have no such place in these cases, so the 555 set below stays. No invincibility or notice
// follows.
TEST_F(RunScenesTest, TutorialRunnerIsPutBackByTheLastPrompt) {
    struct Case {
        int step;
        bool fall;
        float distance;
    };
    const Case cases[] = {{2, false, 820}, {4, false, 571}, {4, true, 521},
                          {7, true, 171},  {1, false, 555}, {8, true, 555}};
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step) + (c.fall ? " fall" : " wall"));
        // Each case gets a rebuilt scene and a closed settings store, so nothing from the case
        // before decides where the runner is put.
        rebuild({PieceSpec{}});
        engine::SettingsStore::instance().close();
        startRun(GameMode::TUTORIAL);
        frames(40);
        gc->distance = 555.0f;
        player.behaviour<EventHandler>()->currentTutorial = c.step;
        if (c.fall) gc->Fall(true);
        else gc->HitWall();
        EXPECT_EQ(hud().life, 1);
        runUntilScene(GameScene::GAME, 300);
        // The distance may already have shrunk by one frame of running, 10/64 or about 0.16.
        EXPECT_NEAR(gc->distance, c.distance, 0.2f);
        EXPECT_FLOAT_EQ(gc->invincibleTime, 0.0f);
        EXPECT_FALSE(notice.activeSelf());
    }
}

TEST_F(RunScenesTest, TutorialWallHitGoesBackToTheLastWaypoint) {
    startRun(GameMode::TUTORIAL);
    frames(40);
    gc->HitWall();
    frames(192);
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_EQ(mover().currentWaypoint, mover().previousWaypoint);
    // Put on the respawn point, then one frame of running from there.
    const Vec3 respawn = gc->currentParts.child("Respawn").position();
    EXPECT_NEAR(player.position().z, respawn.z, 0.2f);
}

// The limit is strict: 192 frames bring fallTime to exactly 3.0 and the run goes on, and only the
// next frame exceeds it and costs a life.
TEST_F(RunScenesTest, MoreThanThreeSecondsOffTheGroundIsAFall) {
    startRun(GameMode::EASY);
    chara()._isGroundCount = 0;
    frames(192);
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_FLOAT_EQ(gc->fallTime, 3.0f);
    frame();
    EXPECT_EQ(gc->scene, GameScene::FALL1);
    EXPECT_EQ(hud().life, 2);
}

// A tilt of 0.1 either way moves nothing. At 0.5 the figure covers 0.625 in 8 frames (0.125 s),
// which is 5 units a second; 64 frames would carry it to 5, but it is held at 1.2 from the middle.
TEST_F(RunScenesTest, TiltSteersTheFigureWithinTheCourse) {
    struct Case {
        float tilt;
        int frames;
        float x;
    };
    const Case cases[] = {{0.1f, 32, 0.0f}, {-0.1f, 32, 0.0f}, {0.5f, 8, 0.625f}, {0.5f, 64, 1.2f}, {-0.5f, 64, -1.2f}};
    startRun(GameMode::EASY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilt);
        character.setLocalPosition({0.0f, character.localPosition().y, 0.0f});
        engine::device::setAcceleration({c.tilt, 0.0f, 0.0f});
        frames(c.frames);
        EXPECT_NEAR(character.localPosition().x, c.x, 1e-4f);
    }
}

// Each speed runs for 640 frames, or 10 s. Speed 10 earns 100 and 19.9 earns 199, one point per
// unit run, while speed 20 earns 300 instead of 200: the bonus of one half begins at 20.
TEST_F(RunScenesTest, EndlessScoreGrowsWithSpeedAndBoostBonus) {
    struct Case {
        float speed;
        float gain;
    };
    startRun(GameMode::INFINITE);
    for (const Case c : {Case{10.0f, 100.0f}, Case{20.0f, 300.0f}, Case{19.9f, 199.0f}}) {
        const float before = gc->scoref;
        for (int i = 0; i < 640; ++i) {
            // Set again before each frame, so that no change of speed during the run can blur the
            // gain.
            mover().movementSpeed = c.speed;
            frame();
        }
        EXPECT_NEAR(gc->scoref - before, c.gain, 0.05f) << c.speed;
    }
    // At speed 0 the frame adds no score, leaving 250.9 plus 7 coins at 10 each. The label shows
    // 320, so the fraction is dropped and not rounded.
    mover().movementSpeed = 0.0f;
    gc->scoref = 250.9f;
    gc->coins = 7;
    frame();
    EXPECT_EQ(hud().labelScore->text, "320");
}

// 6400 frames are 100 s, which at speed 10 covers 1000. The boost doubles the speed and so halves
// the frames.
TEST_F(RunScenesTest, EasyGoalComesAfterItsDistanceAtTheSetSpeed) {
    for (const bool boost : {false, true}) {
        SCOPED_TRACE(boost);
        rebuild({PieceSpec{}});
        engine::SettingsStore::instance().close();
        startRun(GameMode::EASY);
        if (boost) boostToggle().setValue(true);
        const int expected = boost ? 3200 : 6400;
        frames(expected - 1);
        EXPECT_EQ(gc->scene, GameScene::GAME);
        frame();
        EXPECT_EQ(gc->scene, GameScene::GOAL);
        EXPECT_FLOAT_EQ(gc->distance, 0.0f);
        EXPECT_FALSE(mover().enable);
        EXPECT_EQ(hud().labelDistance->text, "0 m");
    }
}

// GOAL is entered on one frame and set up on the next, when the course is built anew from its
// start piece, the runner returns to the origin and the event camera takes over.
TEST_F(RunScenesTest, GoalRebuildsTheCourseAndLeadsToTheResult) {
    startRun(GameMode::EASY);
    frames(200);
    // Less than the 10/64 run in one frame, so the next frame reaches the goal.
    gc->distance = 0.01f;
    clearRecords();
    frame();
    ASSERT_EQ(gc->scene, GameScene::GOAL);
    frame();
    EXPECT_EQ(countOf(sounds, "goal"), 1);
    EXPECT_EQ(countOf(triggers, "Finish"), 1);
    ASSERT_TRUE(gc->currentParts);
    EXPECT_EQ(gc->currentParts.name(), "Start(Clone)");
    ASSERT_TRUE(gc->nextParts);
    EXPECT_FALSE(gc->oldParts);
    EXPECT_FALSE(tutorialPanel.activeSelf());
    EXPECT_FALSE(gameUi.activeSelf());
    EXPECT_TRUE(engine::math::nearlyEqual(player.position(), {0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(eventCameraObj.activeSelf());
    EXPECT_EQ(mover().waypointsHolder.get(), gc->currentParts.behaviourInChildren<CWaypointsHolder>());
    frame();
    // Counted a frame after the rebuild, when the pieces of the old course are gone and only the
    // current and next ones remain.
    EXPECT_EQ(livePieces(), 2);

    const int cheer = runUntil([&] { return countOf(sounds, "cheer") == 1; });
    EXPECT_EQ(cheer, 96);
    EXPECT_EQ(runUntilScene(GameScene::RESULT), 129);
}

// The request is kept for 0.5 s, which is 32 frames, and then dropped if no turn was made.
TEST_F(RunScenesTest, PendingTurnLapsesAfterHalfASecond) {
    startRun(GameMode::EASY);
    gc->turn(turnDirection::right);
    frames(31);
    EXPECT_EQ(gc->turnDir, turnDirection::right);
    frame();
    EXPECT_EQ(gc->turnDir, turnDirection::none);
    EXPECT_FLOAT_EQ(gc->turnTime, 0.0f);
}

TEST_F(RunScenesTest, RunClockCountsOnlyWhileNotPaused) {
    startRun(GameMode::EASY);
    const float start = gc->time;
    frames(64);
    EXPECT_FLOAT_EQ(gc->time - start, 1.0f);
    pauseToggle().setValue(true);
    frames(64);
    EXPECT_FLOAT_EQ(gc->time - start, 1.0f);
    EXPECT_EQ(hud().labelTime->text, "00'01\"00");
}

// Damping is taken from the current piece on each frame and doubled under boost, 25 to 50. Setting
// the toggle's value directly shows that its state is read anew and not only when it reports a
// change.
TEST_F(RunScenesTest, CurrentPieceDampingIsAppliedEveryFrame) {
    startRun(GameMode::EASY);
    gc->currentParts.behaviour<PartsInfo>()->damping = 25.0f;
    frame();
    EXPECT_FLOAT_EQ(mover().damping, 25.0f);
    boostToggle().value = true;  // without its notification
    frame();
    EXPECT_FLOAT_EQ(mover().damping, 50.0f);
}

// The fall neither stops nor renews the countdown: 64 frames take 2.0 down to 1.0 while the scene
// is still FALL1.
TEST_F(RunScenesTest, InvincibilityRunsOnThroughAFall) {
    startRun(GameMode::EASY);
    gc->invincibleTime = 2.0f;
    gc->Fall(true);
    frames(64);
    EXPECT_EQ(gc->scene, GameScene::FALL1);
    EXPECT_FLOAT_EQ(gc->invincibleTime, 1.0f);
}

// The lostLife field is passed on only for a fall, as HitWall takes no argument. The what text
// names the case in a failure message.
struct BuzzCase {
    const char* what;
    bool wall;
    bool lostLife;
    bool vibrationOn;
    bool buzzes;
};

class BuzzTest : public GameFixture, public ::testing::WithParamInterface<BuzzCase> {};

TEST_P(BuzzTest, AHitAndALostLifeBuzzTheDeviceUnlessSwitchedOff) {
    const BuzzCase& c = GetParam();
    startRun(GameMode::EASY);
    frames(20);
    engine::device::setVibrationOn(c.vibrationOn);
    // Takes away whatever the start of the run left, so that the value read below comes from the
    // hit alone.
    engine::device::takeVibration();
    if (c.wall) gc->HitWall();
    else gc->Fall(c.lostLife);
    const int buzz = engine::device::takeVibration();
    EXPECT_EQ(buzz > 0, c.buzzes) << c.what;
    if (c.buzzes) {
        EXPECT_LE(buzz, 100) << c.what << ": a short buzz";
    }
}

INSTANTIATE_TEST_SUITE_P(RunScenes, BuzzTest,
                         ::testing::Values(BuzzCase{"a wall", true, true, true, true},
                                           BuzzCase{"a fall costing a life", false, true, true, true},
                                           BuzzCase{"a fall costing none", false, false, true, false},
                                           BuzzCase{"a wall with vibration off", true, true, false, false}));
