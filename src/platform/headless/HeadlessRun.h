// The game without a window: a fixed frame time, input from a script, one
// trace line a frame and pictures drawn off-screen when asked for. Every run
// of the same script and seed is the same run.
#pragma once

#include "engine/app/RunSession.h"

namespace platform {

// Returns the exit code: 2 for a trace or a picture that cannot be written.
int runHeadless(const engine::app::RunSetup& setup);

}  // namespace platform
