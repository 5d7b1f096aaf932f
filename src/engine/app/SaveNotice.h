// A line on screen the first time the records cannot be stored, for a player
// who sees no terminal: the warning on standard error says why. It shows once
// a run for a few seconds of real time, so a paused game does not keep it.
#pragma once

#include "engine/core/SettingsStore.h"
#include "engine/scene/Scene.h"

namespace engine::app {

class SaveNotice {
public:
    static constexpr const char* kText = "Records cannot be saved";
    static constexpr float kSeconds = 5.0f;

    // After the frame's commit, with the real clock: puts the notice up when
    // the store's last commit failed for the first time in this run, and
    // takes it down kSeconds later.
    void update(Scene& scene, const SettingsStore& store, float realNow);

private:
    bool shown_ = false;
    float until_ = 0.0f;
    SceneObject object_;
};

}  // namespace engine::app
