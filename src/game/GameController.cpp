/*
 * Runs the game as a state machine: tick() calls the handler for the current scene, and a handler
 * moves the game on by setting scene, or task for the steps inside one state. Start-up clears the
 * old pieces and resets the run, the title waits for isTapStartButton, and three demo states time
 * the opening, prepare the course and hand the view over to the following camera. Behaviours are
 * looked up through small helpers at each call, so callers have to be ready for null.
 */
#include "game/GameController.h"

#include "course/CharaController.h"
#include "course/EventHandler.h"
#include "course/PartsInfo.h"
#include "course/StageData.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "path/CWaypointMover.h"
#include "path/CWaypointsHolder.h"
#include "path/GameCameraController.h"
#include "ui/ActionFeedback.h"
#include "ui/FadeMaskController.h"
#include "ui/GUIManager.h"
#include "ui/InterfaceState.h"
#include "ui/ResultController.h"
#include "ui/StageSelectController.h"
#include "ui/StartGoalDraw.h"

#include <nlohmann/json.hpp>

GameController* GameController::instance = nullptr;

GameController::GameController() {
    rankMessage = {"new record!!",         "score rank 2nd",     "score rank 3rd",        "unlock\neasy mode!",
                   "unlock\nnormal mode!", "unlock\nhard mode!", "unlock\ninfinite mode!"};
    instance = this;
}

GameController::~GameController() {
    // Only the current instance clears the pointer. When a clone has taken over, destroying the
    // older controller must leave the clone reachable.
    if (instance == this) instance = nullptr;
}

std::unique_ptr<engine::Behaviour> GameController::clone() const {
    auto copy = std::make_unique<GameController>(*this);
    // The copy is made by the copy constructor, which does not run the default constructor above,
    // so the instance is moved to the copy here.
    instance = copy.get();
    return copy;
}

GameController* GameController::GetInstance() { return instance; }

engine::Scene& GameController::world() const { return Behaviour::scene(); }

void GameController::initialize() {
    eventHandler = player.behaviour<EventHandler>();
    gm = GUIObj.behaviour<GUIManager>();
    gcc = player.behaviourInChildren<GameCameraController>(true);
    Result = ResultObject.behaviour<ResultController>();
    // Makes the first tick run tickInitialize, which builds the stage and resets the values of the
    // run.
    scene = GameScene::INITIALIZE;
    isPause = false;
    LoadSaveData();
    keepDailyRecords();
    // Effect copies made now and kept: a pickup or a knock-back in the run
    // then reuses one instead of copying the template mid-frame.
    for (const engine::SceneObject& effect : effects) world().stock(effect);
}

void GameController::tick() {
    // The flag makes further presses of the back key do nothing here while the exit window is
    // open. The state machine below still runs in the same frame.
    if (engine::device::isAndroid() && !isOpenExitWindow && engine::device::backKeyDown()) {
        isOpenExitWindow = true;
        exitWindow.setActive(true);
    }
    // One handler runs per tick, so a scene set inside a handler takes effect on the next tick.
    switch (scene) {
    case GameScene::INITIALIZE: tickInitialize(); break;
    case GameScene::TITLE: tickTitle(); break;
    case GameScene::STARTDEMO1: tickStartDemo1(); break;
    case GameScene::STARTDEMO2: tickStartDemo2(); break;
    case GameScene::STARTDEMO3: tickStartDemo3(); break;
    case GameScene::COUNT: break;
    case GameScene::GAME: tickGame(); break;
    case GameScene::HITWALL1: tickHitWall1(); break;
    case GameScene::HITWALL2: tickHitWall2(); break;
    case GameScene::FALL1: tickFall1(); break;
    case GameScene::FALL2: tickFall2(); break;
    case GameScene::FALL3: tickFall3(); break;
    case GameScene::GOAL: tickGoal(); break;
    case GameScene::RESULT: tickResult(); break;
    }
}

bool GameController::receive(std::string_view name, engine::SceneObject argument) {
    // These four handlers need the argument, which the dispatch call at the end does not pass on,
    // so they are matched by hand. The result tells the caller whether the name was known.
    if (name == "tapStartButton") {
        tapStartButton(argument);
        return true;
    }
    if (name == "tapPauseButton") {
        tapPauseButton(argument);
        return true;
    }
    if (name == "tapExit") {
        tapExit(argument);
        return true;
    }
    if (name == "tapWatch") {
        tapWatch(argument);
        return true;
    }
    return dispatch(this, name,
                    {{"ChangeBoostMode", &GameController::ChangeBoostMode},
                     {"tapResetButton", &GameController::tapResetButton},
                     {"tapResumeButton", &GameController::tapResumeButton},
                     {"tapBackToTitle", &GameController::tapBackToTitle},
                     {"ChangeNaviMode", &GameController::ChangeNaviMode}});
}

namespace {

nlohmann::json position(engine::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

nlohmann::json pieceName(engine::SceneObject piece) {
    if (!piece) return nullptr;
    return piece.name();
}

}  // namespace

// Writes a snapshot of the run as JSON. Where a behaviour is absent its keys are still written, as
// null, so a reader can tell "not there" from 0 or false.
void GameController::contributeState(nlohmann::json& state) const {
    nlohmann::json game;
    game["scene"] = engine::EnumNames<GameScene>::name(scene);
    game["mode"] = engine::EnumNames<GameMode>::name(gameMode);
    game["task"] = task;
    game["unlock"] = unlockCount;
    game["distance"] = distance;
    game["coins"] = coins;
    game["time"] = time;
    game["score"] = score;
    game["scoref"] = scoref;
    game["work"] = work;
    game["life"] = gm ? nlohmann::json(gm->life) : nlohmann::json(nullptr);
    game["invincible"] = invincibleTime;
    game["turnDir"] = engine::EnumNames<turnDirection>::name(turnDir);
    game["turnTime"] = turnTime;
    game["pause"] = isPause;
    game["exitWindow"] = isOpenExitWindow;
    game["navi"] = isNaviMode;
    if (const CWaypointMover* m = mover()) {
        game["speed"] = m->movementSpeed;
        game["moving"] = m->enable;
        game["waypoint"] = m->currentWaypoint;
    } else {
        game["speed"] = nullptr;
        game["moving"] = nullptr;
        game["waypoint"] = nullptr;
    }
    game["pieces"] = {
        {"old", pieceName(oldParts)}, {"current", pieceName(currentParts)}, {"next", pieceName(nextParts)}};
    game["player"] = position(player.position());
    game["character"] = position(character.localPosition());
    if (const CharaController* c = chara()) {
        game["ground"] = c->isGround();
        game["jump"] = c->isJump;
        game["sliding"] = c->isSliding;
    } else {
        game["ground"] = nullptr;
        game["jump"] = nullptr;
        game["sliding"] = nullptr;
    }
    game["fallTime"] = fallTime;
    nlohmann::json records = nlohmann::json::array();
    for (const auto& row : scores) records.push_back(nlohmann::json(row));
    game["records"] = records;
    // Has to come before `game` is copied into `state`; added afterwards, the daily part would not
    // reach the output.
    contributeDailyState(game);
    state["game"] = game;
    contributeInterfaceState(*this, state["ui"]);
}

// ---- lookups ----

CWaypointMover* GameController::mover() const { return player.behaviour<CWaypointMover>(); }
CharaController* GameController::chara() const { return character.behaviour<CharaController>(); }
engine::Animator* GameController::animator() const { return character.behaviour<engine::Animator>(); }
engine::RigidBody* GameController::body() const { return character.behaviour<engine::RigidBody>(); }
ActionFeedback* GameController::feedback() const { return object().behaviour<ActionFeedback>(); }

bool GameController::boostOn() const {
    const auto* toggle = boostModeObj.behaviour<engine::ToggleButton>();
    // Without a switch, boost counts as off.
    return toggle && toggle->getValue();
}

int GameController::livesLeft() const { return gm ? gm->life : 0; }

// GameMode::NONE is neither timed nor endless, so one test is not simply the opposite of the
// other.
bool GameController::isTimedMode() const {
    return gameMode == GameMode::TUTORIAL || gameMode == GameMode::EASY || gameMode == GameMode::NORMAL ||
           gameMode == GameMode::HARD || gameMode == GameMode::DAILY;
}

bool GameController::isEndlessMode() const { return gameMode == GameMode::INFINITE || gameMode == GameMode::INFINITE2; }

void GameController::playSound(Sound slot) const {
    // A short sound list is a fault of the scene data; it costs the sound, not the game.
    const auto index = static_cast<std::size_t>(slot);
    if (index < soundList.size()) engine::audio::playEffect(soundList[index]);
}

Sound GameController::randomSound(Sound first, Sound last) {
    // The generator leaves out its upper bound, so the + 1 makes `last` possible: for slots 3 to 5
    // it draws 3, 4 or 5. Every slot between the two has to be a fitting sound.
    return static_cast<Sound>(engine::randomInt(static_cast<int>(first), static_cast<int>(last) + 1));
}

void GameController::fireTrigger(std::string_view name) const {
    if (engine::Animator* a = animator()) a->setTrigger(name);
}

// Callers handle a null result in their own way: tickInitialize then starts without a piece, while
// tickStartDemo2 keeps the stage data it already has.
StageData* GameController::stageDataNamed(std::string_view name) const {
    return world().find(name).behaviour<StageData>();
}

// The three handles are not cleared here; tickInitialize assigns new values to them right after
// the call.
void GameController::destroyPieces() {
    if (oldParts) world().destroy(oldParts);
    if (currentParts) world().destroy(currentParts);
    if (nextParts) world().destroy(nextParts);
}

// ---- shared sequences ----

void GameController::clock() {
    // Uses scaled game time, so the clock stands still while the time scale is 0.
    time += engine::time::delta();
    if (gm) gm->setValueTime(time);
}

// Puts the view back to the opening shot: the game camera is off and the event camera on, until
// tickStartDemo3 swaps them. The game camera is placed relative to its parent, the event camera in
// world space.
void GameController::stageViewReset() {
    const engine::SceneObject game = mainCamera.object();
    game.setActive(false);
    game.setLocalPosition({0.0f, 3.5f, -4.0f});
    game.setLocalEulerAngles({32.84234f, 0.0f, 0.0f});
    const engine::SceneObject event = eventCamera.object();
    event.setPosition({0.0f, 0.85f, 1.5f});
    event.setEulerAngles({0.0f, -180.0f, 0.0f});
    event.setActive(true);
}

// The player and the character are reset separately because each holds a position of its own: the
// player goes to the world origin, the character to zero in its local space.
void GameController::runnerReset() {
    player.setPosition({0.0f, 0.0f, 0.0f});
    player.setEulerAngles({0.0f, 0.0f, 0.0f});
    character.setLocalPosition({0.0f, 0.0f, 0.0f});
    character.setLocalEulerAngles({0.0f, 0.0f, 0.0f});
    if (engine::Animator* a = animator()) a->setSpeed(1.0f);
}

void GameController::applyDamping() {
    if (!currentParts) return;
    const auto* info = currentParts.behaviour<PartsInfo>();
    CWaypointMover* m = mover();
    if (!info || !m) return;
    // Worked out from the piece's own value each time, so repeated calls do not add up: a piece
    // with damping 3 gives 6 with boost on and 3 again once it is off.
    m->damping = info->damping * (boostOn() ? 2.0f : 1.0f);
}

void GameController::fadeOut() {
    if (fadeMaskController) fadeMaskController->fadeOut(1.0f);
}

// The switch goes away with the run's interface, and a pause it still holds
// goes with it: nothing would be left to press, and at a time scale of 0 the
// goal and the result would never end.
void GameController::hidePauseSwitch() {
    // Switching the toggle off can call its bindings, so it comes first. The pause flag and the
    // time scale are set last and hold whatever those bindings did.
    if (auto* toggle = pauseButton.behaviour<engine::ToggleButton>()) toggle->setValue(false);
    pauseButton.setActive(false);
    isPause = false;
    engine::time::setScale(1.0f);
}

void GameController::fadeWait() {
    // Without a mask there is nothing to wait for.
    if (!fadeMaskController || fadeMaskController->isFadeFinish()) scene = GameScene::INITIALIZE;
}

// ---- start-up ----

void GameController::tickInitialize() {
    engine::audio::stopMusic();
    // Must run before the handles are overwritten below, or the old pieces would stay in the world
    // with nothing here referring to them.
    destroyPieces();
    // With nothing unlocked yet, the tutorial's stage data is used. tickStartDemo2 may still
    // replace the choice once the mode is known.
    StageData* chosen = stageDataNamed(unlockCount != 0 ? "StageData" : "StageDataTutorial");
    stageData = chosen;
    nextParts = {};
    oldParts = {};
    currentParts = chosen ? world().instantiate(chosen->startParts) : engine::SceneObject{};
    engine::audio::setMusicVolume(0.5f);
    stageViewReset();
    if (auto* path = startCameraPath.behaviour<engine::CameraPath>()) path->seek(0.0f);
    turnTime = 0.0f;
    turnDir = turnDirection::none;
    invincibleTime = 0.0f;
    distance = 0.0f;
    coins = 0;
    scoref = 0.0f;
    fadeMaskController = fadeMask.behaviour<FadeMaskController>();
    // The mask starts at full strength, and the first step of the title fades it in over half a
    // second.
    if (fadeMaskController) fadeMaskController->setMaskAlpha(1.0f);
    runnerReset();
    earthObj.setPosition({0.0f, -30.0f, 0.0f});
    isPause = false;
    AreYouOkObj.setActive(false);
    ResultObject.setActive(false);
    if (Result) Result->init();
    // The title counts its steps in task, so it has to start from 0 for its set-up to run.
    task = 0;
    scene = GameScene::TITLE;
}

// Works in three steps: 0 sets up the title once, 1 waits for a tap on start, and 2 waits for the
// title to fade before the opening demo begins.
void GameController::tickTitle() {
    switch (task) {
    case 0: {
        if (fadeMaskController) fadeMaskController->fadeIn(0.5f);
        // A duration of 0 applies at once and also removes an alpha tween still running on this
        // object, so an earlier fade cannot go on changing it.
        engine::tweenAlpha(GuiObject, 0.0f, 0.0f);
        GuiObject.setActive(false);
        TitleObject.setActive(true);
        // Either the stage windows or the start and skip buttons are shown, never both: the
        // windows need at least one unlock.
        TitleObject.child("StageSelect").setActive(unlockCount != 0);
        TitleObject.child("StartButton").setActive(unlockCount == 0);
        TitleObject.child("SkipButton").setActive(unlockCount == 0);
        auto* stageSelect = stageSelectObj.behaviour<StageSelectController>();
        if (stageSelect) stageSelect->updateLock(unlockCount);
        engine::tweenAlpha(TitleObject, 0.0f, 1.0f);
        if (engine::Animator* a = animator()) a->resetToInitialState();
        if (gm) {
            gm->setValueDistance(static_cast<int>(distance));
            gm->setValueCoin(coins);
            gm->setValueScore(0);
        }
        if (stageSelect) stageSelect->setScoreAll(scores);
        showDailyEntry();
        showWatchButtons();
        // Cleared so that a tap left over from an earlier title does not start a run in the next
        // step.
        isTapStartButton = false;
        engine::audio::playMusic("Title");
        time = 0.0f;
        if (gm) gm->setValueTime(0.0f);
        tutorialIndex = 0;
        // Also puts the time scale back to 1. The countdown in step 2 and those of the demo use
        // scaled time and would not move at 0.
        hidePauseSwitch();
        task = 1;
        break;
    }
    case 1:
        if (isTapStartButton) {
            playSound(Sound::Select);
            engine::audio::stopMusic();
            engine::tweenAlpha(TitleObject, 0.5f, 0.0f);
            // The same half second as the title's fade. The tween runs on real time and this
            // countdown on game time, so they end together only at a time scale of 1.
            workF = 0.5f;
            task = 2;
        }
        break;
    case 2:
        workF -= engine::time::delta();
        if (workF <= 0.0f) {
            fireTrigger("Openning");
            // Shared by the first two demo states: STARTDEMO1 lasts until 2.5 is left, 1.5 s from
            // here, and STARTDEMO2 uses up the remaining 2.5 s.
            demoTime = 4.0f;
            scene = GameScene::STARTDEMO1;
        }
        break;
    default: break;
    }
}

// ---- opening demo ----

void GameController::tickStartDemo1() {
    demoTime -= engine::time::delta();
    if (demoTime <= 2.5f) {
        playSound(Sound::Demo);
        scene = GameScene::STARTDEMO2;
    }
}

void GameController::tickStartDemo2() {
    demoTime -= engine::time::delta();
    // Until the countdown ends nothing else happens; everything below runs once, in the frame that
    // leaves this state.
    if (demoTime > 0.0f) return;
    demoTime = 0.0f;
    if (gameMode == GameMode::HARD || gameMode == GameMode::INFINITE) {
        // If the named object has no stage data, the choice made in tickInitialize stays. Modes
        // not listed here keep that choice too.
        if (StageData* hard = stageDataNamed("StageDataHard")) stageData = hard;
    } else if (gameMode == GameMode::INFINITE2) {
        if (StageData* hard2 = stageDataNamed("StageDataHard2")) stageData = hard2;
    }
    // The source of the draws is settled before SetNextParts2, so that call already runs with it.
    // The shared case needs its own call, because the seed of an earlier daily run would otherwise
    // stay in force.
    if (gameMode == GameMode::DAILY) beginDailyRun();
    else courseDraws.useShared();
    SetNextParts2();
    if (CWaypointMover* m = mover()) {
        // The mover gets the holder and the damping of the current piece before its reset. It is
        // set going in tickStartDemo3, after the camera path has ended.
        m->waypointsHolder = currentParts.behaviourInChildren<CWaypointsHolder>();
        applyDamping();
        m->reset();
    }
    if (auto* path = startCameraPath.behaviour<engine::CameraPath>()) path->play();
    TitleObject.setActive(false);
    // Takes the interface to alpha 0 at once, before it is made active below, so that the
    // half-second tween further down starts from 0 and nothing flashes up.
    engine::tweenAlpha(GuiObject, 0.0f, 0.0f);
    // The tutorial and the endless modes start with one life, the other timed modes with three.
    // The endless modes pass 1 to ShowGUI, the rest pass 0.
    switch (gameMode) {
    case GameMode::TUTORIAL:
        if (gm) {
            gm->initLife(1);
            gm->ShowGUI(0);
        }
        // The tutorial runs without the pause and boost controls.
        pauseObj.setActive(false);
        boostModeObj.setActive(false);
        break;
    case GameMode::INFINITE:
    case GameMode::INFINITE2:
        pauseObj.setActive(true);
        // Needed besides pauseObj, because hidePauseSwitch made the button itself inactive when
        // the title was set up.
        pauseButton.setActive(true);
        boostModeObj.setActive(true);
        if (gm) {
            gm->initLife(1);
            gm->ShowGUI(1);
        }
        break;
    case GameMode::EASY:
    case GameMode::NORMAL:
    case GameMode::HARD:
    case GameMode::DAILY:
        pauseObj.setActive(true);
        pauseButton.setActive(true);
        boostModeObj.setActive(true);
        if (gm) {
            gm->initLife(3);
            gm->ShowGUI(0);
        }
        break;
    case GameMode::NONE: break;
    }
    GuiObject.setActive(true);
    if (auto* toggle = boostModeObj.behaviour<engine::ToggleButton>()) toggle->setValue(false);
    isNaviMode = gameMode == GameMode::TUTORIAL || gameMode == GameMode::EASY;
    ChangeNaviMode();
    engine::tweenAlpha(GuiObject, 0.5f, 1.0f);
    engine::audio::playMusic("game");
    if (CharaController* c = chara()) c->ClearGroundCount();
    fallTime = 0.0f;
    scene = GameScene::STARTDEMO3;
}

void GameController::tickStartDemo3() {
    // Waits for the camera path started in the previous state. Without a path, the run starts on
    // the first tick here.
    if (auto* path = startCameraPath.behaviour<engine::CameraPath>(); path && path->isPlaying()) return;
    GameCameraController* follow = player.behaviourInChildren<GameCameraController>(true);
    // The following camera goes on before the event camera goes off, so when it exists there is no
    // moment with both of them off.
    if (follow && follow->camera) follow->camera.object().setActive(true);
    eventCamera.object().setActive(false);
    // The runner is set moving only now, after the view has changed over.
    if (CWaypointMover* m = mover()) m->enable = true;
    fireTrigger("Start");
    playSound(Sound::Start);
    if (auto* banner = startGoalObj.behaviour<StartGoalDraw>()) banner->startDraw("start!");
    scene = GameScene::GAME;
}
