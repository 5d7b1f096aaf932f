#include "platform/web/WebInput.h"

#include "engine/input/Gestures.h"
#include "engine/ui/Canvas.h"

#include <cmath>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace engine::input {

namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

#ifdef __EMSCRIPTEN__

WebInput* owner(void* data) { return static_cast<WebInput*>(data); }

// Every pointer in the window's client coordinates. A point relative to the
// event's target would be measured from the canvas's edge for the mouse's
// press but from the window's for its moves and lift, which are followed on
// the window.
Vec2 clientPoint(const EmscriptenTouchPoint& t) {
    return {static_cast<float>(t.clientX), static_cast<float>(t.clientY)};
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    WebInput* self = owner(data);
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        self->touchCancel();
        return EM_TRUE;
    }
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: self->touchStart(t.identifier, clientPoint(t)); break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE: self->touchMove(t.identifier, clientPoint(t)); break;
        case EMSCRIPTEN_EVENT_TOUCHEND: self->touchEnd(t.identifier, clientPoint(t)); break;
        default: break;
        }
    }
    // Handled here: no scrolling, zooming, or mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    WebInput* self = owner(data);
    const Vec2 at{static_cast<float>(e->clientX), static_cast<float>(e->clientY)};
    switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button == 0) self->mouseDown(at);
        break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE: self->mouseMove(at); break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (e->button == 0) self->mouseUp(at);
        break;
    default: break;
    }
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    return owner(data)->key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* data) {
    owner(data)->focusLost();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    if (e->hidden) owner(data)->focusLost();
    return EM_FALSE;
}

#endif

}  // namespace

WebInput::~WebInput() {
#ifdef __EMSCRIPTEN__
    if (!attached_) return;
    emscripten_html5_remove_all_event_listeners();
    EM_ASM({
        window.removeEventListener('devicemotion', Module['swiperunMotion'], true);
        delete Module['swiperunMotion'];
        if (Module['swiperunBack']) {
            window.removeEventListener('popstate', Module['swiperunBack'].popped);
            window.removeEventListener('pointerup', Module['swiperunBack'].arm, true);
            window.removeEventListener('keydown', Module['swiperunBack'].arm, true);
            delete Module['swiperunBack'];
        }
    });
#endif
}

void WebInput::attach() {
#ifdef __EMSCRIPTEN__
    attached_ = true;
    const char* page = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    emscripten_set_touchstart_callback(page, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(page, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(page, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(page, this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(page, this, EM_TRUE, onMouse);
    // Moves and the release are followed past the canvas's edge.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    // The page's own listener: this emscripten's devicemotion callback
    // never fills in which readings an event carries. A reading the browser
    // leaves out (null) arrives as no number and is dropped. iOS delivers
    // the events once the page's first tap has been granted the sensor.
    EM_ASM(
        {
            const input = $0;
            const reading = function(v) { return typeof v == 'number' ? v : NaN; };
            Module['swiperunMotion'] = function(e) {
                const g = e.accelerationIncludingGravity;
                if (!g) return;
                const orientation = screen.orientation;
                const angle = orientation && typeof orientation.angle == 'number' ? orientation.angle
                                                                                  : Number(window.orientation) || 0;
                Module['_swiperun_web_motion'](input, reading(g.x), reading(g.y), reading(g.z), angle | 0);
            };
            window.addEventListener('devicemotion', Module['swiperunMotion'], true);
        },
        this);
    // The back key: an entry of the page's own in the history, pushed while
    // the player acts (browsers pass over entries pushed without a gesture
    // when going back), so that going back lands on this page. Each press
    // uses it up; the next tap or key pushes it again, so "no" in the quit
    // window re-arms the key.
    if (device::isAndroid())
        EM_ASM(
            {
                const input = $0;
                const back = {armed : false};
                back.arm = function() {
                    if (back.armed) return;
                    back.armed = true;
                    history.pushState({swiperun : 'back'}, document.title);
                };
                back.popped = function() {
                    if (!back.armed) return;
                    back.armed = false;
                    Module['_swiperun_web_back'](input);
                };
                // Leaving: back past the page's own entry too, if it stands.
                back.leave = function() { history.go(back.armed ? -2 : -1); };
                Module['swiperunBack'] = back;
                window.addEventListener('popstate', back.popped);
                window.addEventListener('pointerup', back.arm, true);
                window.addEventListener('keydown', back.arm, true);
            },
            this);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onBlur);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
#endif
}

void WebInput::touchStart(long identifier, Vec2 position) {
    if (touches_.count(identifier)) return;  // the browser never repeats a start; a page script might
    device::setInputKinds({true, device::inputKinds().keys});
    const int pointer = nextPointer_++;
    touches_[identifier] = pointer;
    touchEvents_.push_back({TouchEvent::Start, pointer, toScreen(position)});
    pressed_ = true;
}

void WebInput::touchMove(long identifier, Vec2 position) {
    const auto it = touches_.find(identifier);
    if (it == touches_.end()) return;
    const Vec2 at = toScreen(position);
    // Many moves can come between two frames; only the latest of a row counts.
    for (auto e = touchEvents_.rbegin(); e != touchEvents_.rend(); ++e) {
        if (e->pointer != it->second) continue;
        if (e->kind == TouchEvent::Move) {
            e->position = at;
            return;
        }
        break;
    }
    touchEvents_.push_back({TouchEvent::Move, it->second, at});
}

void WebInput::touchEnd(long identifier, Vec2 position) {
    const auto it = touches_.find(identifier);
    if (it == touches_.end()) return;
    touchEvents_.push_back({TouchEvent::End, it->second, toScreen(position)});
    touches_.erase(it);
}

void WebInput::touchCancel() {
    touches_.clear();
    touchEvents_.clear();
    cancelTouches_ = true;
}

void WebInput::mouseDown(Vec2 position) {
    window_.mouseDown(toScreen(position));
    pressed_ = true;
}
void WebInput::mouseMove(Vec2 position) { window_.mouseMove(toScreen(position)); }
void WebInput::mouseUp(Vec2 position) { window_.mouseUp(toScreen(position)); }

bool WebInput::key(std::string_view code, bool down, bool repeat) {
    // A keyboard joined a touch screen: the hints name its keys from now on.
    if (down && !device::inputKinds().keys) device::setInputKinds({device::inputKinds().touch, true});
    // The browser's own keys (reloading, its tools) leave a replay alone.
    const bool used = useKey(code, down, repeat);
    if (used && down && !repeat) pressed_ = true;
    return used;
}

bool WebInput::useKey(std::string_view code, bool down, bool repeat) {
    if (code == "KeyQ") {
        leanLeft_ = down;
        return true;
    }
    if (code == "KeyE") {
        leanRight_ = down;
        return true;
    }
    if (code == "ShiftLeft" || code == "ShiftRight") {
        if (!down) keys_.keyUp(Key::Shift);
        else if (!repeat) keys_.keyDown(Key::Shift);
        return false;  // Shift alone is the page's as much as the game's
    }
    const auto press = [&](Key key) {
        if (down && !repeat) keys_.keyDown(key);
        return true;
    };
    if (code == "ArrowLeft" || code == "KeyA") return press(Key::Left);
    if (code == "ArrowRight" || code == "KeyD") return press(Key::Right);
    if (code == "ArrowUp" || code == "KeyW") return press(Key::Up);
    if (code == "ArrowDown" || code == "KeyS") return press(Key::Down);
    if (code == "Tab") return press(Key::Tab);
    if (code == "Enter" || code == "NumpadEnter") return press(Key::Return);
    if (code == "Space") return press(Key::Space);
    if (code == "Escape") return press(Key::Escape);
    return false;
}

void WebInput::clear() {
    window_ = WindowEvents{};
    keys_ = KeyboardInput{};
    tilt_ = TiltKeys{};
    leanLeft_ = leanRight_ = false;
    touches_.clear();
    touchEvents_.clear();
    cancelTouches_ = false;
    fingersFed_ = 0;
    pressedControl_ = {};
    tapSpoilt_ = false;
    clicks_.clear();
    backPending_ = false;
    pressed_ = false;
}

void WebInput::motion(Vec3 includingGravity, int screenAngle) {
    if (!finite(includingGravity)) return;
    motion_ = accelerationFromMotion(includingGravity, screenAngle);
    hasMotion_ = true;
}

void WebInput::focusLost() {
    window_.focusLost();
    leanLeft_ = leanRight_ = false;
    keys_.releaseAll();
    if (!touches_.empty() || fingersFed_ > 0) touchCancel();
}

Vec3 WebInput::accelerationFromMotion(Vec3 g, int screenAngle) {
    // The sensor's axes belong to the device held upright; the game's to the
    // screen as it is turned now.
    const int quarter = ((screenAngle % 360 + 360) % 360 + 45) / 90 % 4;
    Vec2 onScreen{g.x, g.y};
    switch (quarter) {
    case 1: onScreen = {-g.y, g.x}; break;
    case 2: onScreen = {-g.x, -g.y}; break;
    case 3: onScreen = {g.y, -g.x}; break;
    default: break;
    }
    return Vec3{-onScreen.x, -onScreen.y, -g.z} / kGravity;
}

void WebInput::feed(Scene& scene, float time, float seconds) {
    device::setBackKeyDown(std::exchange(backPending_, false));
    GestureService& gestures = GestureService::instance();
    const Vec2 screen = screenSize();
    window_.feed(scene, gestures, screen, time);

    if (std::exchange(cancelTouches_, false) && fingersFed_ > 0) {
        gestures.cancelAll(time);
        fingersFed_ = 0;
        pressedControl_ = {};
    }
    const CanvasFit fit = CanvasFit::forScreen(screen);
    for (const TouchEvent& e : touchEvents_) {
        switch (e.kind) {
        case TouchEvent::Start:
            if (fingersFed_ == 0) {
                pressedControl_ = controlAt(scene, fit.toCanvas(e.position));
                tapSpoilt_ = false;
            } else {
                tapSpoilt_ = true;
            }
            ++fingersFed_;
            gestures.pointerDown(e.pointer, e.position, time);
            break;
        case TouchEvent::Move: gestures.pointerMove(e.pointer, e.position, time); break;
        case TouchEvent::End: {
            --fingersFed_;
            if (fingersFed_ == 0) {
                // Sliding off a control before lifting lets it be.
                const SceneObject released = controlAt(scene, fit.toCanvas(e.position));
                if (!tapSpoilt_ && pressedControl_ && released == pressedControl_) clicks_.push_back(released);
                pressedControl_ = {};
            }
            gestures.pointerUp(e.pointer, e.position, time);
            break;
        }
        }
    }
    touchEvents_.clear();

    keys_.feed(scene, gestures, screen, time);
    tilt_.setKeys(leanLeft_, leanRight_);
    const float keyLean = tilt_.step(seconds);
    // Keys win while they lean, so a desktop with a sensor can still be played.
    if (hasMotion_ && !leanLeft_ && !leanRight_ && keyLean == 0.0f) device::setAcceleration(motion_);
    else device::setAcceleration({keyLean, device::acceleration().y, device::acceleration().z});
}

void WebInput::deliver(Scene& scene) {
    // By index: a click may switch on a window whose control is tapped next.
    for (std::size_t i = 0; i < clicks_.size(); ++i) clickObject(clicks_[i]);
    clicks_.clear();
    // Before a lost focus, which switches the pause on: a pause key of the
    // same frame must not switch it straight off again.
    keys_.deliver(scene);
    window_.deliver(scene);
}

}  // namespace engine::input

#ifdef __EMSCRIPTEN__
// The page's history listener: the back key went down.
extern "C" EMSCRIPTEN_KEEPALIVE void swiperun_web_back(engine::input::WebInput* input) { input->backPressed(); }

// The page's devicemotion listener hands its readings in here.
extern "C" EMSCRIPTEN_KEEPALIVE void swiperun_web_motion(engine::input::WebInput* input, double x, double y, double z,
                                                         int screenAngle) {
    input->motion({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, screenAngle);
}
#endif
