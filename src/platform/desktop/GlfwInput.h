// The window's input devices, read through GLFW: the mouse (as one finger and
// as taps on controls), the keyboard and the controller's d-pad and A button
// through KeyboardInput (swipes in a run, the keyboard focus elsewhere), Q / E
// and the left stick as tilt, the controller's start button as the pause
// control, and the window losing focus. F11 and F12 are only
// noted here; the window acts on them.
#pragma once

#include "engine/input/KeyboardInput.h"
#include "engine/input/TiltKeys.h"
#include "engine/input/WindowEvents.h"
#include "engine/scene/Scene.h"

#include <utility>
#include <vector>

struct GLFWwindow;

namespace engine::input {

class GlfwInput {
public:
    // Takes the window's callbacks and its user pointer for as long as it lives.
    explicit GlfwInput(GLFWwindow* window);
    ~GlfwInput();
    GlfwInput(const GlfwInput&) = delete;
    GlfwInput& operator=(const GlfwInput&) = delete;

    // The frame's input step: what the events since the last frame did, fed
    // to the gesture service and the device state.
    void feed(Scene& scene, float time, float seconds);
    // The frame's delivery step: interface clicks, key presses and pauses.
    void deliver(Scene& scene);

    bool takeFullscreenToggle() { return std::exchange(fullscreen_, false); }
    bool takeScreenshotRequest() { return std::exchange(screenshot_, false); }
    // A mouse press or a key (other than full screen and the picture) since the last call.
    bool takePress() { return std::exchange(pressed_, false); }

private:
    static void onMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void onCursorMove(GLFWwindow* window, double x, double y);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onFocus(GLFWwindow* window, int focused);

    Vec2 windowSize() const;
    Vec2 cursorOnScreen(double x, double y) const;
    void pollController();

    GLFWwindow* window_;
    WindowEvents events_;
    KeyboardInput keys_;
    TiltKeys tilt_;
    bool leanLeft_ = false;
    bool leanRight_ = false;
    bool fullscreen_ = false;
    bool screenshot_ = false;
    bool pressed_ = false;
    unsigned char controllerButtons_[15] = {};
};

}  // namespace engine::input
