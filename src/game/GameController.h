// The one owner of the game's state: the scene machine from start-up through
// title, opening demo, run, accidents and goal to the result, the run's
// counters, the course pieces in existence, the records and the unlock level.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/CourseDraws.h"
#include "game/DailyDate.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animator;
class InputRecorder;
class Scene;
class Camera;
class RigidBody;
}  // namespace engine

class ActionFeedback;
class CharaController;
class CWaypointMover;
class EventHandler;
class FadeMaskController;
class GameCameraController;
class GUIManager;
class ResultController;
class StageData;

enum class GameScene {
    INITIALIZE = 0,
    TITLE = 1,
    STARTDEMO1 = 2,
    STARTDEMO2 = 3,
    STARTDEMO3 = 4,
    COUNT = 5,
    GAME = 6,
    HITWALL1 = 7,
    HITWALL2 = 8,
    FALL1 = 9,
    FALL2 = 10,
    FALL3 = 11,
    GOAL = 12,
    RESULT = 13,
};

enum class GameMode {
    NONE = 0,
    TUTORIAL = 1,
    EASY = 2,
    NORMAL = 3,
    HARD = 4,
    INFINITE = 5,
    INFINITE2 = 6,
    DAILY = 7,  // the day's course, timed like normal, with records of its own
};

enum class turnDirection {
    none = 0,
    left = 1,
    right = 2,
};

// The slots of GameController::soundList, named after the clip each one holds.
enum class Sound {
    Jump1 = 0,  // a jump or a slide starts: Jump1 or Jump2, drawn at random
    Jump2 = 1,
    Demo = 2,      // 1.5 s into the opening demo
    Start = 3,     // the run starts, with the "start!" banner
    Damage = 4,    // a life is lost: a wall hit, a missed slide, a fall that costs a life
    GameOver = 5,  // no lives left after a wall hit
    Coin = 6,      // a coin worth 10 or less
    BigCoin = 7,   // a coin worth more than 10
    Impact = 8,    // a wall hit or a missed slide, with Damage
    Goal = 9,      // the goal sequence begins
    Cheer = 10,    // 1.5 s into the goal sequence
    Revive1 = 11,  // the runner is put back after an accident: Revive1 or Revive2, drawn at random
    Revive2 = 12,
    Select = 13,   // a mode chosen on the title screen; the result window tapped away
    Spare = 14,    // never played
    Fanfare = 15,  // a heart picked up; a new rank or an unlock announced
};
inline constexpr int kSoundSlots = 16;

// Five record rows (easy, normal, hard, infinite, infinite-2), best first.
using ScoreTable = std::array<std::array<int, 3>, 5>;

class GameController : public engine::BehaviourOf<GameController> {
public:
    static constexpr float INVINCIBLE_TIME = 4.0f;
    static constexpr float SPEED_NORMAL = 10.0f;
    static constexpr float SPEED_BOOST = 20.0f;
    static constexpr int saveVersion = 1;
    // How long a turn request stands, and the tilt steering: readings inside
    // the dead zone count as level, the figure moves TILT_GAIN metres a second
    // per unit of tilt and stays within SIDE_LIMIT of the path.
    static constexpr float TURN_WINDOW = 0.5f;
    static constexpr float TILT_DEAD_ZONE = 0.1f;
    static constexpr float TILT_GAIN = 10.0f;
    static constexpr float SIDE_LIMIT = 1.2f;
    // The upward push of a jump, how long a slide lasts, and how long the
    // runner stands after an accident before play resumes or ends.
    static constexpr float JUMP_IMPULSE = 350.0f;
    static constexpr float SLIDE_TIME = 1.5f;
    static constexpr float KNOCK_BACK_TIME = 3.0f;

    static GameController* instance;

    // The quit confirmation window, opened by the back key.
    engine::SceneObject exitWindow;
    bool isOpenExitWindow = false;
    // Progression, 0 (tutorial only) to 4 (every mode), kept in the save.
    int unlockCount = 0;
    // Interface pieces the scene machine drives: the tutorial prompts, the
    // stage select panel and the start/goal banner.
    engine::SceneObject tutorialObj;
    engine::SceneObject stageSelectObj;
    engine::SceneObject startGoalObj;
    // Read by nothing: the lives of a run are the HUD's (GUIManager::life).
    int life = 3;
    // Pause: the flag (the follow camera and the swipes read it), the overlay and its switch.
    bool isPause = false;
    engine::SceneObject pauseObj;
    engine::SceneObject pauseButton;
    // The pause screen's own buttons (resume, back to the title): shown while paused.
    engine::SceneObject pauseMenu;
    // The invincibility notice; its child "InvincibleTime" shows the seconds left.
    engine::SceneObject AreYouOkObj;
    // The HUD, taken from GUIObj when the controller starts.
    engine::Ref<GUIManager> gm;
    engine::SceneObject GUIObj;
    // The ground, kept 30 below the runner.
    engine::SceneObject earthObj;
    // The follow camera, found on or below `player`.
    engine::Ref<GameCameraController> gcc;
    // The last tilt reading, level inside the dead zone.
    engine::Vec3 accel{0.0f};
    // The course pieces in existence: being run, joined after it, just left.
    engine::SceneObject currentParts;
    engine::SceneObject nextParts;
    engine::SceneObject oldParts;
    // The runner: its root carries the path follower and the course events,
    // its figure the animator, the rigid body and the contact sensing.
    engine::SceneObject player;
    engine::SceneObject character;
    // The stage in use, chosen at start-up and by mode.
    engine::Ref<StageData> stageData;
    // Effect templates: [0] the pickup sparkle, [1] the wall-hit burst.
    std::vector<engine::SceneObject> effects;
    // Whether the navigation guide layer is shown.
    bool isNaviMode = false;
    // Invincibility left after the runner is put back; 0 when not invincible.
    float invincibleTime = 0.0f;
    // The course events on `player`; its tutorial step sets the respawn distance.
    engine::Ref<EventHandler> eventHandler;
    // The sound effects, indexed by Sound.
    std::vector<engine::AudioClip> soundList;
    // The full-screen fade mask and its behaviour, taken at start-up.
    engine::SceneObject fadeMask;
    engine::Ref<FadeMaskController> fadeMaskController;
    // Interface roots: the run's interface and the title's.
    engine::SceneObject GuiObject;
    engine::SceneObject TitleObject;
    // The result window and its behaviour, taken when the controller starts.
    engine::Ref<ResultController> Result;
    engine::SceneObject ResultObject;
    // The boost switch: a ToggleButton with a TextLabel.
    engine::SceneObject boostModeObj;
    // Never set: the runner's jump and slide flags are CharaController's.
    bool isSliding = false;
    bool isJump = false;
    // The opening demo's clock.
    float demoTime = 3.0f;
    // Cameras: the run's, the title's and goal's, and the opening flight's path.
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Camera> eventCamera;
    engine::SceneObject startCameraPath;
    // The run's counters: distance left (timed modes), coins, clock, score,
    // the endless distance score and the timed final score the result counts up to.
    float distance = 0.0f;
    int coins = 0;
    float time = 0.0f;
    int score = 0;
    float scoref = 0.0f;
    int work = 0;
    // Cursor into a fixed stage's piece list.
    int tutorialIndex = 0;
    // A pending turn request: time it still stands, and its direction.
    float turnTime = 0.0f;
    turnDirection turnDir = turnDirection::none;
    // The mode of the current run.
    GameMode gameMode = GameMode::NONE;
    // Used by nothing.
    std::map<int, engine::SceneObject> partsList;
    // The scene machine: a step's timer, the step within the scene, time
    // off the ground in the run, and the scene itself.
    float workF = 0.0f;
    int task = 0;
    float fallTime = 0.0f;
    GameScene scene = GameScene::INITIALIZE;
    // A mode has been chosen on the title screen.
    bool isTapStartButton = false;
    // The best three scores of each record row, and the result window's messages.
    ScoreTable scores{};
    std::array<std::string, 7> rankMessage;
    // The daily course: its entry beside the stage windows (an object with a
    // StageSelectController over one window), the ghost runner, the day
    // given on the command line (else today in UTC), the day of the title
    // or run in progress, and the draws that build the course.
    engine::SceneObject dailyObj;
    engine::SceneObject dailyGhost;
    std::optional<DailyDate> fixedDate;
    DailyDate dailyDate;
    CourseDraws courseDraws;

    GameController();
    ~GameController() override;
    // A copy is a new controller too, and takes over the instance.
    std::unique_ptr<engine::Behaviour> clone() const override;

    static GameController* GetInstance();

    void initialize() override;
    void tick() override;
    bool receive(std::string_view name, engine::SceneObject argument) override;
    void contributeState(nlohmann::json& state) const override;

    // Menu commands (bound to interface controls).
    void tapStartButton(engine::SceneObject gmode);
    void tapPauseButton(engine::SceneObject obj);
    void tapResumeButton();
    void tapBackToTitle();
    void ChangeBoostMode();
    void tapExit(engine::SceneObject btn);
    void tapResetButton();
    void ChangeNaviMode();

    // Results and records.
    int setNewScore(GameMode gmode, int score);
    void LoadSaveData();
    void ResetSaveData();
    void saveScores();
    // A score into a row of three, best first; returns its place (3: none).
    static int placeScore(std::array<int, 3>& row, int score);

    // The daily course (DailyCourse.cpp).
    DailyDate dailyToday() const;
    // The records of `date`: none when the save holds another day's.
    static std::array<int, 3> dailyRecords(DailyDate date);
    // Whether a run of `date` with `score` is the day's first place in the
    // save as it lies on disk, merged with what other games sharing it kept
    // (with this game's records, when they could not be written yet): the
    // best replay and the ghost of the day follow that run alone.
    static bool leadsTheDay(DailyDate date, int score);
    // Places a finished daily run among the day's records, replacing another
    // day's, and keeps its ghost when it is first; returns the place.
    int placeDailyScore(int score);

    // Course assembly.
    void SetNextParts();
    void SetNextParts2();

    // Runner actions and accidents.
    void Jump();
    void Sliding();
    void turn(turnDirection dir);
    void CheckCorner(turnDirection dir);
    void CheckSliding();
    void HitWall();
    void Fall(bool lostlife);

    // Sound effects by slot; pickups play theirs here too.
    void playSound(Sound slot) const;
    // A slot from `first` to `last`, both included, drawn at random.
    static Sound randomSound(Sound first, Sound last);

    // Plain arithmetic of the result and the notice, kept apart so it can be
    // checked on its own.
    static const char* stageText(GameMode mode);
    static int timedScore(GameMode mode, float runTime, int coinCount);
    static int endlessScore(float distanceScore, int coinCount);
    static int recordRow(GameMode mode);
    static std::string invincibleText(float seconds);
    static float pieceYaw(float currentYaw, float nextJointAngle);

    // Replays of finished runs (RunReplays.cpp): the mode's name in file
    // names and on the command line, a replay's text, and keeping it.
    static std::string_view modeName(GameMode mode);
    // `day` is the daily course's day, which a replay plays on, whatever its own day.
    static std::string replayText(const engine::InputRecorder& recorder, std::string_view mode, int runScore,
                                  bool boost, std::string_view day);
    void keepReplay(int runScore);
    // The watch buttons: the result window's plays the run just kept, a
    // stage window's the best run of its mode; each shows only with a file to play.
    void showWatchButtons();
    void tapWatch(engine::SceneObject button);

private:
    // Scene steps.
    void tickInitialize();
    void tickTitle();
    void tickStartDemo1();
    void tickStartDemo2();
    void tickStartDemo3();
    void tickGame();
    void tickHitWall1();
    void tickHitWall2();
    void tickFall1();
    void tickFall2();
    void tickFall3();
    void tickGoal();
    void tickResult();

    // Sequences shared by several scenes.
    void clock();
    void stageViewReset();
    void runnerReset();
    void applyDamping();
    void fadeOut();
    void fadeWait();
    void respawnPlacement();
    void invincibilityStart();
    void invincibilityCountdown();
    void endEndlessRun();
    void hidePauseSwitch();
    void knockBack(engine::Vec3 effectOffset);
    void announceRank(int rank, bool withUnlock);
    void keepDailyRecords();
    void showDailyEntry();
    void beginDailyRun();
    void contributeDailyState(nlohmann::json& game) const;

    // The member `scene` hides the base's scene(); this reaches the graph.
    engine::Scene& world() const;

    // Lookups of the behaviours the scene data wires up; each may be absent.
    CWaypointMover* mover() const;
    CharaController* chara() const;
    engine::Animator* animator() const;
    engine::RigidBody* body() const;
    // The sounds and cues that answer the player's actions, on this object.
    ActionFeedback* feedback() const;
    bool boostOn() const;
    int livesLeft() const;
    bool isTimedMode() const;
    bool isEndlessMode() const;
    void fireTrigger(std::string_view name) const;
    void destroyPieces();
    StageData* stageDataNamed(std::string_view name) const;
};
