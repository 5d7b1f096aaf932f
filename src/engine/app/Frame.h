// One frame of the game, in the order every run follows, headless or windowed:
// input, starts, physics, deliveries, ticks, animation, tweens, destruction,
// the save commit.
#pragma once

#include "engine/scene/Scene.h"

namespace engine::app {

// Runs one frame lasting `realSeconds`. Input for the frame (script commands,
// device events) must have been fed to the gesture service and the device
// state before; `beforeTicks` runs in the delivery step, after the gestures
// (the runner presses scripted clicks there).
void runFrame(Scene& scene, float realSeconds, const std::function<void()>& beforeTicks = {});

}  // namespace engine::app
