// The animation controller of a jointed figure: states with clips, transitions
// on triggers or exit times, and events that call named operations on the
// behaviours of the animator's object. Advances on scaled time.
#pragma once

#include "engine/scene/Scene.h"

#include <string>
#include <string_view>

namespace engine {

class Animator : public BehaviourOf<Animator> {
public:
    // Controller file under assets/, e.g. "anim/runner.json".
    std::string controller;

    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    float speed() const;
    void setSpeed(float speed);  // 0 holds the pose where it is
    void resetToInitialState();
    const std::string& currentState() const;
};

// Moves an object along key poses for an opening flight.
class CameraPath : public BehaviourOf<CameraPath> {
public:
    SceneObject target;  // the object it moves
    float duration = 3.0f;

    void seek(float t);  // 0..1, at once
    void play();         // from where it is to the end, on scaled time
    bool isPlaying() const;
};

}  // namespace engine
