// What a window's events mean to the game, apart from the window library:
// the mouse as one finger for the gesture service and as taps on interface
// controls (a tap clicks the control it both began and ended on), the pause
// control pressed from a key, and a lost focus pausing a run the way a phone
// game pauses when it goes to the background. Events are collected as they
// come and take effect in the frame's input and delivery steps.
#pragma once

#include "engine/input/Gestures.h"
#include "engine/scene/Scene.h"

#include <string_view>
#include <vector>

namespace engine::input {

class WindowEvents {
public:
    static constexpr int kMousePointerId = 0;
    // The control that the pause key presses and that losing focus switches on.
    static constexpr std::string_view kPauseControl = "PauseButton";

    // Screen pixels from the bottom left, y up.
    void mouseDown(Vec2 position);
    void mouseMove(Vec2 position);
    void mouseUp(Vec2 position);
    void pausePressed() { pausePressed_ = true; }
    // A button held when the focus goes never reports its release: the
    // touch it made is cancelled.
    void focusLost();
    bool mouseIsDown() const { return mouseDown_; }

    // The input step: mouse tracks to the gesture service, taps matched to
    // the controls under them on a screen of `screenSize`.
    void feed(const Scene& scene, GestureService& gestures, Vec2 screenSize, float time);
    // The delivery step: clicks, then the pause key, then a lost focus.
    void deliver(Scene& scene);

private:
    struct MouseEvent {
        enum Kind { Down, Move, Up } kind;
        Vec2 position;
    };

    std::vector<MouseEvent> mouse_;
    bool mouseDown_ = false;
    SceneObject pressedControl_;
    std::vector<SceneObject> clicks_;
    bool pausePressed_ = false;
    bool focusLost_ = false;
    bool cancelTouch_ = false;
};

}  // namespace engine::input
