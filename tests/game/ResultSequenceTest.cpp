/*
 * Checks the end of a run in two parts: the static score and ranking arithmetic of GameController,
 * and then the result scene played frame by frame. For the second part enterResult puts a started
 * run straight into the scene, and the tests advance it and read texts, sounds, saved settings and
 * gc->task. The task goes from 0 to 2 during the count-up, 3 once the result stands, and 4 after
 * the tap that leaves. Sixty-four frames make one second, so frame counts in the tests are exact
 * times.
 */
#include "support/GameFixture.h"

#include "engine/core/SettingsStore.h"

#include <algorithm>

using Row = std::array<int, 3>;

TEST(ResultArithmeticTest, TimedScoreIsBaseCoinsAndTimeBonus) {
    struct Case {
        GameMode mode;
        float time;
        int coins;
        int work;
    };
    // A coin is worth 8 and a second under par 80. EASY adds 2000 + 12 x 8 + 1160 = 3256; NORMAL
    // at 100 seconds adds 4000 + 3 x 8 + 20 x 80 = 5624. TUTORIAL has neither base nor time bonus,
    // so 5 coins give 40.
    const Case cases[] = {
        {GameMode::EASY, 45.5f, 12, 3256},     // bonus (60 - 45.5) x 80 = 1160
        {GameMode::HARD, 250.0f, 0, 6000},     // over par: no negative bonus
        {GameMode::NORMAL, 119.99f, 0, 4000},  // 0.8 truncates to 0
        {GameMode::NORMAL, 100.0f, 3, 5624},  {GameMode::TUTORIAL, 20.0f, 5, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameController::timedScore(c.mode, c.time, c.coins), c.work) << static_cast<int>(c.mode);
}

TEST(ResultArithmeticTest, EndlessScoreIsDistanceAndTenPerCoin) {
    // The distance loses its fraction before the coins are added: 834 + 50.
    EXPECT_EQ(GameController::endlessScore(834.9f, 5), 884);
    EXPECT_EQ(GameController::endlessScore(250.9f, 7), 320);
    EXPECT_EQ(GameController::endlessScore(0.0f, 0), 0);
}

TEST(ResultArithmeticTest, StageTexts) {
    EXPECT_STREQ(GameController::stageText(GameMode::TUTORIAL), "tutorial");
    EXPECT_STREQ(GameController::stageText(GameMode::INFINITE2), "infinite-2");
    EXPECT_STREQ(GameController::stageText(GameMode::NONE), "");
}

TEST(ResultArithmeticTest, NewScoreTakesItsPlaceAndPushesTheRestDown) {
    struct Case {
        GameMode mode;
        Row before;
        int score;
        int rank;
        Row after;
    };
    // The rank is an index, 0 for first, and 3 means the score did not place. A tie goes above the
    // older equal score: 14000 against {18000, 14000, 10000} ranks 1, and the old 14000 moves down
    // and pushes 10000 out.
    const Case cases[] = {
        {GameMode::INFINITE, {18000, 14000, 10000}, 14000, 1, {18000, 14000, 14000}},
        {GameMode::EASY, {1200, 1000, 800}, 799, 3, {1200, 1000, 800}},
        {GameMode::EASY, {1200, 1000, 800}, 1200, 0, {1200, 1200, 1000}},
        {GameMode::EASY, {1200, 1000, 800}, 5000, 0, {5000, 1200, 1000}},
        {GameMode::EASY, {1200, 1000, 800}, 900, 2, {1200, 1000, 900}},
    };
    GameController gc;
    for (const Case& c : cases) {
        const int row = GameController::recordRow(c.mode);
        gc.scores = {};
        gc.scores[row] = c.before;
        EXPECT_EQ(gc.setNewScore(c.mode, c.score), c.rank);
        EXPECT_EQ(gc.scores[row], c.after);
    }
}

TEST(ResultArithmeticTest, ModesRankInTheirOwnRows) {
    GameController gc;
    for (GameMode mode : {GameMode::NONE, GameMode::TUTORIAL, GameMode::EASY, GameMode::NORMAL, GameMode::HARD,
                          GameMode::INFINITE, GameMode::INFINITE2}) {
        // Cleared for each mode, so a 7 can only come from the call that follows and will rank
        // first in its row.
        gc.scores = {};
        gc.setNewScore(mode, 7);
        // NONE and TUTORIAL fall to row 0, the row of EASY; the loop below also checks that the
        // other four rows stay zero.
        const int expected = mode == GameMode::NORMAL      ? 1
                             : mode == GameMode::HARD      ? 2
                             : mode == GameMode::INFINITE  ? 3
                             : mode == GameMode::INFINITE2 ? 4
                                                           : 0;
        for (int row = 0; row < 5; ++row) EXPECT_EQ(gc.scores[row][0], row == expected ? 7 : 0);
    }
}

// A run that has just reached the result scene with the given counters.
class ResultSequenceTest : public GameFixture {
protected:
    // The counters are set after startRun, replacing those of the fresh run. The run time goes
    // both to the controller and to the HUD, and task 0 lets the next frame begin the result scene
    // at its first step.
    void enterResult(GameMode mode, int unlock, float runTime, int runCoins, float distanceScore = 0.0f) {
        startRun(mode, unlock);
        gc->time = runTime;
        hud().setValueTime(runTime);
        gc->coins = runCoins;
        gc->scoref = distanceScore;
        gc->task = 0;
        gc->scene = GameScene::RESULT;
        clearRecords();
    }
    ResultController& window() { return *gc->Result; }
    std::string scoreText() { return window().score->text; }
    int played(const std::string& name) { return static_cast<int>(std::count(sounds.begin(), sounds.end(), name)); }
};

TEST_F(ResultSequenceTest, TimedStageCountsUpRanksUnlocksAndSaves) {
    enterResult(GameMode::EASY, 1, 47.5f, 0);  // 2000 + (60 - 47.5) x 80 = 3000
    frame();
    EXPECT_EQ(gc->work, 3000);
    EXPECT_TRUE(resultWindow.activeSelf());
    EXPECT_EQ(window().stage->text, "easy");
    EXPECT_EQ(window().time->text, "00'47\"50");
    EXPECT_EQ(window().coins->text, "0");
    EXPECT_EQ(scoreText(), "0");
    EXPECT_TRUE(window().score.object().activeSelf());
    EXPECT_FALSE(window().newRecord.object().activeSelf());

    frames(64);  // the one-second pause before the count-up
    EXPECT_EQ(gc->task, 2);
    // The count-up lasts 192 frames, three seconds, so halfway the text shows half of 3000. The
    // fanfare waits for the end.
    frames(96);
    EXPECT_EQ(scoreText(), "1500");
    EXPECT_EQ(played("fanfare"), 0);
    frames(96);
    EXPECT_EQ(scoreText(), "3000");
    EXPECT_EQ(gc->task, 3);
    EXPECT_EQ(played("fanfare"), 1);
    EXPECT_EQ(window().newRecord->text, "new record!!\nunlock\nnormal mode!");
    EXPECT_TRUE(window().newRecord.object().activeSelf());
    EXPECT_EQ(gc->unlockCount, 2);
    // 3000 takes first place and the former best of 1200 moves to second, which shows that the
    // whole row is saved and not just the new score.
    EXPECT_EQ(engine::settings::getInt("Easy1"), 3000);
    EXPECT_EQ(engine::settings::getInt("Easy2"), 1200);
    EXPECT_EQ(engine::settings::getInt("Unlock"), 2);
    EXPECT_TRUE(engine::math::nearlyEqual(resultWindow.localPosition(), {0.0f, 0.0f, 0.0f}));
}

TEST_F(ResultSequenceTest, FirstPlaceOpensOnlyTheStageThatFollows) {
    struct Case {
        int level;
        GameMode mode;
        int after;
        const char* message;
    };
    // A stage opens the next one only if it is the highest open so far: NORMAL at level 2 leads to
    // 3, but at level 3 it only sets a record, and the level never goes down.
    const Case cases[] = {
        {2, GameMode::NORMAL, 3, "new record!!\nunlock\nhard mode!"},
        {3, GameMode::HARD, 4, "new record!!\nunlock\ninfinite mode!"},
        {3, GameMode::NORMAL, 3, "new record!!"},
        {4, GameMode::HARD, 4, "new record!!"},
        {2, GameMode::EASY, 2, "new record!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + GameController::stageText(c.mode));
        // Each case gets a rebuilt game and a closed settings store before its run starts, so the
        // cases do not build on one another.
        rebuild({PieceSpec{}});
        engine::SettingsStore::instance().close();
        // 500 seconds is over par and earns no bonus, but 1000 coins add 8000, which makes 10000
        // for EASY, 12000 for NORMAL and 14000 for HARD.
        enterResult(c.mode, c.level, 500.0f, 1000);  // far above every default record
        frames(1 + 64 + 192);
        EXPECT_EQ(window().newRecord->text, c.message);
        EXPECT_EQ(gc->unlockCount, c.after);
        EXPECT_EQ(engine::settings::getInt("Unlock"), c.after);
    }
}

TEST_F(ResultSequenceTest, ATapCutsTheCountUpShortAndASecondOneLeaves) {
    enterResult(GameMode::HARD, 4, 300.0f, 0);
    // One frame to enter, 64 of pause and 10 of the count-up, so the tap falls while the number is
    // still rising.
    frames(1 + 64 + 10);
    ASSERT_EQ(gc->task, 2);
    ASSERT_TRUE(click("ResultTap"));
    EXPECT_EQ(scoreText(), "6000");
    EXPECT_EQ(gc->task, 3);
    // The first tap is used up by finishing the count-up; left standing, it would also close the
    // scene, which the next 30 frames rule out.
    EXPECT_FALSE(window().isTapWindow());
    frames(30);
    EXPECT_EQ(gc->scene, GameScene::RESULT);

    ASSERT_TRUE(click("ResultTap"));
    EXPECT_EQ(played("select"), 1);
    EXPECT_EQ(gc->task, 4);
    // A small span instead of one number, since the fade may end a frame or two after its 64th.
    const int toStartUp = runUntilScene(GameScene::INITIALIZE);
    EXPECT_GE(toStartUp, 64);  // the one-second fade-out
    EXPECT_LE(toStartUp, 66);
    frame();
    EXPECT_EQ(gc->scene, GameScene::TITLE);
    EXPECT_FALSE(resultWindow.activeSelf());
}

TEST_F(ResultSequenceTest, ATapWhileTheWindowSlidesInSkipsTheCountUp) {
    enterResult(GameMode::EASY, 4, 50.0f, 0);
    frame();
    ASSERT_TRUE(click("ResultTap"));
    // With the entering frame this makes 64: the early tap does not shorten the pause. It is
    // remembered, and the first frame of the count-up jumps to the final 50-second score, 2800.
    frames(63);
    EXPECT_EQ(gc->task, 2);
    frame();
    EXPECT_EQ(gc->task, 3);
    EXPECT_EQ(scoreText(), std::to_string(gc->work));
}

TEST_F(ResultSequenceTest, EndlessScoreOutsideTheRecordsIsNotSaved) {
    enterResult(GameMode::INFINITE, 4, 0.0f, 5, 834.9f);
    frame();
    EXPECT_EQ(gc->score, 884);
    EXPECT_EQ(window().stage->text, "infinite");
    EXPECT_EQ(window().time->text, "--'--\"--");
    // The endless score is shown in full from the first frame, and the time is dashes because
    // these modes are not timed.
    EXPECT_EQ(scoreText(), "884");
    engine::settings::setInt("Infinite1", -1);  // a save would overwrite this
    frames(70);
    EXPECT_EQ(gc->task, 3);
    EXPECT_EQ(played("fanfare"), 0);
    EXPECT_FALSE(window().newRecord.object().activeSelf());
    EXPECT_EQ(engine::settings::getInt("Infinite1"), -1);
}

TEST_F(ResultSequenceTest, EndlessRecordIsAnnouncedAndSavedInItsRow) {
    // 15000 + 100 x 10 = 16000, which lands between first and second place.
    enterResult(GameMode::INFINITE2, 4, 0.0f, 100, 15000.0f);
    frames(66);
    EXPECT_EQ(gc->score, 16000);
    EXPECT_EQ(played("fanfare"), 1);
    EXPECT_EQ(window().newRecord->text, "score rank 2nd");
    EXPECT_EQ(engine::settings::getInt("Infinite2_2"), 16000);
    EXPECT_EQ(engine::settings::getInt("Infinite2_3"), 14000);
    // "Infinite2" is the second place of the INFINITE row, while "Infinite2_2" belongs to
    // INFINITE2; the similar keys must not overwrite each other.
    EXPECT_EQ(engine::settings::getInt("Infinite2"), 14000);
}

TEST_F(ResultSequenceTest, EndlessTapBeforeTheAnnouncementDoesNotLeave) {
    enterResult(GameMode::INFINITE, 4, 0.0f, 0, 10.0f);
    frame();
    ASSERT_TRUE(click("ResultTap"));
    // Long enough for the announcement to pass and for a remembered tap to act, yet the scene must
    // still wait for a new one.
    frames(100);
    EXPECT_EQ(gc->task, 3);
    EXPECT_EQ(gc->scene, GameScene::RESULT);
}

TEST_F(ResultSequenceTest, TutorialShowsNoScoreAndOpensEasy) {
    enterResult(GameMode::TUTORIAL, 0, 70.0f, 3);
    frame();
    EXPECT_EQ(window().stage->text, "tutorial");
    EXPECT_EQ(window().time->text, "01'10\"00");
    EXPECT_EQ(window().coins->text, "3");
    EXPECT_FALSE(window().score.object().activeSelf());
    frames(64);
    // With no score to count, the pause leads straight to task 3, without the 192 frames of a
    // timed stage.
    EXPECT_EQ(gc->task, 3);
    EXPECT_EQ(window().newRecord->text, "unlock\neasy mode!");
    EXPECT_EQ(gc->unlockCount, 1);
    EXPECT_EQ(engine::settings::getInt("Unlock"), 1);
    // TUTORIAL maps to the row of EASY, so this guards against its coins being ranked there.
    EXPECT_EQ(gc->scores[0], (Row{1200, 1000, 800}));
}
