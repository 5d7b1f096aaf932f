// The touch-gesture service: pointer tracks (mouse, touch, the headless
// script) go through a recogniser that reports one- and two-finger gestures
// to subscribed handlers, in screen pixels with y up.
//
// How touches are recognised:
// - One finger. TouchStart when it lands, TouchDown on every update while it
//   is held, TouchUp when it is lifted (or when a second finger takes the
//   touch over). Every TouchStart is closed by exactly one TouchUp or Cancel.
// - While the finger stays within 10 px of where it landed it is a press.
//   Lifted within 0.3 s it is a SimpleTap; it is a DoubleTap instead when it
//   landed within 0.3 s of the previous tap's lift and within 30 px of that
//   tap (a third tap then starts over as a SimpleTap). Held still for 0.8 s it
//   becomes a long tap: LongTapStart, LongTap on every later update,
//   LongTapEnd on lift.
// - When the finger first gets 10 px or more from where it landed: within
//   0.25 s of landing (a flick) it is a swipe: SwipeStart and Swipe at once,
//   Swipe on every further move, SwipeEnd on lift. Later, or after a long tap
//   has begun (which then ends with LongTapEnd), it is a drag: DragStart and
//   Drag at once, Drag on every further move, DragEnd on lift. A lift that is
//   the first to leave the 10 px still starts the swipe or drag, then ends it.
// - deltaPosition is the movement since the previous report of the same
//   gesture; the first report of a swipe or drag (its Start and its first
//   Swipe/Drag) carries the whole way from the landing point, and the end
//   report carries whatever the lift moved after the last move.
// - Two fingers (a second finger lands while one is down): the one-finger
//   touch ends (its drag, swipe or long tap with its end report, then
//   TouchUp, no tap) and the two-finger touch begins at the midpoint, which
//   is its position from then on: TouchStart2Fingers, TouchDown2Fingers,
//   TouchUp2Fingers, and the taps, long taps, drags and swipes of the
//   midpoint by the rules above with the 2Fingers events. Twist once the
//   angle between the fingers has turned more than 2 degrees from the
//   start, then on every move that turns it (twistAngle: degrees turned since
//   the start, counter-clockwise positive), TwistEnd on lift. PinchIn or
//   PinchOut once their distance has changed by more than 5 px from the
//   start, then on every move that changes it (deltaPinch: the change since
//   the previous pinch report, always positive; the event tells the
//   direction), PinchEnd on lift. A twisting or pinching touch is no tap and
//   no long tap. Lifting either finger ends the two-finger touch; the finger
//   left reports nothing more until every finger is up. A third finger is
//   ignored.
// - cancelAll reports Cancel for a touch in progress (no end reports) and
//   forgets every finger and the last tap.
// - actionTime counts from the start of the touch (for two fingers, from the
//   landing of the second). Moves that do not move are not reported.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/GestureRecogniser.h"
#include "engine/input/GestureRecord.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

using GestureHandler = std::function<void(const GestureRecord&)>;

class GestureService {
public:
    static GestureService& instance();

    // A handler subscribed while events are being delivered gets only the
    // events of later deliveries. Ids are never reused.
    int subscribe(GestureEvent event, GestureHandler handler);
    // Safe at any time, also from inside a handler; unknown ids are ignored.
    void unsubscribe(int id);

    // Pointer tracks, fed by the device sources or the script. `id` tells
    // fingers apart; times are real seconds.
    void pointerDown(int id, Vec2 position, float time);
    void pointerMove(int id, Vec2 position, float time);
    void pointerUp(int id, Vec2 position, float time);
    void cancelAll(float time);
    // Once per frame after the pointers: time-based gestures (held, long tap).
    void update(float time);
    // Hands the recognised events to their handlers, in order.
    void deliver();

    // Recognised and not yet delivered.
    const std::vector<GestureRecord>& pending() const { return recogniser_.pending(); }
    int fingersDown() const { return recogniser_.fingersDown(); }

    // Drops every pointer, pending event and subscription; for tests.
    void reset();

private:
    struct Subscriber {
        int id = 0;
        GestureEvent event = GestureEvent::TouchStart;
        std::shared_ptr<GestureHandler> handler;
        bool active = true;
    };

    GestureRecogniser recogniser_;
    std::vector<Subscriber> subscribers_;
    std::vector<GestureRecord> outgoing_;
    int nextId_ = 1;
    int delivering_ = 0;
};

// Accelerometer, system back key, platform facts, vibration and quitting.
namespace device {
Vec3 acceleration();
void setAcceleration(Vec3 value);
bool backKeyDown();
void setBackKeyDown(bool down);
bool isAndroid();
// A browser page on an Android phone behaves as the Android game does.
void setAndroid(bool android);

// What the player has at hand to play with; the hints on screen name it.
// A desktop has keys (and a mouse that swipes); a phone has a touch screen
// only; a tablet with a keyboard or a laptop with a touch screen has both.
struct InputKinds {
    bool touch = false;
    bool keys = true;
    bool operator==(const InputKinds&) const = default;
};
InputKinds inputKinds();
void setInputKinds(InputKinds kinds);

// The screen the interface is drawn on, in its pixels, and how far in from
// each edge the notch, rounded corners and system bars reach. A size of
// zero (the desktop, the headless runs) means none is known: the interface
// keeps its canvas's layout as it is.
struct SafeArea {
    Vec2 screen{0.0f};
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    bool operator==(const SafeArea&) const = default;
};
SafeArea safeArea();
void setSafeArea(SafeArea area);

// A short buzz of the device in the hand, where it has one: kept until the
// platform takes it, longer ones winning within a frame. Nothing is kept
// while the player has switched vibration off.
void vibrate(int milliseconds);
// Whether the device can buzz at all (a desktop cannot); its switch shows only then.
bool canVibrate();
void setCanVibrate(bool can);
void setVibrationOn(bool on);
bool vibrationOn();
// The buzz asked for since the last call, in milliseconds; 0 for none.
int takeVibration();

void quit();
bool quitRequested();
// Asks the driver to play a replay file in place of the run, then to come
// back to a fresh run; taken (and cleared) by the driver after a frame.
void requestReplay(std::string path);
std::string takeReplayRequest();
// Whether the driver takes such requests (the desktop window does); the game
// offers no watch button where nothing would answer it.
void setWatchesReplays(bool answered);
bool watchesReplays();
void resetDevice();
}  // namespace device

}  // namespace engine
