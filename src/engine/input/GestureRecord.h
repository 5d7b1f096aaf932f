// What the gesture service reports: the kinds of gesture event and the record
// handed to every handler, in screen pixels with y up.
#pragma once

#include "engine/core/Math.h"

namespace engine {

enum class GestureEvent {
    Cancel,
    TouchStart,
    TouchDown,
    TouchUp,
    SimpleTap,
    DoubleTap,
    LongTapStart,
    LongTap,
    LongTapEnd,
    DragStart,
    Drag,
    DragEnd,
    SwipeStart,
    Swipe,
    SwipeEnd,
    TouchStart2Fingers,
    TouchDown2Fingers,
    TouchUp2Fingers,
    SimpleTap2Fingers,
    DoubleTap2Fingers,
    LongTapStart2Fingers,
    LongTap2Fingers,
    LongTapEnd2Fingers,
    DragStart2Fingers,
    Drag2Fingers,
    DragEnd2Fingers,
    SwipeStart2Fingers,
    Swipe2Fingers,
    SwipeEnd2Fingers,
    Twist,
    TwistEnd,
    PinchIn,
    PinchOut,
    PinchEnd,
};
constexpr int kGestureEventCount = static_cast<int>(GestureEvent::PinchEnd) + 1;
// The enumerator's own name ("SwipeEnd"); "?" for a value outside the list.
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

}  // namespace engine
