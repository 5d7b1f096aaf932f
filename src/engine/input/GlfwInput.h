// The window's input devices: the mouse as one finger (pointer 0) for the
// gesture service and for taps on interface controls, direction keys and the
// controller's d-pad as swipes, Q / E and the left stick as tilt, Escape and
// the controller's start button as the pause control, and the window losing
// focus as a pause too, the way a phone game pauses when sent to the
// background. F11 and F12 are only noted here; the window acts on them.
#pragma once

#include "engine/input/KeyboardSwipes.h"
#include "engine/input/TiltKeys.h"
#include "engine/scene/Scene.h"

#include <utility>
#include <vector>

struct GLFWwindow;

namespace engine::input {

class GlfwInput {
public:
    static constexpr int kMousePointerId = 0;
    // The control that Escape presses and that losing focus switches on.
    static constexpr std::string_view kPauseControl = "PauseButton";

    // Takes the window's callbacks and its user pointer for as long as it lives.
    explicit GlfwInput(GLFWwindow* window);
    ~GlfwInput();
    GlfwInput(const GlfwInput&) = delete;
    GlfwInput& operator=(const GlfwInput&) = delete;

    // The frame's input step: what the events since the last frame did, fed
    // to the gesture service and the device state.
    void feed(const Scene& scene, float time, float seconds);
    // The frame's delivery step: interface clicks and pauses.
    void deliver(Scene& scene);

    bool takeFullscreenToggle() { return std::exchange(fullscreen_, false); }
    bool takeScreenshotRequest() { return std::exchange(screenshot_, false); }

private:
    struct MouseEvent {
        enum Kind { Down, Move, Up } kind;
        Vec2 position;  // screen pixels, y up
    };

    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursorMove(GLFWwindow* window, double x, double y);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onFocus(GLFWwindow* window, int focused);

    Vec2 windowSize() const;
    Vec2 cursorOnScreen(double x, double y) const;
    void pollController();

    GLFWwindow* window_;
    std::vector<MouseEvent> mouse_;
    bool mouseDown_ = false;
    SceneObject pressedControl_;
    std::vector<SceneObject> clicks_;
    KeyboardSwipes swipes_;
    TiltKeys tilt_;
    bool leanLeft_ = false;
    bool leanRight_ = false;
    bool pausePressed_ = false;
    bool focusLost_ = false;
    bool fullscreen_ = false;
    bool screenshot_ = false;
    unsigned char controllerButtons_[15] = {};
};

}  // namespace engine::input
