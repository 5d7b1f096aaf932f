// The touch-gesture service: pointer tracks (mouse, touch, the headless
// script) go through a recogniser that reports one- and two-finger gestures
// to subscribed handlers, in screen pixels with y up.
#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <vector>

namespace engine {

enum class GestureEvent {
    Cancel, TouchStart, TouchDown, TouchUp, SimpleTap, DoubleTap,
    LongTapStart, LongTap, LongTapEnd, DragStart, Drag, DragEnd,
    SwipeStart, Swipe, SwipeEnd,
    TouchStart2Fingers, TouchDown2Fingers, TouchUp2Fingers, SimpleTap2Fingers, DoubleTap2Fingers,
    LongTapStart2Fingers, LongTap2Fingers, LongTapEnd2Fingers,
    DragStart2Fingers, Drag2Fingers, DragEnd2Fingers,
    SwipeStart2Fingers, Swipe2Fingers, SwipeEnd2Fingers,
    Twist, TwistEnd, PinchIn, PinchOut, PinchEnd,
};
constexpr int kGestureEventCount = static_cast<int>(GestureEvent::PinchEnd) + 1;
const char* gestureEventName(GestureEvent event);

struct GestureRecord {
    GestureEvent event = GestureEvent::TouchStart;
    int fingerCount = 1;
    Vec2 startPosition{0.0f};  // where the touch began
    Vec2 position{0.0f};       // where it is now
    Vec2 deltaPosition{0.0f};  // movement since the previous report of this gesture
    float actionTime = 0.0f;   // seconds since the touch began
    float twistAngle = 0.0f;   // degrees, two fingers
    float deltaPinch = 0.0f;   // pixels, two fingers
};

using GestureHandler = std::function<void(const GestureRecord&)>;

class GestureService {
public:
    static GestureService& instance();

    int subscribe(GestureEvent event, GestureHandler handler);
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

    // Drops every pointer, pending event and subscription; for tests.
    void reset();
};

// Accelerometer, system back key, platform facts and quitting.
namespace device {
Vec3 acceleration();
void setAcceleration(Vec3 value);
bool backKeyDown();
void setBackKeyDown(bool down);
bool isAndroid();
void quit();
bool quitRequested();
void resetDevice();
}  // namespace device

}  // namespace engine
