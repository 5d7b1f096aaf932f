/*
 * Tracks which control has the keyboard focus and moves or presses it. Both move and press first
 * go through takeUp, which keeps a control that is still focusable or falls back to the first in
 * drawing order. The list of controls is gathered afresh from the scene when needed, so only the
 * focused object is remembered between keys.
 */
#include "engine/ui/KeyboardFocus.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

Vec2 directionOf(FocusStep step) {
    switch (step) {
    case FocusStep::Left: return {-1.0f, 0.0f};
    case FocusStep::Right: return {1.0f, 0.0f};
    case FocusStep::Up: return {0.0f, 1.0f};
    case FocusStep::Down: return {0.0f, -1.0f};
    default: return {0.0f, 0.0f};
    }
}

Vec2 centreOf(SceneObject control) { return Vec2(control.position()); }

}  // namespace

bool isFocusable(SceneObject control) {
    if (!control || !control.activeInHierarchy()) return false;
    // When a Button is present it decides alone: if it is disabled, a ToggleButton beside it is
    // not consulted, unlike in clickObject.
    if (const auto* button = control.behaviour<Button>()) return button->isEnabled() && button->focusable;
    if (const auto* toggle = control.behaviour<ToggleButton>()) return toggle->isEnabled() && toggle->focusable;
    return false;
}

std::vector<SceneObject> focusableControls(const Scene& scene) {
    std::vector<SceneObject> found;
    forEachInDrawOrder(scene, [&](SceneObject object) {
        if (isFocusable(object)) found.push_back(object);
    });
    return found;
}

Vec2 controlHitSize(SceneObject control) {
    if (const auto* button = control.behaviour<Button>()) return button->hitSize;
    if (const auto* toggle = control.behaviour<ToggleButton>()) return toggle->hitSize;
    return Vec2(0.0f);
}

// The remembered control is not cleared here, so it shows again if it becomes available before the
// next key.
SceneObject KeyboardFocus::focused() const { return isFocusable(focused_) ? focused_ : SceneObject{}; }

bool KeyboardFocus::takeUp(bool& moved) {
    moved = false;
    if (isFocusable(focused_)) return true;
    const std::vector<SceneObject> controls = focusableControls(scene_);
    focused_ = controls.empty() ? SceneObject{} : controls.front();
    // Also set when nothing was found; callers look at the return value first.
    moved = true;
    return !controls.empty();
}

bool KeyboardFocus::move(FocusStep step) {
    bool justTaken = false;
    if (!takeUp(justTaken)) return false;
    if (justTaken) return true;
    const std::vector<SceneObject> controls = focusableControls(scene_);
    if (step == FocusStep::Next || step == FocusStep::Previous) {
        const auto count = static_cast<std::ptrdiff_t>(controls.size());
        // takeUp has just confirmed that the focused control is focusable, so the search is
        // expected to find it.
        const std::ptrdiff_t index = std::find(controls.begin(), controls.end(), focused_) - controls.begin();
        // Adding count - 1 steps back without going negative: with 3 controls, Previous from 0
        // gives 2 % 3 = 2, and Next from 2 gives 3 % 3 = 0.
        focused_ = controls[static_cast<std::size_t>((index + (step == FocusStep::Next ? 1 : count - 1)) % count)];
        return true;
    }
    const Vec2 direction = directionOf(step);
    // Taken before the loop, because focused_ changes whenever a better candidate turns up.
    const Vec2 from = centreOf(focused_);
    float best = std::numeric_limits<float>::infinity();
    for (SceneObject control : controls) {
        const Vec2 way = centreOf(control) - from;
        const float along = glm::dot(way, direction);
        // Less than a pixel ahead is beside, not on that side.
        if (!(along >= 1.0f)) continue;
        // The size of the cross product with a unit direction is the sideways distance.
        const float across = std::abs(way.x * direction.y - way.y * direction.x);
        // Going right, a control 100 ahead and 10 aside scores 120 and beats one 60 ahead and 40
        // aside, at 140. On a tie the earlier in drawing order stays.
        if (const float score = along + 2.0f * across; score < best) {
            best = score;
            focused_ = control;
        }
    }
    return true;
}

bool KeyboardFocus::press() {
    bool justTaken = false;
    // Unlike move, a press that has just taken up the focus also clicks that control at once.
    return takeUp(justTaken) && clickObject(focused_);
}

}  // namespace engine
