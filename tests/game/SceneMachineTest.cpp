/*
 * Follows the GameController's scenes from its construction through the title and the start demo
 * into the run, and checks what is shown and active at each stage. Entering a scene and setting it
 * up take separate frames, so many tests run two frames to reach a finished title. Seeding a save
 * before the first frame decides between the tutorial title and the stage select. Further tests
 * cover the single shared instance, the pause, scenes and keys that must have no effect, and the
 * state written out as JSON.
 */
#include "support/GameFixture.h"

#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using engine::SceneObject;
using engine::Vec3;

namespace {

// Compares positions to within a thousandth.
bool near(Vec3 a, Vec3 b) { return engine::math::nearlyEqual(a, b, 1e-3f); }

int countOf(const std::vector<std::string>& list, const std::string& name) {
    return static_cast<int>(std::count(list.begin(), list.end(), name));
}

}  // namespace

using SceneMachineTest = GameFixture;

// The newest controller takes over the shared instance. When it goes, the instance becomes null
// and does not fall back to the older controller, although that one still exists.
TEST_F(SceneMachineTest, InstanceIsSetAtConstructionAndClearedWithIt) {
    EXPECT_EQ(GameController::GetInstance(), gc);
    {
        engine::Scene other;
        auto& second = other.createObject("Second").addBehaviour<GameController>();
        EXPECT_EQ(GameController::GetInstance(), &second);
    }
    // The newer controller is gone; nothing dangles.
    EXPECT_EQ(GameController::GetInstance(), nullptr);
}

// Without a save the first frame resets the run and enters TITLE, with one piece of the tutorial
// stage in place and the mask opaque. The second frame carries out the title's first step, which
// shows the buttons and moves task on to 1.
TEST_F(SceneMachineTest, FirstLaunchResetsTheRunAndShowsTheTutorialTitle) {
    frame();
    EXPECT_EQ(gc->scene, GameScene::TITLE);
    ASSERT_TRUE(gc->currentParts);
    EXPECT_EQ(gc->currentParts.name(), "Start(Clone)");
    EXPECT_FALSE(gc->nextParts);
    EXPECT_FALSE(gc->oldParts);
    EXPECT_EQ(gc->stageData.get(), tutorialStage);
    EXPECT_FALSE(mainCameraObj.activeSelf());
    EXPECT_TRUE(near(mainCameraObj.localPosition(), {0.0f, 3.5f, -4.0f}));
    EXPECT_TRUE(eventCameraObj.activeSelf());
    EXPECT_TRUE(near(eventCameraObj.position(), {0.0f, 0.85f, 1.5f}));
    EXPECT_TRUE(near(earth.position(), {0.0f, -30.0f, 0.0f}));
    EXPECT_FALSE(resultWindow.activeSelf());
    EXPECT_FALSE(notice.activeSelf());
    EXPECT_FLOAT_EQ(fadeMaskObj.alpha(), 1.0f);

    frame();
    EXPECT_EQ(gc->task, 1);
    EXPECT_TRUE(title.activeSelf());
    EXPECT_TRUE(title.child("StartButton").activeSelf());
    EXPECT_TRUE(title.child("SkipButton").activeSelf());
    EXPECT_FALSE(title.child("StageSelect").activeSelf());
    EXPECT_FALSE(gameUi.activeSelf());
    EXPECT_FALSE(gc->pauseButton.activeSelf());
    EXPECT_EQ(hud().labelDistance->text, "0 m");
}

// Level 2 opens the second window and leaves the third locked. The records appear in the windows
// as well, here the best Easy score of 1200.
TEST_F(SceneMachineTest, ReturningPlayerGetsTheStageSelectWithRecords) {
    seedSave(2);
    frames(2);
    EXPECT_EQ(gc->stageData.get(), mainStage);
    EXPECT_TRUE(title.child("StageSelect").activeSelf());
    EXPECT_FALSE(title.child("StartButton").activeSelf());
    SceneObject panel = title.child("StageSelect");
    EXPECT_FALSE(panel.child("Window2").child("LockMask").activeSelf());
    EXPECT_TRUE(panel.child("Window3").child("LockMask").activeSelf());
    EXPECT_EQ(panel.child("Window1").child("rank1").behaviour<engine::TextLabel>()->text, "[ffff00]1st[-]:1200");
}

TEST_F(SceneMachineTest, ModeChoiceReachesTheRunToTheFrame) {
    seedSave(4);
    frames(2);
    // Drops the sounds of the title, so the list compared below holds just the one from the click.
    clearRecords();
    ASSERT_TRUE(click("Window1"));
    EXPECT_EQ(sounds, std::vector<std::string>{"select"});

    // Title fade 0.5 s, demo clock 4.0 s (its sound 1.5 s in), flight 1.0 s.
    int elapsed = runUntil([&] { return countOf(sounds, "demo") == 1; });
    EXPECT_EQ(elapsed, 128);
    EXPECT_EQ(gc->scene, GameScene::STARTDEMO2);
    EXPECT_EQ(countOf(triggers, "Openning"), 1);

    elapsed += runUntilScene(GameScene::STARTDEMO3);
    EXPECT_EQ(elapsed, 288);
    EXPECT_FALSE(title.activeSelf());
    EXPECT_TRUE(gameUi.activeSelf());
    ASSERT_TRUE(gc->nextParts);
    EXPECT_EQ(mover().waypointsHolder.get(), gc->currentParts.behaviourInChildren<CWaypointsHolder>());
    EXPECT_FALSE(mover().enable);
    EXPECT_EQ(hud().life, 3);

    elapsed += runUntilScene(GameScene::GAME);
    EXPECT_EQ(elapsed, 352);
    EXPECT_TRUE(mover().enable);
    EXPECT_TRUE(mainCameraObj.activeSelf());
    EXPECT_FALSE(eventCameraObj.activeSelf());
    EXPECT_EQ(countOf(sounds, "start"), 1);
    EXPECT_EQ(countOf(triggers, "Start"), 1);
}

// 40 frames pass the 32 of the title fade and reach into the demo. Its clock must hold its value
// through 300 paused frames and then lose exactly one frame's time, with no catching up.
TEST_F(SceneMachineTest, PauseHoldsTheDemoClock) {
    seedSave(4);
    frames(2);
    ASSERT_TRUE(click("Window1"));
    frames(40);
    ASSERT_EQ(gc->scene, GameScene::STARTDEMO1);
    const float demo = gc->demoTime;
    pauseToggle().setValue(true);
    frames(300);
    EXPECT_EQ(gc->scene, GameScene::STARTDEMO1);
    EXPECT_FLOAT_EQ(gc->demoTime, demo);
    pauseToggle().setValue(false);
    frame();
    EXPECT_FLOAT_EQ(gc->demoTime, demo - kFrame);
}

// The tests do not run as Android, so the key must open no exit window even when it is reported as
// pressed.
TEST_F(SceneMachineTest, BackKeyOffAndroidDoesNothing) {
    frames(2);
    engine::device::setBackKeyDown(true);
    frames(3);
    EXPECT_FALSE(gc->isOpenExitWindow);
    EXPECT_FALSE(exitWindow.activeSelf());
}

// COUNT has no behaviour of its own; the odd task value 7 shows that no step ran or reset it.
TEST_F(SceneMachineTest, CountSceneDoesNothing) {
    frames(2);
    gc->scene = GameScene::COUNT;
    gc->task = 7;
    frames(10);
    EXPECT_EQ(gc->scene, GameScene::COUNT);
    EXPECT_EQ(gc->task, 7);
}

// Pins the names and types under "game", which readers of the trace depend on: scenes, modes and
// turns are written as words, and the records as one row of three for each of the five modes.
TEST_F(SceneMachineTest, TraceStateDescribesTheGame) {
    startRun(GameMode::EASY);
    gc->turn(turnDirection::left);
    nlohmann::json state;
    gc->contributeState(state);
    const auto& game = state["game"];
    EXPECT_EQ(game["scene"], "GAME");
    EXPECT_EQ(game["mode"], "EASY");
    EXPECT_EQ(game["turnDir"], "left");
    EXPECT_EQ(game["life"], 3);
    EXPECT_EQ(game["unlock"], 4);
    EXPECT_EQ(game["speed"], 10.0);
    EXPECT_EQ(game["moving"], true);
    // A missing piece must be written as an explicit null. The object is read through a const
    // reference, where nlohmann's operator[] may not be used with an absent key.
    EXPECT_EQ(game["pieces"]["old"], nullptr);
    EXPECT_EQ(game["pieces"]["current"], "Start(Clone)");
    EXPECT_EQ(game["pieces"]["next"], "Straight(Clone)");
    EXPECT_EQ(game["ground"], true);
    ASSERT_EQ(game["records"].size(), 5u);
    EXPECT_EQ(game["records"][3], nlohmann::json({18000, 14000, 10000}));
    EXPECT_EQ(game["player"].size(), 3u);
}
