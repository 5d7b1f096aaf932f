// Interface tweens: each starts from the target's current value, ends exactly
// on the given value, replaces a running tween of the same kind on the same
// object, applies at once for 0 s, and runs on real time (also while paused).
#pragma once

#include "engine/scene/Scene.h"

#include <cstddef>
#include <vector>

namespace engine {

// Alpha acts on the target object's interface alpha, which multiplies down
// its subtree.
void tweenAlpha(SceneObject target, float seconds, float alpha);
void tweenPosition(SceneObject target, float seconds, Vec3 localPosition);
void tweenScale(SceneObject target, float seconds, Vec3 scale);
bool isTweening(SceneObject target);

// The running tweens of one scene, advanced by real frame time in the tween
// phase of the frame. A tween counts only the frames after the one it was
// started in: that frame's time had passed before the tween began, so a tween
// started in frame F shows its start value in F and its end value D seconds
// later, never a frame early. Easing is linear. Tweens keep running on
// inactive objects and are dropped once their object is destroyed. Finished
// slots are reused, so a steady set of tweens does not allocate.
class TweenSystem : public SceneExtension {
public:
    enum class Kind { Alpha, Position, Scale };

    explicit TweenSystem(Scene&) {}

    // `end` holds the alpha in its x for Kind::Alpha.
    void start(SceneObject target, Kind kind, float seconds, Vec3 end);
    bool isTweening(SceneObject target) const;
    std::size_t runningCount() const { return tweens_.size(); }

    void onPhase(FramePhase phase) override;

private:
    struct Tween {
        SceneObject target;
        Kind kind = Kind::Alpha;
        float duration = 0.0f;
        double elapsed = 0.0;  // double: many small frame steps must add up to the duration
        long startFrame = 0;   // the frame it began in, whose time it does not count
        Vec3 from{0.0f};
        Vec3 to{0.0f};
    };

    static Vec3 current(SceneObject target, Kind kind);
    static void apply(SceneObject target, Kind kind, Vec3 value);
    void removeAt(std::size_t index);

    std::vector<Tween> tweens_;
};

}  // namespace engine
