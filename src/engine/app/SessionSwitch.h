// A driver that plays the game's replays in its own window (a desktop's, a
// browser page's) runs one session after another there: the player's run, a
// replay the game asked to watch, and after it a fresh run of the player's
// own, which starts on the title again. Both drivers decide what comes next
// here, so they cannot drift apart.
#pragma once

#include "engine/app/RunSession.h"

#include <memory>
#include <string>

namespace engine::app {

// Clears what a session leaves in the music, the gesture service and the
// device state (touches, tilt, a quit or replay asked for), so that nothing
// of it carries into the next session. A driver tells the device state what
// it knows of the device again afterwards.
void endSession();

// The session to play after `ended` in the same window: the replay `watch`
// names (what the game asked for, device::takeReplayRequest()), else, after
// a replay that was left or has ended, a fresh run from `first`, the
// driver's own setup, without the pictures and the frame count its command
// line asked for, which were the first session's. Null when none follows:
// `ended` was the player's run and asked for nothing, or it played the
// replay that `first` names, which ends the driver's run when it ends. The
// replay is read here; one that cannot be played (damaged, another
// version's) is a warning in the log, and a fresh run comes instead. Not
// started yet: the driver destroys `ended` first, then starts this one.
std::unique_ptr<RunSession> nextSession(const RunSetup& first, const RunSession& ended, const std::string& watch);

}  // namespace engine::app
