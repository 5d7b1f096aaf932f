// The scene's animation step: after the ticks, every enabled animator and
// camera path moves on by the scaled frame time. It also keeps the scene's
// controller files, read once and shared by all animators that play them.
#pragma once

#include "engine/anim/AnimController.h"
#include "engine/scene/Scene.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Animator;
class CameraPath;

class AnimationSystem : public SceneExtension {
public:
    explicit AnimationSystem(Scene& scene) { (void)scene; }

    void add(Animator* animator);
    void remove(Animator* animator);
    void add(CameraPath* path);
    void remove(CameraPath* path);

    void onPhase(FramePhase phase) override;
    // Advances everything by `seconds` (the Animation phase passes the frame time).
    void advance(float seconds);
    // Whether anything draws the scene: when nothing does, animators play
    // their states and events without posing their bones, which only a
    // picture shows. On until a driver without pictures says otherwise.
    void setPosesShown(bool shown) { posesShown_ = shown; }
    bool posesShown() const { return posesShown_; }

    // The controller file `name` under the asset folder, read on first use.
    // Throws DataError.
    std::shared_ptr<const AnimController> controller(const std::string& name);

private:
    // Members leaving during a pass are blanked and swept afterwards, so a
    // callback (an animation event) may switch animators on and off.
    std::vector<Animator*> animators_;
    std::vector<CameraPath*> paths_;
    bool advancing_ = false;
    bool posesShown_ = true;
    std::map<std::string, std::shared_ptr<const AnimController>> controllers_;
};

}  // namespace engine
