/*
 * Moves animators on first and camera paths second, once per Animation phase, so a path advances
 * after that frame's animators have. Both lists hold plain pointers that are added and removed
 * from outside, and advancing_ tells removal whether a pass is walking the lists.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/AssetRoot.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {
template <class T>
void addOnce(std::vector<T*>& list, T* member) {
    if (std::find(list.begin(), list.end(), member) == list.end()) list.push_back(member);
}

// Erasing during a pass would shift later members down past the running index and one would be
// skipped, so the slot is emptied instead.
template <class T>
void blank(std::vector<T*>& list, T* member, bool advancing) {
    auto it = std::find(list.begin(), list.end(), member);
    if (it == list.end()) return;
    if (advancing) *it = nullptr;
    else list.erase(it);
}
}  // namespace

void AnimationSystem::add(Animator* animator) { addOnce(animators_, animator); }
void AnimationSystem::remove(Animator* animator) { blank(animators_, animator, advancing_); }
void AnimationSystem::add(CameraPath* path) { addOnce(paths_, path); }
void AnimationSystem::remove(CameraPath* path) { blank(paths_, path, advancing_); }

void AnimationSystem::onPhase(FramePhase phase) {
    if (phase == FramePhase::Animation) advance(time::delta());
}

void AnimationSystem::advance(float seconds) {
    advancing_ = true;
    // Members that join during the pass start moving next frame.
    const std::size_t animatorCount = animators_.size();
    for (std::size_t i = 0; i < animatorCount; ++i)
        if (animators_[i]) animators_[i]->advance(seconds, posesShown_);
    const std::size_t pathCount = paths_.size();
    for (std::size_t i = 0; i < pathCount; ++i)
        if (paths_[i]) paths_[i]->advance(seconds);
    advancing_ = false;
    std::erase(animators_, nullptr);
    std::erase(paths_, nullptr);
}

std::shared_ptr<const AnimController> AnimationSystem::controller(const std::string& name) {
    // A failed load throws before anything is stored, so the next request for that name reads the
    // file again.
    auto found = controllers_.find(name);
    if (found != controllers_.end()) return found->second;
    auto loaded = AnimController::load(name, assetRoot().string());
    controllers_.emplace(name, loaded);
    return loaded;
}

}  // namespace engine
