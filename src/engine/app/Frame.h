// One frame of the game, in the order every run follows, headless or windowed:
// input, starts, physics, deliveries, ticks, animation, tweens, destruction,
// the save commit.
#pragma once

#include "engine/scene/Scene.h"

#include <functional>

namespace engine::app {

struct FrameHooks {
    // Feeds this frame's input (script commands, device events) to the
    // gesture service and the device state; the frame's clock is already set.
    std::function<void()> input;
    // Runs in the delivery step after the gestures: scripted clicks go here.
    std::function<void()> deliver;
};

// Runs one frame lasting `realSeconds` of real time.
void runFrame(Scene& scene, float realSeconds, const FrameHooks& hooks = {});

}  // namespace engine::app
