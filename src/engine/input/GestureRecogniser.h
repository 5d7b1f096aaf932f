// Turns raw pointer tracks into gesture records, following the rules written
// at the top of Gestures.h. It only queues what it recognises; the gesture
// service owns it and hands the records to the subscribers.
#pragma once

#include "engine/input/GestureRecord.h"

#include <vector>

namespace engine {

class GestureRecogniser {
public:
    // Thresholds of the recogniser, in pixels, seconds and degrees.
    static constexpr float kDeadZone = 10.0f;
    static constexpr float kTapTime = 0.3f;
    static constexpr float kDoubleTapTime = 0.3f;
    static constexpr float kDoubleTapDistance = 30.0f;
    static constexpr float kLongTapTime = 0.8f;
    static constexpr float kFlickTime = 0.25f;
    static constexpr float kTwistThreshold = 2.0f;
    static constexpr float kPinchThreshold = 5.0f;

    void pointerDown(int id, Vec2 position, float time);
    void pointerMove(int id, Vec2 position, float time);
    void pointerUp(int id, Vec2 position, float time);
    void cancelAll(float time);
    void update(float time);
    void reset();

    const std::vector<GestureRecord>& pending() const { return events_; }
    // Hands over everything recognised so far into `out` (emptied first) and
    // starts a new queue; the two vectors trade storage, so a steady stream
    // of frames allocates nothing.
    void takeInto(std::vector<GestureRecord>& out);
    int fingersDown() const { return static_cast<int>(pointers_.size()); }

private:
    enum class Phase { Press, LongTap, Drag, Swipe };

    struct Pointer {
        int id = 0;
        Vec2 position{0.0f};
    };

    // One touch: a single finger, or the first two fingers down together.
    struct Touch {
        bool active = false;
        int fingers = 1;
        int ids[2] = {0, 0};
        Phase phase = Phase::Press;
        Vec2 start{0.0f};
        Vec2 position{0.0f};
        float startTime = 0.0f;
        // Where each gesture of the touch last reported, for deltaPosition.
        Vec2 touchLast{0.0f};
        Vec2 longTapLast{0.0f};
        Vec2 motionLast{0.0f};
        Vec2 twistLast{0.0f};
        Vec2 pinchLast{0.0f};
        // Two fingers only.
        float lastAngle = 0.0f;
        float twistTotal = 0.0f;
        bool twisting = false;
        float startDistance = 0.0f;
        float lastPinchDistance = 0.0f;
        bool pinching = false;
    };

    struct LastTap {
        bool valid = false;
        Vec2 position{0.0f};
        float time = 0.0f;
    };

    Pointer* find(int id);
    bool inTouch(int id) const;
    void beginOneFinger(Vec2 position);
    void beginTwoFingers();
    void followTwoFingers();
    // Time-based change from a press to a long tap; true when it starts now.
    bool checkLongTap();
    void trackMotion();
    void trackTwistAndPinch();
    // Ends the touch with the end reports of its gestures; a lift may also be
    // a tap, a touch taken over by a second finger may not.
    void endTouch(bool lifted);
    void emit(GestureEvent event, Vec2& last, float deltaPinch = 0.0f);
    void emitWithDelta(GestureEvent event, Vec2 delta, float deltaPinch = 0.0f);
    GestureEvent pick(GestureEvent oneFinger, GestureEvent twoFingers) const;

    std::vector<Pointer> pointers_;  // every finger down, in landing order
    Touch touch_;
    // After a two-finger touch the fingers still down report nothing until
    // all of them are lifted, so lifting one of two never reads as a tap.
    bool spent_ = false;
    LastTap lastTap_[2];
    float now_ = 0.0f;
    std::vector<GestureRecord> events_;
};

}  // namespace engine
