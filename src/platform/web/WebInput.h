// A browser page's input devices: touches as the gesture service's fingers
// (and a one-finger tap as a click on the control under it), the mouse and
// the keyboard as on a desktop, the device's motion sensor as the
// accelerometer, and the page going to the background as a lost focus.
// Events are collected as the browser reports them and take effect in the
// frame's input and delivery steps; in the browser build attach() hooks them
// up to the page.
#pragma once

#include "engine/input/CanvasRect.h"
#include "engine/input/KeyboardInput.h"
#include "engine/input/TiltKeys.h"
#include "engine/input/WindowEvents.h"
#include "engine/scene/Scene.h"

#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::input {

class WebInput {
public:
    // Touches get pointer ids from here on, apart from the mouse's and the
    // key swipes'; the browser's own touch identifiers can be any number.
    static constexpr int kFirstTouchPointer = 100;
    // Standard gravity: the browser reports metres per second squared, the
    // game reads the accelerometer in g.
    static constexpr float kGravity = 9.80665f;

    WebInput() = default;
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // Registers the page's callbacks on the whole page, so that presses on
    // the bars beside or around the canvas count as well as those on it,
    // and on the window; they stay until this input is destroyed. On an
    // Android phone (device::isAndroid()) the page also keeps a history
    // entry of its own, pushed on a tap or a key, whose going back is the
    // back key. Does nothing outside the browser build.
    void attach();

    // Where the canvas lies in the window now; positions below are the
    // window's client coordinates (clientX / clientY), as the browser
    // reports them for the mouse and for touches alike.
    void setCanvasRect(CanvasRect rect) { canvas_ = rect; }
    Vec2 screenSize() const { return canvas_.screenSize(); }

    void touchStart(long identifier, Vec2 position);
    void touchMove(long identifier, Vec2 position);
    void touchEnd(long identifier, Vec2 position);
    // The browser took the touches away (a system gesture, an alert).
    void touchCancel();
    void mouseDown(Vec2 position);
    void mouseMove(Vec2 position);
    void mouseUp(Vec2 position);
    // A key by its KeyboardEvent.code ("ArrowLeft", "KeyQ"); true when the
    // game uses it, so the page should not (no scrolling on arrows).
    bool key(std::string_view code, bool down, bool repeat);
    // devicemotion's accelerationIncludingGravity and the screen's
    // orientation angle (0, 90, 180 or 270, or -90 as old iOS reports it).
    // Readings that are not numbers (a desktop without the sensor reports
    // none) are ignored.
    void motion(Vec3 includingGravity, int screenAngle);
    void focusLost();
    // The browser went back in its history past the entry the page pushed:
    // the system back key of an Android phone. Held down for one frame.
    void backPressed() {
        backPending_ = true;
        pressed_ = true;
    }

    // A finger down, a mouse press, a key of the game's or the back key
    // since the last call: what leaves a replay being watched, which takes no other input.
    bool takePress() { return std::exchange(pressed_, false); }
    // Drops what waits to reach the scene and what the scene was told so far
    // (fingers, keys held, clicks on its controls), keeping the page's
    // callbacks and the canvas: between two sessions, so that a finger
    // lifted after the switch counts for nothing in the next, and in each
    // frame of a replay, which takes none of it.
    void clear();

    bool hasMotion() const { return hasMotion_; }
    int touchesDown() const { return static_cast<int>(touches_.size()); }

    // The accelerometer the game reads, in g, as a phone held upright in
    // portrait reports it: x grows when the right edge dips, and a phone
    // lying face up reads z = -1. The browser reports the opposite sign
    // (the force holding the phone up), in the screen's current orientation.
    static Vec3 accelerationFromMotion(Vec3 includingGravity, int screenAngle);

    // The frame's input step: this frame's events to the gesture service,
    // the keys and the sensor to the device state.
    void feed(Scene& scene, float time, float seconds);
    // The frame's delivery step: key presses and the pause key, taps on
    // controls, a lost focus.
    void deliver(Scene& scene);

private:
    struct TouchEvent {
        enum Kind { Start, Move, End } kind;
        int pointer;
        Vec2 position;  // screen pixels, y up
    };

    Vec2 toScreen(Vec2 client) const { return canvas_.toScreen(client); }
    bool useKey(std::string_view code, bool down, bool repeat);

    CanvasRect canvas_;
    WindowEvents window_;
    KeyboardInput keys_;
    TiltKeys tilt_;
    bool leanLeft_ = false;
    bool leanRight_ = false;

    std::map<long, int> touches_;  // browser identifier -> pointer id
    int nextPointer_ = kFirstTouchPointer;
    std::vector<TouchEvent> touchEvents_;
    bool cancelTouches_ = false;
    // Fingers down as the gesture service has been told so far.
    int fingersFed_ = 0;
    SceneObject pressedControl_;
    bool tapSpoilt_ = false;  // a second finger joined the touch
    std::vector<SceneObject> clicks_;

    bool backPending_ = false;
    bool pressed_ = false;

    bool hasMotion_ = false;
    Vec3 motion_{0.0f};
    bool attached_ = false;
};

}  // namespace engine::input
