/*
 * The free functions look up the scene's TweenSystem and pass it a target, a kind and an end
 * value. Each value travels as a Vec3, so one record type and one update loop serve alpha,
 * position and scale alike. start() reads the current value as the starting point, and onPhase()
 * then writes a blend each frame until it writes the end value and drops the slot. A target has at
 * most one tween per kind, because start() reuses the slot it finds.
 */
#include "engine/ui/Tweens.h"

#include "engine/core/Time.h"

namespace engine {

namespace {

// Frame steps rarely add up to a duration exactly in floating point; a tween
// this close to its end has ended, so a duration of whole frames takes
// exactly that many frames.
constexpr double kEndTolerance = 1e-6;

void startTween(SceneObject target, TweenSystem::Kind kind, float seconds, Vec3 end) {
    if (!target) return;
    target.scene()->extension<TweenSystem>().start(target, kind, seconds, end);
}

}  // namespace

void tweenAlpha(SceneObject target, float seconds, float alpha) {
    startTween(target, TweenSystem::Kind::Alpha, seconds, Vec3{alpha, 0.0f, 0.0f});
}

void tweenPosition(SceneObject target, float seconds, Vec3 localPosition) {
    startTween(target, TweenSystem::Kind::Position, seconds, localPosition);
}

void tweenScale(SceneObject target, float seconds, Vec3 scale) {
    startTween(target, TweenSystem::Kind::Scale, seconds, scale);
}

bool isTweening(SceneObject target) {
    if (!target) return false;
    // A scene without a tween system has nothing running, so a null result answers false.
    const TweenSystem* system = target.scene()->findExtension<TweenSystem>();
    return system && system->isTweening(target);
}

Vec3 TweenSystem::current(SceneObject target, Kind kind) {
    switch (kind) {
    case Kind::Alpha: return Vec3{target.alpha(), 0.0f, 0.0f};
    case Kind::Position: return target.localPosition();
    case Kind::Scale: return target.localScale();
    }
    return Vec3{0.0f};
}

void TweenSystem::apply(SceneObject target, Kind kind, Vec3 value) {
    switch (kind) {
    case Kind::Alpha: target.setAlpha(value.x); break;
    case Kind::Position: target.setLocalPosition(value); break;
    case Kind::Scale: target.setLocalScale(value); break;
    }
}

void TweenSystem::start(SceneObject target, Kind kind, float seconds, Vec3 end) {
    if (!target) return;
    std::size_t slot = tweens_.size();
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].target == target && tweens_[i].kind == kind) {
            slot = i;
            break;
        }
    }
    // Written so that NaN also counts as "no duration".
    if (!(seconds > 0.0f)) {
        // The running tween has to go as well: left in the list, it would overwrite the end value
        // on a later frame.
        if (slot < tweens_.size()) removeAt(slot);
        apply(target, kind, end);
        return;
    }
    if (slot == tweens_.size()) tweens_.emplace_back();
    Tween& t = tweens_[slot];
    t.target = target;
    t.kind = kind;
    t.duration = seconds;
    t.elapsed = 0.0;
    t.startFrame = time::frameCount();
    // Read from the object, not from the tween being replaced, so an alpha caught at 0.4 on its
    // way to 1 carries on from 0.4 without a jump.
    t.from = current(target, kind);
    t.to = end;
}

bool TweenSystem::isTweening(SceneObject target) const {
    if (!target) return false;
    for (const Tween& t : tweens_)
        if (t.target == target) return true;
    return false;
}

void TweenSystem::removeAt(std::size_t index) {
    // Order among tweens does not matter: no two act on the same value.
    if (index + 1 != tweens_.size()) tweens_[index] = tweens_.back();
    tweens_.pop_back();
}

void TweenSystem::onPhase(FramePhase phase) {
    if (phase != FramePhase::Tweens) return;
    const double dt = time::unscaledDelta();
    const long frame = time::frameCount();
    std::size_t i = 0;
    while (i < tweens_.size()) {
        Tween& t = tweens_[i];
        if (!t.target) {
            // removeAt moves the last tween into slot i, so i stays where it is; advancing would
            // skip that tween for this frame.
            removeAt(i);
            continue;
        }
        if (t.startFrame == frame) {
            ++i;
            continue;
        }
        t.elapsed += dt;
        // At 0.1 s a frame, a 0.3 s tween ends on its third counted frame. The float 0.3 lies
        // slightly above the sum of the three steps, so without the tolerance it would take a
        // fourth.
        if (t.elapsed + kEndTolerance >= t.duration) {
            apply(t.target, t.kind, t.to);
            removeAt(i);
            continue;
        }
        // The end case has already been handled, so the duration is above zero and f stays below
        // 1.
        const float f = static_cast<float>(t.elapsed / t.duration);
        apply(t.target, t.kind, t.from + (t.to - t.from) * f);
        ++i;
    }
}

}  // namespace engine
