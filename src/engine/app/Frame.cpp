/*
 * Drives one frame by calling the clock, the gesture service, the scene and the settings store in
 * a fixed sequence. The clock goes first because gestures.update() is handed the time read from
 * it.
 */
#include "engine/app/Frame.h"

#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"

namespace engine::app {

void runFrame(Scene& scene, float realSeconds, const FrameHooks& hooks) {
    time::beginFrame(realSeconds);
    if (hooks.input) hooks.input();
    GestureService& gestures = GestureService::instance();
    gestures.update(time::realNow());
    scene.startPending();
    scene.runPhase(FramePhase::Physics);
    gestures.deliver();
    scene.runPhase(FramePhase::Deliver);
    if (hooks.deliver) hooks.deliver();
    scene.tickAll();
    scene.runPhase(FramePhase::Animation);
    scene.runPhase(FramePhase::Tweens);
    scene.destroyPending();
    SettingsStore::instance().commit();
}

}  // namespace engine::app
