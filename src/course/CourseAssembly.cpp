// The course as a chain of at most three pieces: the one behind the runner,
// the one it is on and the one ahead. A shift drops the piece behind, joins a
// new piece at the exit of the one ahead and hands the runner its path.
#include "game/GameController.h"

#include "course/PartsInfo.h"
#include "course/StageData.h"
#include "engine/scene/Scene.h"
#include "path/CWaypointMover.h"
#include "path/CWaypointsHolder.h"

#include <cmath>

float GameController::pieceYaw(float currentYaw, float nextJointAngle) {
    float a = currentYaw + nextJointAngle;
    if (a < 0.0f) a += 360.0f;
    return std::fmod(a, 360.0f);
}

void GameController::SetNextParts() {
    if (oldParts) world().destroy(oldParts);
    oldParts = currentParts;
    currentParts = nextParts;
    SetNextParts2();
    CWaypointMover* m = mover();
    if (!m) return;
    m->waypointsHolder = currentParts.behaviourInChildren<CWaypointsHolder>();
    applyDamping();
    m->reset();
}

void GameController::SetNextParts2() {
    // An empty stage or a broken template stops the chain here instead of
    // reading outside the list; the run goes on to the end of the current piece.
    if (!stageData) return;
    const auto& list = stageData->partsList;
    const int n = static_cast<int>(list.size());
    if (n == 0) return;
    int index = 0;
    if (stageData->Mode == StageData::mode::RANDOM) {
        index = courseDraws.next(0, n);
    } else {
        ++tutorialIndex;
        if (tutorialIndex >= n || tutorialIndex < 0) tutorialIndex = 0;
        index = tutorialIndex;
    }
    if (index < 0 || index >= n || !list[index]) return;

    nextParts = world().instantiate(list[index]);
    const engine::SceneObject joint = currentParts.child("joint2");
    const auto* currentInfo = currentParts.behaviour<PartsInfo>();
    if (!nextParts || !joint || !currentInfo) return;
    nextParts.setPosition(joint.position());
    const engine::Vec3 own = nextParts.localEulerAngles();
    const float yaw = pieceYaw(currentParts.localEulerAngles().y, currentInfo->nextJointAngle);
    nextParts.setLocalEulerAngles({own.x, yaw, own.z});

    const auto* info = nextParts.behaviour<PartsInfo>();
    if (!info) return;
    if (!info->itemList.empty()) {
        const int pick = courseDraws.next(0, static_cast<int>(info->itemList.size()));
        info->itemList[pick].setActive(true);
    }
    bool wanted = false;
    switch (gameMode) {
    case GameMode::NORMAL:
    case GameMode::DAILY: wanted = courseDraws.next(0, 3) == 0; break;
    case GameMode::HARD:
    case GameMode::INFINITE:
    case GameMode::INFINITE2: wanted = true; break;
    default: break;
    }
    if (currentParts.name() == "Start(Clone)") return;
    if (wanted && !info->jamaList.empty()) {
        const int pick = courseDraws.next(0, static_cast<int>(info->jamaList.size()));
        info->jamaList[pick].setActive(true);
    }
}
