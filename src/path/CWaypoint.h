// One point of a path: its position is that of its own object, read whenever
// it is needed; the rest says what happens when a follower gets there.
#pragma once

#include "engine/scene/Behaviour.h"

#include <string>

class CWaypoint : public engine::BehaviourOf<CWaypoint> {
public:
    engine::ColorRGBA color{1.0f, 1.0f, 1.0f, 1.0f};
    float radius = 0.25f;
    std::string iconName;
    float delay = 0.0f;
    // Sent to the moving object on arrival.
    std::string callFunction;
    // Sent to the moving object just after it has moved on.
    std::string callExitFunction;
    float newMoverSpeed = 0.0f;

    engine::Vec3 position() const { return object().position(); }
};
