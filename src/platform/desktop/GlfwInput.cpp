#include "platform/desktop/GlfwInput.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace engine::input {

namespace {

GlfwInput* owner(GLFWwindow* window) { return static_cast<GlfwInput*>(glfwGetWindowUserPointer(window)); }

}  // namespace

GlfwInput::GlfwInput(GLFWwindow* window) : window_(window) {
    glfwSetWindowUserPointer(window_, this);
    glfwSetMouseButtonCallback(window_, onMouseButton);
    glfwSetCursorPosCallback(window_, onCursorMove);
    glfwSetKeyCallback(window_, onKey);
    glfwSetWindowFocusCallback(window_, onFocus);
}

GlfwInput::~GlfwInput() {
    glfwSetMouseButtonCallback(window_, nullptr);
    glfwSetCursorPosCallback(window_, nullptr);
    glfwSetKeyCallback(window_, nullptr);
    glfwSetWindowFocusCallback(window_, nullptr);
    glfwSetWindowUserPointer(window_, nullptr);
}

Vec2 GlfwInput::windowSize() const {
    int width = 0, height = 0;
    glfwGetWindowSize(window_, &width, &height);
    return {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

Vec2 GlfwInput::cursorOnScreen(double x, double y) const {
    return {static_cast<float>(x), windowSize().y - static_cast<float>(y)};
}

void GlfwInput::onMouseButton(GLFWwindow* window, int button, int action, int) {
    GlfwInput* self = owner(window);
    if (!self || button != GLFW_MOUSE_BUTTON_LEFT) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    if (action == GLFW_PRESS) self->events_.mouseDown(self->cursorOnScreen(x, y));
    else if (action == GLFW_RELEASE) self->events_.mouseUp(self->cursorOnScreen(x, y));
}

void GlfwInput::onCursorMove(GLFWwindow* window, double x, double y) {
    if (GlfwInput* self = owner(window)) self->events_.mouseMove(self->cursorOnScreen(x, y));
}

void GlfwInput::onKey(GLFWwindow* window, int key, int, int action, int) {
    GlfwInput* self = owner(window);
    if (!self) return;
    const bool pressed = action == GLFW_PRESS;
    if (key == GLFW_KEY_Q && action != GLFW_REPEAT) self->leanLeft_ = pressed;
    if (key == GLFW_KEY_E && action != GLFW_REPEAT) self->leanRight_ = pressed;
    if (!pressed) return;
    switch (key) {
        case GLFW_KEY_LEFT:
        case GLFW_KEY_A: self->swipes_.press(SwipeDirection::Left); break;
        case GLFW_KEY_RIGHT:
        case GLFW_KEY_D: self->swipes_.press(SwipeDirection::Right); break;
        case GLFW_KEY_UP:
        case GLFW_KEY_W: self->swipes_.press(SwipeDirection::Up); break;
        case GLFW_KEY_DOWN:
        case GLFW_KEY_S: self->swipes_.press(SwipeDirection::Down); break;
        case GLFW_KEY_ESCAPE: self->events_.pausePressed(); break;
        case GLFW_KEY_F11: self->fullscreen_ = true; break;
        case GLFW_KEY_F12: self->screenshot_ = true; break;
        default: break;
    }
}

void GlfwInput::onFocus(GLFWwindow* window, int focused) {
    GlfwInput* self = owner(window);
    if (!self || focused) return;
    self->events_.focusLost();
    // Keys held while the focus went away never report their release.
    self->leanLeft_ = self->leanRight_ = false;
}

void GlfwInput::pollController() {
    for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick) {
        GLFWgamepadstate state;
        if (!glfwJoystickIsGamepad(joystick) || !glfwGetGamepadState(joystick, &state)) continue;
        const auto pressedNow = [&](int button) {
            return state.buttons[button] == GLFW_PRESS && controllerButtons_[button] != GLFW_PRESS;
        };
        if (pressedNow(GLFW_GAMEPAD_BUTTON_DPAD_LEFT)) swipes_.press(SwipeDirection::Left);
        if (pressedNow(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT)) swipes_.press(SwipeDirection::Right);
        if (pressedNow(GLFW_GAMEPAD_BUTTON_DPAD_UP)) swipes_.press(SwipeDirection::Up);
        if (pressedNow(GLFW_GAMEPAD_BUTTON_DPAD_DOWN)) swipes_.press(SwipeDirection::Down);
        if (pressedNow(GLFW_GAMEPAD_BUTTON_START)) events_.pausePressed();
        std::copy(std::begin(state.buttons), std::end(state.buttons), std::begin(controllerButtons_));
        tilt_.setStick(state.axes[GLFW_GAMEPAD_AXIS_LEFT_X]);
        return;  // the first controller plays
    }
    tilt_.setStick(0.0f);
}

void GlfwInput::feed(const Scene& scene, float time, float seconds) {
    GestureService& gestures = GestureService::instance();
    events_.feed(scene, gestures, windowSize(), time);
    pollController();
    swipes_.feed(gestures, windowSize(), time);
    tilt_.setKeys(leanLeft_, leanRight_);
    const Vec3 previous = device::acceleration();
    device::setAcceleration({tilt_.step(seconds), previous.y, previous.z});
}

void GlfwInput::deliver(Scene& scene) { events_.deliver(scene); }

}  // namespace engine::input
