// Play without the mouse: one interface control holds the keyboard focus;
// the arrow keys and Tab move it among the active controls that the scene
// data marks focusable, Return and Space press it. The engine knows nothing
// of the screens: what is focusable, and so when the keys belong to the focus
// rather than to the game, is the data's say. The focus is taken up by the
// first key that asks for it, so a player who only touches the screen never
// sees it; once the control it is on has gone (switched off, destroyed), the
// next key starts again from the first focusable control in drawing order.
#pragma once

#include "engine/scene/Scene.h"

#include <vector>

namespace engine {

enum class FocusStep { Left, Right, Up, Down, Next, Previous };

class KeyboardFocus : public SceneExtension {
public:
    explicit KeyboardFocus(Scene& scene) : scene_(scene) {}

    // False, changing nothing, when no focusable control is active: the key
    // is not the focus's then. With no control focused yet (or the focused
    // one gone), the first focusable control in drawing order takes the
    // focus, and that is the whole step. Otherwise the arrows go to the
    // nearest control on that side, measured between the controls' centres
    // on the canvas with sideways distance counting double (none on that
    // side: the focus stays), and Next and Previous go round the controls in
    // drawing order.
    bool move(FocusStep step);
    // Clicks the focused control (taking up the first one as move does);
    // false when no focusable control is active.
    bool press();

    // The focused control while it is still available, else empty.
    SceneObject focused() const;

private:
    // Keeps the focus where it is while that control is available, else puts
    // it on the first one; false when there is none.
    bool takeUp(bool& moved);

    Scene& scene_;
    SceneObject focused_;
};

// An active, enabled Button or ToggleButton marked focusable.
bool isFocusable(SceneObject control);
// The focusable controls, in drawing order.
std::vector<SceneObject> focusableControls(const Scene& scene);
// The hit area of the object's Button or ToggleButton (0 by 0 without one).
Vec2 controlHitSize(SceneObject control);

}  // namespace engine
