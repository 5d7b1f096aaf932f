// The animation controller of a jointed figure: states with clips, transitions
// on triggers or exit times, and events that call named operations on the
// behaviours of the animator's object. Advances on scaled time.
//
// Controller files (JSON, under the asset folder, e.g. "anim/runner.json"):
//   {
//     "comment": "free text, allowed in every object",
//     "bones": ["Hips", "Hips/Spine", ...],     paths of objects below the animator's object
//     "triggers": ["Jump", ...],
//     "initial": "idle",
//     "states": { "idle": {"clip": "idle", "speed": 1, "loop": true}, ... },
//     "transitions": [                            tried in order; the first that holds is taken
//       {"from": "Run" or "any", "to": "Jump", "trigger": "Jump", "exitTime": 0.9, "blend": 0.1}, ...
//     ],
//     "clips": { "idle": Clip, "run": "anim/clips/run.json" (a file holding one Clip), ... }
//   }
//   Clip: {"length": seconds (default: the latest key or event time),
//          "tracks": {"Hips/Spine": {"position": Keys, "rotation": Keys, "scale": Keys}, ...},
//          "events": [{"time": seconds, "operation": "JumpMotionEvent"}, ...]}
//   Keys: [[time, x, y, z], ...] in rising time order; rotations are local Euler degrees.
// A transition needs a trigger, an exit time (a fraction of the clip: 1 = its end), or both; "blend"
// (default 0.1 s) mixes the outgoing pose into the incoming one. "speed" defaults to 1, "loop" to false.
// Positions and scales interpolate linearly, rotations spherically (the shorter way between keys).
// Channels that no clip drives are left to whoever else moves the bone.
#pragma once

#include "engine/anim/AnimController.h"
#include "engine/anim/CameraPath.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A controller file by name and its checked data. Scene data give the name;
// reading the field loads the file (once per scene) and checks that the
// bones exist below the animator's object, so a bad controller fails the
// scene load.
struct ControllerFile {
    std::string name;
    std::shared_ptr<const AnimController> data;
    bool operator==(const ControllerFile&) const = default;
};

template <>
struct FieldCodec<ControllerFile> {
    static void read(const nlohmann::json& j, ControllerFile& out, FieldReader& r);
};

class Animator : public BehaviourOf<Animator> {
public:
    static constexpr bool kReusableCopy = true;  // effect copies are kept and reused
    ControllerFile controller;

    // Loads `name` (under the asset folder) through the scene's cache. The
    // animator must be attached to an object. Throws DataError.
    void setController(const std::string& name);

    // A trigger stays set until a transition uses it or it is reset.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;
    float speed() const { return speed_; }
    void setSpeed(float speed);  // 0 holds the pose where it is; below 0 counts as 0
    // The initial state at time 0 with every trigger cleared; the pose shows it at once.
    void resetToInitialState();
    const std::string& currentState() const;
    // Seconds of clip time spent in the current state.
    float stateTime() const { return static_cast<float>(stateTime_); }

    // Moves the animation on by `seconds` of scaled time (the animation
    // system calls it once a frame with the frame time). Without `pose` the
    // states, transitions and events move on as ever but the bones are left
    // where they are: nobody draws them.
    void advance(float seconds, bool pose = true);

    void onEnabled() override;
    void onDisabled() override;

private:
    struct BonePose {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 scale{1.0f};
    };

    bool bind();
    void enterState(int state);
    void startTransition(const AnimTransition& transition);
    bool transitionHolds(const AnimTransition& transition) const;
    void collectEvents(const AnimState& state, double from, double to);
    void sample(int state, double time, std::vector<BonePose>& out) const;
    void applyPose();
    // What applyPose does to the blend besides posing: it ends once it is complete.
    float blendWeight();

    float speed_ = 1.0f;

    // Bound to this object and controller; a template copy binds afresh.
    SceneObject boundObject_;
    const AnimController* boundData_ = nullptr;
    std::vector<SceneObject> bones_;
    std::vector<BonePose> rest_;

    int state_ = 0;
    double stateTime_ = 0.0;
    std::vector<bool> triggers_;

    // Blending: the outgoing state keeps playing unless a transition cut
    // into a blend, in which case the mixed pose of that moment is held.
    int fromState_ = -1;
    double fromTime_ = 0.0;
    bool fromHeld_ = false;
    float blendTime_ = 0.0f;
    float blendElapsed_ = 0.0f;

    std::vector<BonePose> pose_;
    std::vector<BonePose> fromPose_;
    std::vector<const std::string*> pendingEvents_;
};

}  // namespace engine
