// Interface tweens: each starts from the target's current value, ends exactly
// on the given value, replaces a running tween of the same kind on the same
// object, applies at once for 0 s, and runs on real time (also while paused).
#pragma once

#include "engine/scene/SceneObject.h"

namespace engine {

// Alpha acts on the target object's interface alpha, which multiplies down
// its subtree.
void tweenAlpha(SceneObject target, float seconds, float alpha);
void tweenPosition(SceneObject target, float seconds, Vec3 localPosition);
void tweenScale(SceneObject target, float seconds, Vec3 scale);
bool isTweening(SceneObject target);

}  // namespace engine
