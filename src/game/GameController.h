// The one owner of the game's state: the scene machine from start-up through
// title, opening demo, run, accidents and goal to the result, the run's
// counters, the course pieces in existence, the records and the unlock level.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animator;
class Scene;
class Camera;
class RigidBody;
}  // namespace engine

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
};

enum class turnDirection {
    none = 0,
    left = 1,
    right = 2,
};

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

    static GameController* instance;

    engine::SceneObject exitWindow;
    bool isOpenExitWindow = false;
    int unlockCount = 0;
    engine::SceneObject tutorialObj;
    engine::SceneObject stageSelectObj;
    engine::SceneObject startGoalObj;
    int life = 3;
    bool isPause = false;
    engine::SceneObject pauseObj;
    engine::SceneObject pauseButton;
    // The pause screen's own buttons (resume, back to the title): shown while paused.
    engine::SceneObject pauseMenu;
    engine::SceneObject AreYouOkObj;
    engine::Ref<GUIManager> gm;
    engine::SceneObject GUIObj;
    engine::SceneObject earthObj;
    engine::Ref<GameCameraController> gcc;
    engine::Vec3 accel{0.0f};
    engine::SceneObject currentParts;
    engine::SceneObject nextParts;
    engine::SceneObject oldParts;
    engine::SceneObject player;
    engine::SceneObject character;
    engine::Ref<StageData> stageData;
    std::vector<engine::SceneObject> effects;
    bool isNaviMode = false;
    float invincibleTime = 0.0f;
    engine::Ref<EventHandler> eventHandler;
    std::vector<engine::AudioClip> soundList;
    engine::SceneObject fadeMask;
    engine::Ref<FadeMaskController> fadeMaskController;
    engine::SceneObject GuiObject;
    engine::SceneObject TitleObject;
    engine::Ref<ResultController> Result;
    engine::SceneObject ResultObject;
    engine::SceneObject boostModeObj;
    bool isSliding = false;
    bool isJump = false;
    float demoTime = 3.0f;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::Camera> eventCamera;
    engine::SceneObject startCameraPath;
    float distance = 0.0f;
    int coins = 0;
    float time = 0.0f;
    int score = 0;
    float scoref = 0.0f;
    int work = 0;
    int tutorialIndex = 0;
    float turnTime = 0.0f;
    turnDirection turnDir = turnDirection::none;
    GameMode gameMode = GameMode::NONE;
    std::map<int, engine::SceneObject> partsList;
    float workF = 0.0f;
    int task = 0;
    float fallTime = 0.0f;
    GameScene scene = GameScene::INITIALIZE;
    bool isTapStartButton = false;
    ScoreTable scores{};
    std::array<std::string, 7> rankMessage;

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

    // Plain arithmetic of the result and the notice, kept apart so it can be
    // checked on its own.
    static const char* stageText(GameMode mode);
    static int timedScore(GameMode mode, float runTime, int coinCount);
    static int endlessScore(float distanceScore, int coinCount);
    static int recordRow(GameMode mode);
    static std::string invincibleText(float seconds);
    static float pieceYaw(float currentYaw, float nextJointAngle);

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

    // The member `scene` hides the base's scene(); this reaches the graph.
    engine::Scene& world() const;

    // Lookups of the behaviours the scene data wires up; each may be absent.
    CWaypointMover* mover() const;
    CharaController* chara() const;
    engine::Animator* animator() const;
    engine::RigidBody* body() const;
    bool boostOn() const;
    int livesLeft() const;
    bool isTimedMode() const;
    bool isEndlessMode() const;
    void playSound(int slot) const;
    void fireTrigger(std::string_view name) const;
    void destroyPieces();
    StageData* stageDataNamed(std::string_view name) const;
};
