/*
 * Follows the runner's speed and rescales the guide only when that speed changes.
 */
#include "ui/NaviController.h"

#include "game/GameController.h"
#include "path/CWaypointMover.h"

void NaviController::initialize() { playerSpeed = GameController::SPEED_NORMAL; }

void NaviController::tick() {
    const GameController* game = GameController::GetInstance();
    if (!game) return;
    const CWaypointMover* mover = game->player.behaviour<CWaypointMover>();
    if (!mover || mover->movementSpeed == playerSpeed) return;
    playerSpeed = mover->movementSpeed;
    const engine::Vec3 scale = object().localScale();
    // At SPEED_NORMAL the depth is 0.6, at twice that speed 1.2; the other axes keep their scale.
    object().setLocalScale({scale.x, scale.y, playerSpeed / GameController::SPEED_NORMAL * 0.6f});
}
