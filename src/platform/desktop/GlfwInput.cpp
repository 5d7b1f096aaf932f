/*
 * Turns GLFW's window callbacks and a polled gamepad into the engine's input. The static callbacks
 * find their object through the window's user pointer and note what happened in events_, keys_ and
 * a few flags. Once a frame, feed passes this on to the gesture service, polls the controller and
 * writes the tilt into the device acceleration; deliver then hands keys and events to the scene.
 * The take functions in the header clear the flag they return, so each request is acted on once.
 */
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
    // The window outlives this object, as playSession makes a new one for each session, so no
    // callback may still point here afterwards.
    glfwSetMouseButtonCallback(window_, nullptr);
    glfwSetCursorPosCallback(window_, nullptr);
    glfwSetKeyCallback(window_, nullptr);
    glfwSetWindowFocusCallback(window_, nullptr);
    glfwSetWindowUserPointer(window_, nullptr);
}

Vec2 GlfwInput::windowSize() const {
    int width = 0, height = 0;
    glfwGetWindowSize(window_, &width, &height);
    // A window without an area counts as 1 by 1, so the size passed on is never zero.
    return {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

Vec2 GlfwInput::cursorOnScreen(double x, double y) const {
    // GLFW measures y down from the top edge, the result up from the bottom: in a window 600 high,
    // y = 100 becomes 500.
    return {static_cast<float>(x), windowSize().y - static_cast<float>(y)};
}

void GlfwInput::onMouseButton(GLFWwindow* window, int button, int action, int) {
    GlfwInput* self = owner(window);
    if (!self || button != GLFW_MOUSE_BUTTON_LEFT) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    // Stays set through the release until takePress reads it, so a click shorter than a frame
    // still counts.
    self->pressed_ = self->pressed_ || action == GLFW_PRESS;
    if (action == GLFW_PRESS) self->events_.mouseDown(self->cursorOnScreen(x, y));
    else if (action == GLFW_RELEASE) self->events_.mouseUp(self->cursorOnScreen(x, y));
}

void GlfwInput::onCursorMove(GLFWwindow* window, double x, double y) {
    if (GlfwInput* self = owner(window)) self->events_.mouseMove(self->cursorOnScreen(x, y));
}

void GlfwInput::onKey(GLFWwindow* window, int key, int, int action, int) {
    GlfwInput* self = owner(window);
    // Key repeats are dropped, so a held key gives a single keyDown.
    if (!self || action == GLFW_REPEAT) return;
    const bool pressed = action == GLFW_PRESS;
    // Q, E and Shift are held states and need the release too, so they come before the return that
    // drops releases.
    if (key == GLFW_KEY_Q) self->leanLeft_ = pressed;
    if (key == GLFW_KEY_E) self->leanRight_ = pressed;
    if (key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT) {
        if (pressed) self->keys_.keyDown(Key::Shift);
        else self->keys_.keyUp(Key::Shift);
    }
    if (!pressed) return;
    // A press ends a replay being watched, which switching to full screen or taking a picture
    // should not do.
    if (key != GLFW_KEY_F11 && key != GLFW_KEY_F12) self->pressed_ = true;
    switch (key) {
    case GLFW_KEY_LEFT:
    case GLFW_KEY_A: self->keys_.keyDown(Key::Left); break;
    case GLFW_KEY_RIGHT:
    case GLFW_KEY_D: self->keys_.keyDown(Key::Right); break;
    case GLFW_KEY_UP:
    case GLFW_KEY_W: self->keys_.keyDown(Key::Up); break;
    case GLFW_KEY_DOWN:
    case GLFW_KEY_S: self->keys_.keyDown(Key::Down); break;
    case GLFW_KEY_TAB: self->keys_.keyDown(Key::Tab); break;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: self->keys_.keyDown(Key::Return); break;
    case GLFW_KEY_SPACE: self->keys_.keyDown(Key::Space); break;
    case GLFW_KEY_ESCAPE: self->keys_.keyDown(Key::Escape); break;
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
    self->keys_.releaseAll();
}

void GlfwInput::pollController() {
    for (int joystick = GLFW_JOYSTICK_1; joystick <= GLFW_JOYSTICK_LAST; ++joystick) {
        GLFWgamepadstate state;
        if (!glfwJoystickIsGamepad(joystick) || !glfwGetGamepadState(joystick, &state)) continue;
        // True only in the frame a button goes down; the polled state alone would report a held
        // button again every frame.
        const auto pressedNow = [&](int button) {
            return state.buttons[button] == GLFW_PRESS && controllerButtons_[button] != GLFW_PRESS;
        };
        if (pressedNow(GLFW_GAMEPAD_BUTTON_DPAD_LEFT)) keys_.keyDown(Key::Left);
        if (pressedNow(GLFW_GAMEPAD_BUTTON_DPAD_RIGHT)) keys_.keyDown(Key::Right);
        if (pressedNow(GLFW_GAMEPAD_BUTTON_DPAD_UP)) keys_.keyDown(Key::Up);
        if (pressedNow(GLFW_GAMEPAD_BUTTON_DPAD_DOWN)) keys_.keyDown(Key::Down);
        if (pressedNow(GLFW_GAMEPAD_BUTTON_A)) keys_.keyDown(Key::Return);
        if (pressedNow(GLFW_GAMEPAD_BUTTON_START)) events_.pausePressed();
        // Must follow the checks above, which compare against the previous frame's buttons.
        std::copy(std::begin(state.buttons), std::end(state.buttons), std::begin(controllerButtons_));
        tilt_.setStick(state.axes[GLFW_GAMEPAD_AXIS_LEFT_X]);
        return;  // the first controller plays
    }
    // Without a gamepad the stick is centred, so one unplugged while tilted does not go on
    // steering.
    tilt_.setStick(0.0f);
}

void GlfwInput::feed(Scene& scene, float time, float seconds) {
    GestureService& gestures = GestureService::instance();
    events_.feed(scene, gestures, windowSize(), time);
    // Comes before keys_.feed, so that d-pad and A presses are already noted when the keys are fed
    // in this frame.
    pollController();
    keys_.feed(scene, gestures, windowSize(), time);
    tilt_.setKeys(leanLeft_, leanRight_);
    const Vec3 previous = device::acceleration();
    // Tilt replaces x alone; y and z keep the values they had.
    device::setAcceleration({tilt_.step(seconds), previous.y, previous.z});
}

void GlfwInput::deliver(Scene& scene) {
    // Before a lost focus, which switches the pause on: a pause key of the
    // same frame must not switch it straight off again.
    keys_.deliver(scene);
    events_.deliver(scene);
}

}  // namespace engine::input
