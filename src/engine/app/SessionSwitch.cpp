/*
 * Clears the shared state between two sessions and builds the next one from a copy of the driver's
 * setup, so `first` stays unchanged for later switches.
 */
#include "engine/app/SessionSwitch.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/input/Gestures.h"

namespace engine::app {

void endSession() {
    audio::stopMusic();
    GestureService::instance().reset();
    device::resetDevice();
}

std::unique_ptr<RunSession> nextSession(const RunSetup& first, const RunSession& ended, const std::string& watch) {
    // A replay named on the command line ends the run when it ends.
    const bool backToPlay = watch.empty() && ended.replaying() && first.options.replay.empty();
    if (watch.empty() && !backToPlay) return nullptr;
    log::info(watch.empty() ? std::string("replay: left, back to a fresh run") : "replay: watching " + watch);
    RunSetup next = first;
    next.options.replay = watch;
    next.options.screenshots.clear();
    next.options.frames.reset();
    // A replay brings its own seed.
    if (!watch.empty()) next.options.seed.reset();
    auto session = std::make_unique<RunSession>(next);
    try {
        // Also called for a fresh run, where the replay name is empty. Only a ScriptError leads to
        // the fallback; another exception passes on to the caller.
        session->loadReplay();
    } catch (const ScriptError& e) {
        log::warn(e.what());
        next.options.replay.clear();
        session = std::make_unique<RunSession>(next);
    }
    return session;
}

}  // namespace engine::app
