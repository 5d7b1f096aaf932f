// A small game scene built in code for the game's tests: a game controller
// with every object, widget and behaviour it refers to, three stage data
// objects over short straight course pieces, and helpers that run frames,
// press controls and bring the game to a run.
#pragma once

#include "course/CharaController.h"
#include "course/EventHandler.h"
#include "course/PartsInfo.h"
#include "course/StageData.h"
#include "course/Tutorial.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/GameController.h"
#include "path/CWaypoint.h"
#include "path/CWaypointMover.h"
#include "path/CWaypointsHolder.h"
#include "path/GameCameraController.h"
#include "ui/FadeMaskController.h"
#include "ui/GUIManager.h"
#include "ui/ResultController.h"
#include "ui/StageSelectController.h"
#include "ui/StartGoalDraw.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// How a fixture piece template is laid out: a straight run along its own z
// axis from its origin to "joint2", with a path of waypoints along it.
struct PieceSpec {
    std::string name = "Straight";
    float length = 20.0f;
    float nextJointAngle = 0.0f;
    float damping = 18.0f;
    int items = 1;
    int obstacles = 1;
    // Message of each waypoint, spread evenly from the origin to the exit;
    // the last one normally hands over to the next piece.
    std::vector<std::string> messages{"", "event1"};
    engine::Vec3 respawn{0.0f, 0.5f, 5.0f};
};

class GameFixture : public ::testing::Test {
public:
    // A power of two, so that timers made of whole frames add up exactly.
    static constexpr float kFrame = 1.0f / 64.0f;

protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the scene. Called by SetUp; tests that want other pieces call
    // rebuild() with their own list before the first frame.
    void build(const std::vector<PieceSpec>& pieces);
    void rebuild(const std::vector<PieceSpec>& pieces);
    engine::SceneObject makePiece(const PieceSpec& spec);

    // Writes a save as a returning player has it: version, default records
    // and the given unlock level.
    void seedSave(int unlock);

    void frame(float dt = kFrame);
    void frames(int count, float dt = kFrame);
    // Whole frames covering `seconds`.
    void runFor(float seconds);
    // Runs frames until `done` holds after a frame; returns how many ran, or -1
    // when `limit` frames passed without it.
    int runUntil(const std::function<bool()>& done, int limit = 20000);
    int runUntilScene(GameScene target, int limit = 20000);
    // One frame in which the named control is pressed (as a tap would).
    bool click(const std::string& control);

    // From a fresh scene: load a save at `unlock` (0 for the tutorial, whose
    // button only level 0 shows; 4 otherwise when left at -1), reach the
    // title, press the mode's button and run until the scene is GAME.
    void startRun(GameMode mode, int unlock = -1);

    CWaypointMover& mover() const { return *player.behaviour<CWaypointMover>(); }
    CharaController& chara() const { return *character.behaviour<CharaController>(); }
    GUIManager& hud() const { return *gc->gm; }
    engine::ToggleButton& boostToggle() const { return *gc->boostModeObj.behaviour<engine::ToggleButton>(); }
    engine::ToggleButton& pauseToggle() const { return *gc->pauseButton.behaviour<engine::ToggleButton>(); }
    // Live course pieces in the scene (copies, not templates).
    int livePieces() const;
    // What the frames recorded: sound effects played and animation triggers
    // fired, by name and in order, and the debug log's lines.
    std::vector<std::string> sounds;
    std::vector<std::string> triggers;
    std::vector<std::string> logLines;
    void clearRecords();
    // Takes what was recorded since the last frame into the lists above (for
    // checks right after a direct call, before the frame ends).
    void collectTrace();
    bool logged(const std::string& line) const;

    engine::Scene scene;
    GameController* gc = nullptr;
    engine::SceneObject controllerObj;
    engine::SceneObject player;
    engine::SceneObject character;
    engine::SceneObject mainCameraObj;
    engine::SceneObject eventCameraObj;
    engine::SceneObject cameraPathObj;
    engine::SceneObject title;
    engine::SceneObject gameUi;
    engine::SceneObject resultWindow;
    engine::SceneObject fadeMaskObj;
    engine::SceneObject notice;
    engine::SceneObject exitWindow;
    engine::SceneObject earth;
    engine::SceneObject tutorialPanel;
    engine::SceneObject startTemplate;
    std::vector<engine::SceneObject> pieceTemplates;
    StageData* tutorialStage = nullptr;
    StageData* mainStage = nullptr;
    StageData* hardStage = nullptr;
    StageData* hard2Stage = nullptr;

private:
    int logListener_ = -1;
};
