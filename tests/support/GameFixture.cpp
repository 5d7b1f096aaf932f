/*
 * Builds a small stand-alone game scene in code for tests, drives it frame by frame and records
 * what it does. SetUp resets the process-wide services and builds a default course; rebuild swaps
 * in another course within the same test. Frames, whether run by count, until a condition or
 * through a click, go through engine::app::runFrame, after which collectTrace moves the trace
 * events into the sound and trigger lists. Log lines arrive separately, through a listener that
 * lives from SetUp to TearDown. startRun combines these steps: seed the save, let the title run,
 * click a button, wait for the GAME scene.
 */
#include "support/GameFixture.h"

#include "GameRegistration.h"
#include "engine/app/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Gestures.h"
#include "engine/render/Cursor.h"
#include "engine/ui/Binding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

using engine::SceneObject;
using engine::Vec3;

namespace {

// The order matters: build turns these names into the controller's sound list one by one, so a
// name's position here is its index there. Inserting one in the middle shifts every later sound.
const char* const kSoundNames[16] = {"jump1",  "jump2", "demo",  "start",   "damage",  "gameover", "coin",  "bigcoin",
                                     "impact", "goal",  "cheer", "revive1", "revive2", "select",   "spare", "fanfare"};

engine::Binding bind(SceneObject target, const char* operation, bool passSelf) {
    engine::Binding b;
    b.target = target;
    b.operation = operation;
    b.passSelf = passSelf;
    return b;
}

// The returned reference belongs to the scene object. build stores its address in the HUD and
// result controllers, so a label must live as long as they do.
engine::TextLabel& label(engine::Scene& scene, const char* name, SceneObject parent) {
    return scene.createObject(name, parent).addBehaviour<engine::TextLabel>();
}

}  // namespace

// Clears state that outlives a single test before anything is built, so a test does not depend on
// which ones ran earlier in the process. The fixed random seed makes runs repeatable.
void GameFixture::SetUp() {
    static std::once_flag registered;
    // Type registration is shared by the whole process, so only the first test to get here
    // performs it.
    std::call_once(registered, [] { registerAllTypes(); });
    engine::time::reset();
    engine::seedRandom(12345);
    engine::SettingsStore::instance().close();
    engine::GestureService::instance().reset();
    engine::device::resetDevice();
    engine::trace::setEnabled(true);
    // The result is dropped on purpose: this empties the queue of events left from before this
    // test.
    engine::trace::takeEvents();
    // The listener is in place before build, so lines logged during construction are recorded too.
    // It captures this, which is why TearDown has to remove it before the fixture goes away.
    logListener_ =
        engine::log::addListener([this](engine::log::Level, std::string_view line) { logLines.emplace_back(line); });
    build({PieceSpec{}});
}

void GameFixture::TearDown() {
    engine::log::removeListener(logListener_);
    engine::trace::takeEvents();
    engine::trace::setEnabled(false);
    // Scale, trace and settings are process-wide; a test that slowed or stopped time must not
    // leave that to the next one.
    engine::time::setScale(1.0f);
    engine::SettingsStore::instance().close();
}

// Makes a template, not a live piece. Items and obstacles start switched off and are listed in
// PartsInfo; the path gets one waypoint per entry in spec.messages, so an empty list gives a
// holder without waypoints.
SceneObject GameFixture::makePiece(const PieceSpec& spec) {
    SceneObject root = scene.createTemplate(spec.name);
    auto& info = root.addBehaviour<PartsInfo>();
    info.damping = spec.damping;
    info.nextJointAngle = spec.nextJointAngle;
    scene.createObject("joint2", root).setLocalPosition({0.0f, 0.0f, spec.length});
    SceneObject respawn = scene.createObject("Respawn", root);
    respawn.setLocalPosition(spec.respawn);
    info.respawn = respawn;
    for (int i = 0; i < spec.items; ++i) {
        SceneObject item = scene.createObject("Item" + std::to_string(i), root);
        item.setActive(false);
        info.itemList.push_back(item);
    }
    for (int i = 0; i < spec.obstacles; ++i) {
        SceneObject jama = scene.createObject("Jama" + std::to_string(i), root);
        jama.setTag("Jama");
        jama.setActive(false);
        info.jamaList.push_back(jama);
    }
    SceneObject path = scene.createObject("Path", root);
    auto& holder = path.addBehaviour<CWaypointsHolder>();
    const int count = static_cast<int>(spec.messages.size());
    for (int i = 0; i < count; ++i) {
        SceneObject point = scene.createObject("Waypoint" + std::to_string(i), path);
        // Waypoints are spread evenly from the start to the full length, both ends included: five
        // messages on a piece of length 40 sit at 0, 10, 20, 30 and 40. A single one sits at 0,
        // which also avoids dividing by count - 1 = 0.
        const float along = count > 1 ? spec.length * static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        point.setLocalPosition({0.0f, 0.0f, along});
        auto& waypoint = point.addBehaviour<CWaypoint>();
        waypoint.callFunction = spec.messages[i];
        holder.waypoints.push_back(&waypoint);
    }
    return root;
}

// Removes every root object, templates included, and flushes the removals before building, so old
// and new objects of the same name never coexist. Handles a test took earlier are stale
// afterwards, while the fixture's own members are set again by build. Recorded sounds, triggers
// and log lines carry over.
void GameFixture::rebuild(const std::vector<PieceSpec>& pieces) {
    for (SceneObject root : scene.rootObjects()) scene.destroy(root);
    scene.destroyPending();
    build(pieces);
}

// Creates the objects first, wires them into the controller near the end and enables them last.
// Names such as "Window3" or "StartButton" are what click looks up, so renaming an object here
// breaks tests that press it.
void GameFixture::build(const std::vector<PieceSpec>& pieces) {
    scene.setLayerName(8, "Navi");
    pieceTemplates.clear();

    controllerObj = scene.createObject("GameController");
    gc = &controllerObj.addBehaviour<GameController>();

    // Course pieces and the stages built from them.
    PieceSpec start;
    // The start piece is kept out of pieceTemplates, so index 0 there is the first piece the test
    // asked for.
    start.name = "Start";
    start.items = 0;
    start.obstacles = 0;
    startTemplate = makePiece(start);
    for (const PieceSpec& spec : pieces) pieceTemplates.push_back(makePiece(spec));
    // Call this only once the templates exist, because it takes the list as it stands. All four
    // stages share the same start piece and course, so a test gets its pieces whichever stage the
    // mode selects.
    auto stage = [&](const char* name, StageData::mode mode) {
        auto& data = scene.createObject(name).addBehaviour<StageData>();
        data.Mode = mode;
        data.startParts = startTemplate;
        data.partsList = pieceTemplates;
        return &data;
    };
    tutorialStage = stage("StageDataTutorial", StageData::mode::FIXED);
    mainStage = stage("StageData", StageData::mode::FIXED);
    hardStage = stage("StageDataHard", StageData::mode::FIXED);
    hard2Stage = stage("StageDataHard2", StageData::mode::FIXED);

    // The runner: carrier with follower, course events and follow camera;
    // the figure below it; the running camera behind it.
    player = scene.createObject("Player");
    player.setTag("Player");
    auto& follower = player.addBehaviour<CWaypointMover>();
    follower.followingType = FollowType::Facing;
    follower.movementSpeed = GameController::SPEED_NORMAL;
    follower.damping = 18.0f;
    player.addBehaviour<EventHandler>();
    auto& follow = player.addBehaviour<GameCameraController>();
    // The figure and the running camera are children of the carrier, so moving the carrier along
    // the path takes both with it.
    character = scene.createObject("Character", player);
    character.addBehaviour<engine::Animator>();
    auto& body = character.addBehaviour<engine::RigidBody>();
    body.mass = 70.0f;
    body.useGravity = false;
    body.freezeRotation = true;
    auto& shape = character.addBehaviour<engine::Collider>();
    shape.shape = engine::ColliderShape::Capsule;
    shape.radius = 0.3f;
    shape.height = 1.6f;
    // The centre is raised by half the height, 1.6 / 2 = 0.8, which puts the capsule above the
    // figure's origin instead of around it.
    shape.center = {0.0f, 0.8f, 0.0f};
    character.addBehaviour<CharaController>();
    mainCameraObj = scene.createObject("MainCamera", player);
    auto& mainCamera = mainCameraObj.addBehaviour<engine::Camera>();
    follow.camera = &mainCamera;
    follow.target = character;

    eventCameraObj = scene.createObject("EventCamera");
    auto& eventCamera = eventCameraObj.addBehaviour<engine::Camera>();
    cameraPathObj = scene.createObject("StartCameraPath");
    auto& flight = cameraPathObj.addBehaviour<engine::CameraPath>();
    flight.target = eventCameraObj;
    flight.duration = 1.0f;
    earth = scene.createObject("Earth");

    // Title: the level-0 buttons and the stage select panel.
    title = scene.createObject("Title");
    SceneObject stageSelect = scene.createObject("StageSelect", title);
    auto& panel = stageSelect.addBehaviour<StageSelectController>();
    // Window1 lands at index 0 of the panel's stages and Window5 at index 4; startRun relies on
    // the same numbering when it picks a button for a mode.
    for (int i = 1; i <= 5; ++i) {
        SceneObject window = scene.createObject("Window" + std::to_string(i), stageSelect);
        window.addBehaviour<engine::Button>().onClick.push_back(bind(controllerObj, "tapStartButton", true));
        scene.createObject("LockMask", window);
        for (int r = 1; r <= 3; ++r) label(scene, ("rank" + std::to_string(r)).c_str(), window);
        panel.stages.push_back(window);
    }
    for (const char* name : {"StartButton", "SkipButton"})
        scene.createObject(name, title)
            .addBehaviour<engine::Button>()
            .onClick.push_back(bind(controllerObj, "tapStartButton", true));

    // The in-game interface: HUD, pause, boost, the invincibility notice.
    gameUi = scene.createObject("GameUI");
    SceneObject hudObj = scene.createObject("HUD", gameUi);
    auto& manager = hudObj.addBehaviour<GUIManager>();
    SceneObject gui1 = scene.createObject("GUI1", hudObj);
    SceneObject gui2 = scene.createObject("GUI2", hudObj);
    manager.labelDistance = &label(scene, "Distance", gui1);
    manager.labelCoin = &label(scene, "Coin", gui1);
    manager.labelTime = &label(scene, "Time", gui1);
    manager.labelScore = &label(scene, "Score", gui2);
    for (int i = 0; i < 3; ++i) {
        SceneObject slot = scene.createObject("LifeSlot" + std::to_string(i), gui1);
        // The list holds the icon inside each slot, not the slot itself.
        manager.lifeObj.push_back(scene.createObject("Icon", slot));
    }
    SceneObject pauseOverlay = scene.createObject("PauseOverlay", gameUi);
    SceneObject pauseButton = scene.createObject("PauseButton", gameUi);
    pauseButton.addBehaviour<engine::ToggleButton>().onChange.push_back(bind(controllerObj, "tapPauseButton", true));
    SceneObject boost = scene.createObject("BoostButton", gameUi);
    boost.addBehaviour<engine::ToggleButton>().onChange.push_back(bind(controllerObj, "ChangeBoostMode", false));
    label(scene, "Label", boost).text = "boost off";
    notice = scene.createObject("AreYouOk", gameUi);
    label(scene, "InvincibleTime", notice);
    tutorialPanel = scene.createObject("TutorialPanel", gameUi);
    auto& pages = tutorialPanel.addBehaviour<Tutorial>();
    for (int i = 0; i < 7; ++i) pages.scene.push_back(scene.createObject("Page" + std::to_string(i), tutorialPanel));

    // Result window, fade mask, banner, quit window.
    resultWindow = scene.createObject("ResultWindow");
    auto& result = resultWindow.addBehaviour<ResultController>();
    result.stage = &label(scene, "Stage", resultWindow);
    result.time = &label(scene, "Time", resultWindow);
    result.coins = &label(scene, "Coins", resultWindow);
    result.score = &label(scene, "Score", resultWindow);
    result.newRecord = &label(scene, "NewRecord", resultWindow);
    // Unlike the other buttons, which call the game controller, this one calls an operation on the
    // result window itself.
    scene.createObject("ResultTap", resultWindow)
        .addBehaviour<engine::Button>()
        .onClick.push_back(bind(resultWindow, "tapWindow", false));
    fadeMaskObj = scene.createObject("FadeMask");
    fadeMaskObj.addBehaviour<engine::SpriteWidget>();
    fadeMaskObj.addBehaviour<FadeMaskController>();
    SceneObject banner = scene.createObject("StartGoal");
    banner.addBehaviour<engine::TextLabel>();
    banner.addBehaviour<StartGoalDraw>();
    exitWindow = scene.createObject("ExitWindow");
    for (const char* name : {"BtnYes", "BtnNo"})
        scene.createObject(name, exitWindow)
            .addBehaviour<engine::Button>()
            .onClick.push_back(bind(controllerObj, "tapExit", true));
    exitWindow.setActive(false);

    // Effects copied at pickups and hits.
    SceneObject pickupEffect = scene.createTemplate("PickupEffect");
    SceneObject hitEffect = scene.createTemplate("HitEffect");

    gc->exitWindow = exitWindow;
    gc->tutorialObj = tutorialPanel;
    gc->stageSelectObj = stageSelect;
    gc->startGoalObj = banner;
    gc->pauseObj = pauseOverlay;
    gc->pauseButton = pauseButton;
    gc->AreYouOkObj = notice;
    gc->GUIObj = hudObj;
    gc->earthObj = earth;
    gc->player = player;
    gc->character = character;
    // Order matters here as well: index 0 is the pickup effect, index 1 the hit effect.
    gc->effects = {pickupEffect, hitEffect};
    gc->soundList.clear();
    for (const char* name : kSoundNames) gc->soundList.push_back(engine::AudioClip{name});
    gc->fadeMask = fadeMaskObj;
    gc->GuiObject = gameUi;
    gc->TitleObject = title;
    gc->ResultObject = resultWindow;
    gc->boostModeObj = boost;
    gc->mainCamera = &mainCamera;
    gc->eventCamera = &eventCamera;
    gc->startCameraPath = cameraPathObj;
    // Comes last so that whatever is enabled here already finds the controller's references filled
    // in.
    scene.enablePending();
}

// Writes the same default records as savedSettings does for headless runs, but straight into the
// settings store. Keys and values are parallel arrays, so Easy1 gets 1200 and Infinite2_3 gets
// 10000; a new key needs a value at the same position and a higher loop bound.
void GameFixture::seedSave(int unlock) {
    static const char* const kKeys[] = {"Easy1",     "Easy2",     "Easy3",       "Normal1",     "Normal2",
                                        "Normal3",   "Hard1",     "Hard2",       "Hard3",       "Infinite1",
                                        "Infinite2", "Infinite3", "Infinite2_1", "Infinite2_2", "Infinite2_3"};
    static const int kValues[] = {1200, 1000,  800,   4000,  3000,  2000,  6000, 5000,
                                  4000, 18000, 14000, 10000, 18000, 14000, 10000};
    for (int i = 0; i < 15; ++i) engine::settings::setInt(kKeys[i], kValues[i]);
    engine::settings::setInt("Unlock", unlock);
    engine::settings::setInt("DataVersion", 1);
}

// Taking the events empties the queue, so each is recorded once. An event with both keys goes into
// both lists, and one with neither is dropped.
void GameFixture::collectTrace() {
    for (const auto& event : engine::trace::takeEvents()) {
        if (event.contains("sound")) sounds.push_back(event["sound"].get<std::string>());
        if (event.contains("trigger")) triggers.push_back(event["trigger"].get<std::string>());
    }
}

void GameFixture::clearRecords() {
    // Pending events are drained first; otherwise they would show up in the lists after the next
    // frame, as if they had happened after the clear.
    collectTrace();
    sounds.clear();
    triggers.clear();
    logLines.clear();
}

void GameFixture::frame(float dt) {
    engine::app::runFrame(scene, dt);
    collectTrace();
}

void GameFixture::frames(int count, float dt) {
    for (int i = 0; i < count; ++i) frame(dt);
}

// Rounds to the nearest frame, because the float quotient can fall just short of a whole number
// and truncating it would lose a frame.
void GameFixture::runFor(float seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

// Runs a frame before each check, so a condition that already holds still costs one frame and
// returns 1. Returns -1 when the limit runs out, and at once for a limit of 0.
int GameFixture::runUntil(const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
        frame();
        if (done()) return i;
    }
    return -1;
}

int GameFixture::runUntilScene(GameScene target, int limit) {
    return runUntil([&] { return gc->scene == target; }, limit);
}

// The press is delivered from inside a frame, at the point where the hook runs, so a click also
// advances the game by one frame. The result is what clickControl reported.
bool GameFixture::click(const std::string& control) {
    bool pressed = false;
    engine::app::FrameHooks hooks;
    hooks.deliver = [&] { pressed = engine::clickControl(scene, control); };
    engine::app::runFrame(scene, kFrame, hooks);
    collectTrace();
    return pressed;
}

// A negative unlock means a default: 0 for the tutorial, 4 for any other mode. HARD, for example,
// seeds level 4 and presses Window3, while modes without a case use StartButton. A failed ASSERT
// leaves only this function, so the calling test carries on unless it checks for a fatal failure.
void GameFixture::startRun(GameMode mode, int unlock) {
    if (unlock < 0) unlock = mode == GameMode::TUTORIAL ? 0 : 4;
    seedSave(unlock);
    // The save is written before these two frames, so anything that reads the settings during them
    // sees the chosen unlock level.
    frames(2);
    const char* button = "StartButton";
    switch (mode) {
    case GameMode::EASY: button = "Window1"; break;
    case GameMode::NORMAL: button = "Window2"; break;
    case GameMode::HARD: button = "Window3"; break;
    case GameMode::INFINITE: button = "Window4"; break;
    case GameMode::INFINITE2: button = "Window5"; break;
    default: break;
    }
    ASSERT_TRUE(click(button)) << button;
    ASSERT_GT(runUntilScene(GameScene::GAME), 0);
}

// Templates are root objects too and carry PartsInfo, so without the isTemplate check the count
// would include the course's blueprints.
int GameFixture::livePieces() const {
    int count = 0;
    for (SceneObject root : scene.rootObjects())
        if (!scene.isTemplate(root) && root.behaviour<PartsInfo>()) ++count;
    return count;
}

// Matches a whole line exactly; part of a line does not count.
bool GameFixture::logged(const std::string& line) const {
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
}
