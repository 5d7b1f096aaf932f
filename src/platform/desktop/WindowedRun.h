// The game in a window: a resizable portrait window with a GL context, the
// frame loop on the real clock (poll events, feed the devices, run the
// frame, draw, show), full screen on F11, screenshots on F12 and on request.
#pragma once

#include "engine/app/App.h"
#include "engine/app/Options.h"

#include <string>

namespace engine::app {

// The longest frame the game is told about: after a stall (a dragged window,
// a slow disk) the world takes a short step, not one long enough to carry the
// runner through the floor.
constexpr float kMaxFrameSeconds = 0.05f;
constexpr int kWindowWidth = 540;
constexpr int kWindowHeight = 960;

// Real seconds since the last frame to the frame's time.
float frameSeconds(double elapsed);

// Returns the exit code; 2 with a message naming --headless when no window
// can be opened. The game's hooks join in as in a headless run.
int runWindowed(const Options& options, const std::string& defaultScene, const ProgramHooks& programHooks);

}  // namespace engine::app
