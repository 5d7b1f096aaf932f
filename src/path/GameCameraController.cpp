/*
 * Each tick turns the camera to its target, then runs down slidingTime; slidingIn starts that
 * countdown with a tween down, and the tick that ends it calls slidingOut.
 */
#include "path/GameCameraController.h"

#include "game/GameController.h"

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Tweens.h"

void GameCameraController::tick() {
    // Also while paused: a camera swung around the runner keeps it in view.
    camera.object().lookAt(target.position());

    const GameController* gc = GameController::GetInstance();
    if (gc && gc->isPause) return;

    if (slidingTime > 0.0f) {
        slidingTime -= engine::time::delta();
        if (slidingTime <= 0.0f) {
            slidingTime = 0.0f;
            slidingOut();
        }
    }
}

void GameCameraController::slidingIn() {
    engine::tweenPosition(camera.object(), 0.3f, slidingPosition);
    // A second slide restarts the full second, putting off the return.
    slidingTime = 1.0f;
}

void GameCameraController::slidingOut() { engine::tweenPosition(camera.object(), 0.3f, defaultPosition); }
