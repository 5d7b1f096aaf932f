/*
 * Checks what the menu and in-run buttons do to the game: choosing a mode, skipping the tutorial,
 * pausing, boosting, the guide layer and the quit window. A test either clicks a button of the
 * scene or hands an object with a button's name straight to the controller, then steps frames and
 * compares the controller's state with what the scene, camera and labels show. The choice of a
 * mode is only recorded by the tap; the title's fade, the demo and the run follow as frames pass,
 * so the number of frames between two clicks is part of what is tested.
 */
#include "support/GameFixture.h"

#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"

using engine::SceneObject;

using MenuCommandsTest = GameFixture;

TEST_F(MenuCommandsTest, ModeButtonsFollowTheUnlockLevel) {
    struct Case {
        int level;
        const char* button;
        GameMode mode;
        float distance;
    };
    // A refused button expects mode NONE; its -1 distance is a filler that is not compared. Levels
    // open the windows one after another, except that level 4 opens both endless ones and level 1
    // also opens the daily course.
    const Case cases[] = {
        {0, "StartButton", GameMode::TUTORIAL, 1000.0f}, {0, "Window1", GameMode::NONE, -1.0f},
        {1, "Window1", GameMode::EASY, 1000.0f},         {1, "Window2", GameMode::NONE, -1.0f},
        {2, "Window2", GameMode::NORMAL, 2000.0f},       {3, "Window3", GameMode::HARD, 4000.0f},
        {3, "Window4", GameMode::NONE, -1.0f},           {3, "Window5", GameMode::NONE, -1.0f},
        {4, "Window4", GameMode::INFINITE, 0.0f},        {4, "Window5", GameMode::INFINITE2, 0.0f},
        {4, "Window6", GameMode::NONE, -1.0f},           {4, "BtnYes", GameMode::NONE, -1.0f},
        {0, "DailyWindow", GameMode::NONE, -1.0f},       {1, "DailyWindow", GameMode::DAILY, 2000.0f},
        {4, "DailyWindow", GameMode::DAILY, 2000.0f},
    };
    frames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at level " + std::to_string(c.level));
        SceneObject button = scene.createObject(c.button);
        gc->unlockCount = c.level;
        gc->isTapStartButton = false;
        // The mode, distance and label start from values that no refusal should produce or alter:
        // a refusal with no choice pending must clear EASY to NONE yet leave 123 standing, in the
        // member and on the label.
        gc->gameMode = GameMode::EASY;
        gc->distance = 123.0f;
        hud().setValueDistance(123);
        gc->tapStartButton(button);
        EXPECT_EQ(gc->gameMode, c.mode);
        const bool accepted = c.mode != GameMode::NONE;
        EXPECT_EQ(gc->isTapStartButton, accepted);
        EXPECT_FLOAT_EQ(gc->distance, accepted ? c.distance : 123.0f);
        EXPECT_EQ(hud().labelDistance->text, std::to_string(accepted ? static_cast<int>(c.distance) : 123) + " m");
        // The tap alone does not leave the title.
        EXPECT_EQ(gc->scene, GameScene::TITLE);
        // Names recur among the cases, so each button is removed before the next is made.
        scene.destroy(button);
    }
}

TEST_F(MenuCommandsTest, RefusedButtonStartsNoDemo) {
    seedSave(1);
    frames(2);
    // The click itself lands and is reported as such; it is the level that refuses the mode. The
    // hundred frames outlast the half-second title fade, so a start by mistake would show.
    EXPECT_TRUE(click("Window3"));
    frames(100);
    EXPECT_EQ(gc->scene, GameScene::TITLE);
    EXPECT_EQ(gc->gameMode, GameMode::NONE);
}

TEST_F(MenuCommandsTest, SkipSavesLevelOneAndRebuildsTheTitle) {
    frames(2);
    // Keeps a handle to the title's present parts. After the skip it must test false, which proves
    // that they were destroyed and not just hidden.
    const SceneObject oldStart = gc->currentParts;
    // The press comes before the tick, so start-up runs in the same frame.
    ASSERT_TRUE(click("SkipButton"));
    EXPECT_EQ(gc->unlockCount, 1);
    EXPECT_EQ(engine::settings::getInt("Unlock"), 1);
    EXPECT_EQ(gc->gameMode, GameMode::NONE);
    EXPECT_EQ(gc->scene, GameScene::TITLE);
    EXPECT_EQ(gc->task, 0);
    EXPECT_FALSE(oldStart);
    EXPECT_EQ(gc->stageData.get(), mainStage);
    // The rebuilt title shows the new level only after another frame. At level 1 the first window
    // is open and the second still locked.
    frame();
    SceneObject panel = title.child("StageSelect");
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_FALSE(title.child("SkipButton").activeSelf());
    EXPECT_FALSE(panel.child("Window1").child("LockMask").activeSelf());
    EXPECT_TRUE(panel.child("Window2").child("LockMask").activeSelf());
}

// One second tap after Window1 was chosen; mode and distance are what the run must end up with,
// whether or not the tap changed them.
struct SecondChoiceCase {
    const char* name;
    int unlock;
    int framesBetween;  // after the first choice (Window1); the title fades for 0.5 s, the demo follows
    const char* second;
    GameMode mode;
    float distance;
};

class MenuCommandsSecondChoiceTest : public GameFixture, public ::testing::WithParamInterface<SecondChoiceCase> {};

// The title stays clickable while it fades and through the first part of the
// opening demo: another open window changes the run to come, while a locked
// window or any other button leaves the choice made.
TEST_P(MenuCommandsSecondChoiceTest, AnotherOpenWindowChoosesItsModeAndNothingElseUndoesTheChoice) {
    const SecondChoiceCase& c = GetParam();
    seedSave(c.unlock);
    frames(2);
    ASSERT_TRUE(click("Window1"));
    frames(c.framesBetween);
    // The controller goes by the object's name, so a bare object is enough, even for a button the
    // current scene would not offer.
    const SceneObject other = scene.createObject(c.second);
    gc->tapStartButton(other);
    EXPECT_EQ(gc->gameMode, c.mode);
    EXPECT_FLOAT_EQ(gc->distance, c.distance);
    EXPECT_EQ(hud().labelDistance->text, std::to_string(static_cast<int>(c.distance)) + " m");
    ASSERT_GT(runUntilScene(GameScene::GAME), 0);
    // Checked again once the run has begun: the demo in between must not bring back the first
    // choice. The stage has to match too, since HARD is the mode here with a stage of its own.
    EXPECT_EQ(gc->gameMode, c.mode);
    EXPECT_FLOAT_EQ(gc->distance, c.distance);
    EXPECT_EQ(gc->stageData.get(), c.mode == GameMode::HARD ? hardStage : mainStage);
}

// Five frames fall within the half-second fade, sixty go past it into the demo. The case names
// become part of the test names, for which GoogleTest wants letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, MenuCommandsSecondChoiceTest,
                         ::testing::Values(SecondChoiceCase{"LockedWindow", 1, 5, "Window4", GameMode::EASY, 1000.0f},
                                           SecondChoiceCase{"UnknownButton", 1, 5, "BtnYes", GameMode::EASY, 1000.0f},
                                           SecondChoiceCase{"OpenWindow", 2, 5, "Window2", GameMode::NORMAL, 2000.0f},
                                           SecondChoiceCase{"OpenWindowInTheDemo", 3, 60, "Window3", GameMode::HARD,
                                                            4000.0f}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MenuCommandsTest, SkipDuringTheTitleFadeStillSkips) {
    frames(2);
    ASSERT_TRUE(click("StartButton"));
    frames(5);
    // A start is already pending here. Skipping must cancel it, not just save the level; otherwise
    // the 200 frames below would carry the game out of the title.
    ASSERT_TRUE(click("SkipButton"));
    EXPECT_EQ(gc->unlockCount, 1);
    EXPECT_EQ(gc->gameMode, GameMode::NONE);
    EXPECT_EQ(gc->scene, GameScene::TITLE);
    frames(200);
    EXPECT_EQ(gc->scene, GameScene::TITLE);
    EXPECT_TRUE(title.child("StageSelect").activeSelf());
}

TEST_F(MenuCommandsTest, PauseStopsTimeAndMovesTheCameraOnRealTime) {
    startRun(GameMode::EASY);
    frames(10);
    ASSERT_TRUE(click("PauseButton"));
    EXPECT_TRUE(gc->isPause);
    EXPECT_FLOAT_EQ(engine::time::scale(), 0.0f);
    // Taken after the pause, so that the frames that follow must leave both the distance and the
    // run's clock exactly as they are.
    const float distance = gc->distance;
    const float clock = gc->time;
    frames(13);  // a little over 0.2 s of real time
    // The overlay and the camera reach their end positions although the time scale is zero, so
    // their movement has to run on unscaled time.
    EXPECT_FLOAT_EQ(gc->pauseObj.alpha(), 1.0f);
    EXPECT_TRUE(engine::math::nearlyEqual(mainCameraObj.localPosition(), {0.0f, 2.0f, -2.0f}));
    EXPECT_FLOAT_EQ(gc->distance, distance);
    EXPECT_FLOAT_EQ(gc->time, clock);

    ASSERT_TRUE(click("PauseButton"));
    EXPECT_FALSE(gc->isPause);
    EXPECT_FLOAT_EQ(engine::time::scale(), 1.0f);
    frames(13);
    EXPECT_FLOAT_EQ(gc->pauseObj.alpha(), 0.0f);
    EXPECT_TRUE(engine::math::nearlyEqual(mainCameraObj.localPosition(), {0.0f, 3.5f, -4.0f}));
    // The distance counts down towards the goal, so a smaller value means that the run goes on.
    EXPECT_LT(gc->distance, distance);
}

TEST_F(MenuCommandsTest, BoostDoublesSpeedDampingAndCountdown) {
    startRun(GameMode::EASY);
    EXPECT_EQ(gc->boostModeObj.child("Label").behaviour<engine::TextLabel>()->text, "boost off");
    float before = gc->distance;
    // The same 64 frames are measured with and without boost: 10 m, then 20 m. Damping doubles
    // along with speed, from 18 to 36.
    frames(64);
    EXPECT_NEAR(before - gc->distance, 10.0f, 1e-3f);

    ASSERT_TRUE(click("BoostButton"));
    EXPECT_FLOAT_EQ(mover().movementSpeed, GameController::SPEED_BOOST);
    EXPECT_FLOAT_EQ(mover().damping, 36.0f);
    EXPECT_EQ(gc->boostModeObj.child("Label").behaviour<engine::TextLabel>()->text, "boost on");
    before = gc->distance;
    frames(64);
    EXPECT_NEAR(before - gc->distance, 20.0f, 1e-3f);

    ASSERT_TRUE(click("BoostButton"));
    EXPECT_FLOAT_EQ(mover().movementSpeed, GameController::SPEED_NORMAL);
    EXPECT_FLOAT_EQ(mover().damping, 18.0f);
    EXPECT_EQ(gc->boostModeObj.child("Label").behaviour<engine::TextLabel>()->text, "boost off");
}

TEST_F(MenuCommandsTest, ARunStartsWithBoostOff) {
    startRun(GameMode::EASY);
    // Boost is left on and the game sent back to its start-up state. The next run must reset both
    // the toggle and the mover's speed, for a change to just one would leave them disagreeing.
    boostToggle().setValue(true);
    gc->scene = GameScene::INITIALIZE;
    frames(2);
    ASSERT_TRUE(click("Window2"));
    ASSERT_GT(runUntilScene(GameScene::GAME), 0);
    EXPECT_FALSE(boostToggle().getValue());
    EXPECT_FLOAT_EQ(mover().movementSpeed, GameController::SPEED_NORMAL);
}

TEST_F(MenuCommandsTest, NaviModeSetsOrClearsTheGuideLayer) {
    frames(2);
    engine::Camera& camera = *gc->mainCamera;
    const std::uint32_t navi = 1u << 8;

    // The guide is layer 8, bit 0x100. Switching it on adds that bit and keeps the others, so 0x5
    // becomes 0x105.
    camera.cullingMask = 0x5u;
    gc->isNaviMode = true;
    gc->ChangeNaviMode();
    EXPECT_EQ(camera.cullingMask, 0x5u | navi);

    // Switching the guide off draws every other layer, also ones the mask had left out.
    gc->isNaviMode = false;
    gc->ChangeNaviMode();
    EXPECT_EQ(camera.cullingMask, ~navi);
}

TEST_F(MenuCommandsTest, EasyAndTutorialRunsShowTheGuide) {
    struct Case {
        GameMode mode;
        bool navi;
    };
    for (const Case c : {Case{GameMode::TUTORIAL, true}, Case{GameMode::EASY, true}, Case{GameMode::NORMAL, false},
                         Case{GameMode::INFINITE, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each mode gets a rebuilt scene and a closed store, so the guide's state comes from this
        // start and not from the run before.
        rebuild({PieceSpec{}});
        engine::SettingsStore::instance().close();
        startRun(c.mode);
        EXPECT_EQ(gc->isNaviMode, c.navi);
        // The flag and the camera's mask are separate state; a run's start has to bring both into
        // line.
        EXPECT_EQ(gc->mainCamera->admits(8), c.navi);
    }
}

TEST_F(MenuCommandsTest, QuitWindowClosesOnNoAndStaysOnYesOffAndroid) {
    frames(2);
    // The window's visibility and the controller's flag are set together by hand, as the two
    // belong together. Yes leaves both as they are here and requests no quit; No must clear both.
    exitWindow.setActive(true);
    gc->isOpenExitWindow = true;

    ASSERT_TRUE(click("BtnYes"));
    EXPECT_TRUE(exitWindow.activeSelf());
    EXPECT_TRUE(gc->isOpenExitWindow);
    EXPECT_FALSE(engine::device::quitRequested());

    ASSERT_TRUE(click("BtnNo"));
    EXPECT_FALSE(exitWindow.activeSelf());
    EXPECT_FALSE(gc->isOpenExitWindow);
}
