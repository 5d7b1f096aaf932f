// The game in a window: a resizable portrait window with a GL context, the
// frame loop on the real clock (poll events, feed the devices, run the
// frame, draw, show), full screen on F11, screenshots on F12 and on request.
#pragma once

#include "engine/app/RunSession.h"

namespace platform {

// Returns the exit code; 2 with a message naming --headless when no window
// can be opened. The game's hooks join in as in a headless run.
int runWindowed(const engine::app::RunSetup& setup);

}  // namespace platform
