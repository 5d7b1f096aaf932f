// The keyboard as the game hears it, from a window, a browser page or a
// headless script alike. The direction keys belong to the keyboard focus
// while a focusable control is active (a menu, a window to press) and are
// swipes otherwise, so arrows steer the runner in a run and move between the
// buttons everywhere else without the engine knowing which screen is up. Tab
// and Shift+Tab go round the focus, Return and Space press it, Escape presses
// the pause control.
#pragma once

#include "engine/input/KeyboardSwipes.h"
#include "engine/scene/Scene.h"

#include <string_view>
#include <vector>

namespace engine::input {

enum class Key { Left, Right, Up, Down, Tab, Shift, Return, Space, Escape };

// The names scripts and replays give the keys: "left", "return", ...
std::string_view keyName(Key key);
bool keyNamed(std::string_view name, Key& out);

class KeyboardInput {
public:
    // Key repeats are the caller's to leave out: a held key acts once.
    void keyDown(Key key);
    void keyUp(Key key);
    // Keys held while the focus went away never report their release.
    void releaseAll() { shift_ = false; }

    // The input step: the direction keys and Tabs pressed since the last
    // frame to the focus or, with no focusable control active, the direction
    // keys as whole swipes to the gesture service.
    void feed(Scene& scene, GestureService& gestures, Vec2 screenSize, float time);
    // The delivery step: presses of the focused control, then the pause key.
    void deliver(Scene& scene);

private:
    struct Move {
        Key key;
        bool shift;  // held when the key went down: Shift+Tab goes back
    };
    std::vector<Move> moves_;  // direction keys and Tab, since the last feed
    int presses_ = 0;
    bool pause_ = false;
    bool shift_ = false;
    KeyboardSwipes swipes_;
};

}  // namespace engine::input
