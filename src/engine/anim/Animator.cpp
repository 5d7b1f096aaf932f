/*
 * Plays a controller's states on the bones below the animator's object. Each advance moves the
 * state time on, gathers the clip events it passed, takes at most one transition, writes the pose
 * if asked to and only then sends the events, so handlers see the finished frame. States and poses
 * may be touched only after bind has succeeded; it looks up the bones and restarts playback when
 * the controller data has changed. A pose is built from the rest pose plus the clip's keys, and
 * two of them are mixed during a blend.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace engine {

namespace {

// Needs at least one key; times outside the keys hold the first or last value. Inside, the first
// key later than t is mixed with the one before it: with keys at 1 and 3 and t = 1.5 the weight is
// 0.5 / 2 = 0.25.
Vec3 sampleKeys(const std::vector<AnimVecKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const AnimVecKey& k) { return time < k.time; });
    const auto prev = next - 1;
    return math::lerp(prev->value, next->value, (t - prev->time) / (next->time - prev->time));
}

Quat sampleKeys(const std::vector<AnimQuatKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const AnimQuatKey& k) { return time < k.time; });
    const auto prev = next - 1;
    return math::slerp(prev->value, next->value, (t - prev->time) / (next->time - prev->time));
}

// Clip time for a state time: looping clips wrap, others stop on their last frame.
float clipTime(const AnimClip& clip, bool loop, double time) {
    // A 2 second clip at time 5 shows second 1 when looping and second 2 otherwise; a loop at
    // exactly 2 shows its first frame again.
    if (loop) return static_cast<float>(std::fmod(time, static_cast<double>(clip.length)));
    return static_cast<float>(std::min(time, static_cast<double>(clip.length)));
}

}  // namespace

void FieldCodec<ControllerFile>::read(const nlohmann::json& j, ControllerFile& out, FieldReader& r) {
    const std::string expected = "the name of a controller file under the asset folder, such as \"anim/runner.json\"";
    if (!j.is_string() || j.get_ref<const std::string&>().empty()) r.fail(expected);
    out.name = j.get<std::string>();
    if (!AnimController::isAssetName(out.name)) r.fail(expected + ", inside that folder");
    const std::filesystem::path full = assetRoot() / out.name;
    if (const std::optional<std::filesystem::path> outside = outsideAssetRoot(full))
        r.fail(expected + " (" + full.string() + " leads to " + outside->string() + ")");
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(full, ignored))
        r.fail(expected + " (there is no file " + full.string() + ")");
    out.data = r.self().scene()->extension<AnimationSystem>().controller(out.name);
    // The bones exist once every object of the file does.
    std::shared_ptr<const AnimController> controller = out.data;
    r.resolveObject(".", [controller, &r](SceneObject holder) {
        for (const std::string& bone : controller->bones)
            if (!holder.findPath(bone))
                r.fail("an object below \"" + holder.name() + "\" at the bone path \"" + bone + "\" that " +
                       controller->file + " animates");
    });
}

// The data is fetched first, so a DataError leaves the old controller and name in place. Playback
// switches at the next bind, which finds data other than what it is bound to.
void Animator::setController(const std::string& name) {
    controller.data = scene().extension<AnimationSystem>().controller(name);
    controller.name = name;
}

void Animator::onEnabled() {
    scene().extension<AnimationSystem>().add(this);
    bind();
}

void Animator::onDisabled() {
    if (auto* system = scene().findExtension<AnimationSystem>()) system->remove(this);
}

// Connects playback to the current object and controller, and returns false when there is no
// controller. Repeated calls return early while both are unchanged. A change of object alone looks
// up the bones again but keeps the state and triggers; new data also takes a new rest pose and
// restarts in the initial state.
bool Animator::bind() {
    const AnimController* data = controller.data.get();
    if (!data) return false;
    if (boundObject_ == object() && boundData_ == data) return true;
    const bool newData = boundData_ != data;
    boundObject_ = object();
    boundData_ = data;
    const std::size_t count = data->bones.size();
    bones_.assign(count, SceneObject{});
    for (std::size_t i = 0; i < count; ++i) {
        bones_[i] = object().findPath(data->bones[i]);
        if (!bones_[i])
            log::warn("Animator on \"" + object().name() + "\": no bone \"" + data->bones[i] + "\" for " + data->file);
    }
    pose_.resize(count);
    fromPose_.resize(count);
    // A template copy keeps the rest pose of its original: its bones may
    // already be mid-animation.
    if (newData || rest_.size() != count) {
        rest_.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            rest_[i] = BonePose{bones_[i].localPosition(), bones_[i].localRotation(), bones_[i].localScale()};
    }
    if (newData || triggers_.size() != data->triggers.size()) {
        triggers_.assign(data->triggers.size(), false);
        enterState(data->initialState);
        fromState_ = -1;
        blendTime_ = 0.0f;
    }
    return true;
}

void Animator::setTrigger(std::string_view name) {
    if (trace::enabled()) trace::event({{"trigger", std::string(name)}});
    if (!bind()) return;
    const int index = boundData_->triggerIndex(name);
    if (index < 0) {
        log::warn("Animator on \"" + object().name() + "\": no trigger \"" + std::string(name) + "\" in " +
                  boundData_->file);
        return;
    }
    triggers_[static_cast<std::size_t>(index)] = true;
}

void Animator::resetTrigger(std::string_view name) {
    if (trace::enabled()) trace::event({{"resetTrigger", std::string(name)}});
    if (!bind()) return;
    const int index = boundData_->triggerIndex(name);
    if (index >= 0) triggers_[static_cast<std::size_t>(index)] = false;
}

// Being const, this does not bind, so triggers of a controller that is not bound yet are reported
// as unset.
bool Animator::isTriggerSet(std::string_view name) const {
    if (!boundData_ || boundData_ != controller.data.get()) return false;
    const int index = boundData_->triggerIndex(name);
    return index >= 0 && triggers_[static_cast<std::size_t>(index)];
}

void Animator::setSpeed(float speed) {
    // Negative or undefined speeds would run events backwards; hold instead.
    const float value = speed > 0.0f ? speed : 0.0f;
    if (value == speed_) return;
    speed_ = value;
    if (trace::enabled()) trace::event({{"animSpeed", value}});
}

void Animator::resetToInitialState() {
    if (!bind()) return;
    std::fill(triggers_.begin(), triggers_.end(), false);
    enterState(boundData_->initialState);
    fromState_ = -1;
    blendTime_ = 0.0f;
    applyPose();
}

const std::string& Animator::currentState() const {
    static const std::string none;
    const AnimController* data = controller.data.get();
    if (!data) return none;
    // A controller not played yet starts in its initial state.
    if (boundData_ != data) return data->states[static_cast<std::size_t>(data->initialState)].name;
    return data->states[static_cast<std::size_t>(state_)].name;
}

void Animator::enterState(int state) {
    state_ = state;
    stateTime_ = 0.0;
}

void Animator::advance(float seconds, bool pose) {
    if (!bind()) return;
    const double step = static_cast<double>(seconds) * speed_;
    // Zero and undefined steps stop here, so a paused animator takes no transitions and sends no
    // events, even with a trigger set.
    if (!(step > 0.0)) return;
    // Events may swap the controller; its data must outlive this call.
    const std::shared_ptr<const AnimController> data = controller.data;
    const AnimState& state = data->states[static_cast<std::size_t>(state_)];
    const double before = stateTime_;
    stateTime_ += step * state.speed;
    pendingEvents_.clear();
    if (stateTime_ > before) collectEvents(state, before, stateTime_);

    // Blends run on the animator's speed but not on the state's, while the state being left goes
    // on playing at its own speed. A held mix has no time to move.
    if (blendTime_ > 0.0f) {
        blendElapsed_ += static_cast<float>(step);
        if (!fromHeld_ && fromState_ >= 0) fromTime_ += step * data->states[static_cast<std::size_t>(fromState_)].speed;
    }
    for (const AnimTransition& transition : data->transitions) {
        if (transitionHolds(transition)) {
            startTransition(transition);
            break;
        }
    }
    // Without a pose, blendWeight still has to run, because it is what ends a finished blend;
    // otherwise the next transition would be taken for one that cuts into a blend.
    if (pose) applyPose();
    else blendWeight();
    for (std::size_t i = 0; i < pendingEvents_.size(); ++i) scene().sendNamedMessage(object(), *pendingEvents_[i]);
    pendingEvents_.clear();
}

bool Animator::transitionHolds(const AnimTransition& t) const {
    if (t.from != AnimTransition::kAnyState && t.from != state_) return false;
    // From "any", only a trigger may restart the state already playing.
    if (t.from == AnimTransition::kAnyState && t.to == state_ && t.trigger < 0) return false;
    if (t.trigger >= 0 && !triggers_[static_cast<std::size_t>(t.trigger)]) return false;
    // This is an earliest time, not a single moment: on a 2 second clip an exitTime of 0.75 holds
    // from 1.5 seconds on. State time is not wrapped for loops, so it also holds in later passes.
    if (t.exitTime >= 0.0f) {
        const AnimState& state = boundData_->states[static_cast<std::size_t>(state_)];
        const double length = boundData_->clips[static_cast<std::size_t>(state.clip)].length;
        if (stateTime_ / length < t.exitTime) return false;
    }
    return true;
}

void Animator::startTransition(const AnimTransition& t) {
    if (t.trigger >= 0) triggers_[static_cast<std::size_t>(t.trigger)] = false;
    if (t.blend > 0.0f) {
        if (blendTime_ > 0.0f) {
            // Cutting into a blend: hold the mix shown last.
            fromPose_ = pose_;
            fromHeld_ = true;
            fromState_ = -1;
        } else {
            fromState_ = state_;
            fromTime_ = stateTime_;
            fromHeld_ = false;
        }
        blendTime_ = t.blend;
        // The blend begins at weight 0, so the frame that starts it still shows the old pose; with
        // a blend of 0.1 and steps of 0.02 the next frames give the new state 0.2, 0.4 and so on.
        blendElapsed_ = 0.0f;
    } else {
        blendTime_ = 0.0f;
        fromState_ = -1;
    }
    enterState(t.to);
}

void Animator::collectEvents(const AnimState& state, double from, double to) {
    const AnimClip& clip = boundData_->clips[static_cast<std::size_t>(state.clip)];
    if (clip.events.empty()) return;
    const double length = clip.length;
    if (!state.loop) {
        // Half-open [from, to), except that reaching the end fires an event
        // placed on the last frame, once.
        const double a = std::min(from, length);
        const double b = std::min(to, length);
        for (const AnimEvent& e : clip.events) {
            const double t = e.time;
            // With a length of 1 and a step from 0.95 to 1.05, a is 0.95 and b is 1, so an event
            // at 1 fires; on the next step both are 1 and nothing does.
            if ((t >= a && t < b) || (b >= length && a < length && t >= length)) pendingEvents_.push_back(&e.operation);
        }
        return;
    }
    // Each pass of a loop fires its events again; the end of a pass is the
    // start of the next.
    double pass = std::floor(from / length);
    // A step from 1.9 to 2.1 on a 2 second clip splits into pass 0, from 1.9 to 2, and pass 1,
    // from 0 to 0.1. An event at 2 counts as 0 and fires once, in pass 1. The guard limits one
    // step to 1000 passes.
    for (int guard = 0; guard < 1000 && pass * length < to; ++guard, pass += 1.0) {
        const double start = std::max(from, pass * length) - pass * length;
        const double end = std::min(to, (pass + 1.0) * length) - pass * length;
        for (const AnimEvent& e : clip.events) {
            const double t = e.time >= length ? 0.0 : e.time;
            if (t >= start && t < end) pendingEvents_.push_back(&e.operation);
        }
    }
}

// Starts from the rest pose, so a channel this clip has no keys for returns to rest instead of
// keeping what another clip left there. The output must already have one entry per bone.
void Animator::sample(int stateIndex, double time, std::vector<BonePose>& out) const {
    const AnimState& state = boundData_->states[static_cast<std::size_t>(stateIndex)];
    const AnimClip& clip = boundData_->clips[static_cast<std::size_t>(state.clip)];
    const float t = clipTime(clip, state.loop, time);
    std::copy(rest_.begin(), rest_.end(), out.begin());
    for (const AnimTrack& track : clip.tracks) {
        BonePose& p = out[static_cast<std::size_t>(track.bone)];
        if (!track.position.empty()) p.position = sampleKeys(track.position, t);
        if (!track.rotation.empty()) p.rotation = sampleKeys(track.rotation, t);
        if (!track.scale.empty()) p.scale = sampleKeys(track.scale, t);
    }
}

// Returns the share of the current state in the shown pose, 1 when no blend runs, and as a side
// effect ends the blend once that share reaches 1.
float Animator::blendWeight() {
    if (!(blendTime_ > 0.0f)) return 1.0f;
    const float w = math::clamp01(blendElapsed_ / blendTime_);
    if (w >= 1.0f) {
        blendTime_ = 0.0f;
        fromState_ = -1;
    }
    return w;
}

void Animator::applyPose() {
    sample(state_, stateTime_, pose_);
    if (const float w = blendWeight(); w < 1.0f) {
        // A held mix is used as it is and not sampled again. The result below overwrites pose_,
        // which is what startTransition copies when a new transition cuts into this blend.
        if (!fromHeld_ && fromState_ >= 0) sample(fromState_, fromTime_, fromPose_);
        for (std::size_t i = 0; i < pose_.size(); ++i) {
            pose_[i].position = math::lerp(fromPose_[i].position, pose_[i].position, w);
            pose_[i].rotation = math::slerp(fromPose_[i].rotation, pose_[i].rotation, w);
            pose_[i].scale = math::lerp(fromPose_[i].scale, pose_[i].scale, w);
        }
    }
    const std::vector<std::uint8_t>& channels = boundData_->boneChannels;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        const SceneObject bone = bones_[i];
        if (!bone) continue;
        // Channels that no clip of the controller drives are not written, so values set on them
        // elsewhere stay.
        const std::uint8_t mask = channels[i];
        if (mask & kChannelPosition) bone.setLocalPosition(pose_[i].position);
        if (mask & kChannelRotation) bone.setLocalRotation(pose_[i].rotation);
        if (mask & kChannelScale) bone.setLocalScale(pose_[i].scale);
    }
}

}  // namespace engine
