/*
 * Plays timed pointer tracks into the shared gesture service and compares the gesture records that
 * come out. Pointer calls and update() queue records, and deliver() then hands them to the
 * subscribed handlers. Time is passed in with every step, so no test waits on a real clock. One
 * fixture records every event kind to check streams and their numbers; the other subscribes
 * handlers by hand to check order, removal and reset. Both work on the same singleton and reset it
 * before and after each test.
 */
#include "engine/input/Gestures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// One scripted input. Position and id have defaults because Update and Cancel steps carry neither,
// and feed() doesn't read them for those kinds.
struct Step {
    enum Kind { Down, Move, Up, Update, Cancel } kind;
    float time;
    Vec2 position{0.0f};
    int id = 0;
};

Step down(float t, Vec2 p, int id = 0) { return {Step::Down, t, p, id}; }
Step move(float t, Vec2 p, int id = 0) { return {Step::Move, t, p, id}; }
Step up(float t, Vec2 p, int id = 0) { return {Step::Up, t, p, id}; }
Step tick(float t) { return {Step::Update, t}; }
Step cancel(float t) { return {Step::Cancel, t}; }

// Plays the steps in list order and delivers nothing itself, so a caller can still look at the
// queue before calling deliver().
void feed(GestureService& service, const std::vector<Step>& track) {
    for (const Step& s : track) {
        switch (s.kind) {
        case Step::Down: service.pointerDown(s.id, s.position, s.time); break;
        case Step::Move: service.pointerMove(s.id, s.position, s.time); break;
        case Step::Up: service.pointerUp(s.id, s.position, s.time); break;
        case Step::Update: service.update(s.time); break;
        case Step::Cancel: service.cancelAll(s.time); break;
        }
    }
}

// Joins the event names with single spaces, so one string comparison checks kinds, count and order
// together. No records give an empty string, which is what the cases that expect silence compare
// with.
std::string names(const std::vector<GestureRecord>& records) {
    std::string out;
    for (const GestureRecord& r : records) {
        if (!out.empty()) out += " ";
        out += gestureEventName(r.event);
    }
    return out;
}

void expectVec(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// Every event kind goes to one recorder, so a test sees the whole stream in
// the order the handlers were called.
class GestureServiceTest : public ::testing::Test {
protected:
    // The reset comes first because it drops subscriptions as well as queued events; done after
    // the loop it would remove the recorder. The loop relies on event values running from 0 to
    // kGestureEventCount - 1.
    void SetUp() override {
        service.reset();
        for (int e = 0; e < kGestureEventCount; ++e) {
            service.subscribe(static_cast<GestureEvent>(e), [this](const GestureRecord& r) { seen.push_back(r); });
        }
    }
    // The handlers capture this fixture, so they must be gone from the singleton before the
    // fixture is destroyed, or a later delivery would call into a dead object.
    void TearDown() override { service.reset(); }

    // Clears what was recorded before, but not the service's own memory of earlier touches. The
    // records are returned as a copy and also stay in seen, where tests index them.
    std::vector<GestureRecord> run(const std::vector<Step>& track) {
        seen.clear();
        feed(service, track);
        service.deliver();
        return seen;
    }
    // The result points into seen, so the next run() invalidates it. It is null when the event did
    // not occur, which callers assert before reading.
    const GestureRecord* first(GestureEvent event) const {
        for (const GestureRecord& r : seen) {
            if (r.event == event) return &r;
        }
        return nullptr;
    }

    // A reference to the one shared instance, which is why SetUp and TearDown both reset it.
    GestureService& service = GestureService::instance();
    std::vector<GestureRecord> seen;
};

TEST_F(GestureServiceTest, PointerTracksBecomeTheirGestures) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases sit on both sides of the recognizer's limits. A wobble of (6, 4), about 7.2 px,
    // still taps, while a 30 px move leaves the dead zone: at 0.1 s that starts a swipe, at 0.4 s
    // a drag. A second tap landing 0.2 s after the lift and 18 px away is a double tap; 0.4 s
    // later or 40 px away it is a new simple tap. A hold of 0.5 s is neither tap nor long tap, one
    // of 0.85 s is a long tap. A second finger first closes the one-finger touch, then opens a
    // two-finger one.
    const struct {
        const char* name;
        std::vector<Step> track;
        const char* expected;
    } cases[] = {
        {"tap with a wobble inside the dead zone",
         {down(0, {100, 100}), tick(0.05f), move(0.1f, {106, 104}), up(0.15f, {106, 104})},
         "TouchStart TouchDown SimpleTap TouchUp"},
        {"press held too long for a tap, too short for a long tap",
         {down(0, {100, 100}), tick(0.3f), up(0.5f, {100, 100})},
         "TouchStart TouchDown TouchUp"},
        {"double tap",
         {down(0, {100, 100}), up(0.1f, {100, 100}), down(0.3f, {115, 110}), up(0.35f, {115, 110})},
         "TouchStart SimpleTap TouchUp TouchStart DoubleTap TouchUp"},
        {"a third tap starts over",
         {down(0, {100, 100}), up(0.05f, {100, 100}), down(0.1f, {100, 100}), up(0.15f, {100, 100}),
          down(0.2f, {100, 100}), up(0.25f, {100, 100})},
         "TouchStart SimpleTap TouchUp TouchStart DoubleTap TouchUp TouchStart SimpleTap TouchUp"},
        {"second tap too far away",
         {down(0, {100, 100}), up(0.1f, {100, 100}), down(0.2f, {140, 100}), up(0.25f, {140, 100})},
         "TouchStart SimpleTap TouchUp TouchStart SimpleTap TouchUp"},
        {"second tap too late",
         {down(0, {100, 100}), up(0.1f, {100, 100}), down(0.5f, {100, 100}), up(0.55f, {100, 100})},
         "TouchStart SimpleTap TouchUp TouchStart SimpleTap TouchUp"},
        {"long tap",
         {down(0, {100, 100}), tick(0.5f), tick(0.85f), tick(1.0f), up(1.1f, {102, 100})},
         "TouchStart TouchDown TouchDown LongTapStart TouchDown LongTap LongTapEnd TouchUp"},
        {"long tap reached between updates is still reported on lift",
         {down(0, {100, 100}), up(1.0f, {100, 100})},
         "TouchStart LongTapStart LongTapEnd TouchUp"},
        {"long tap that moves off becomes a drag",
         {down(0, {100, 100}), tick(0.9f), move(1.0f, {130, 100}), up(1.1f, {130, 100})},
         "TouchStart TouchDown LongTapStart LongTapEnd DragStart Drag DragEnd TouchUp"},
        {"flick right",
         {down(0, {100, 200}), move(0.05f, {108, 200}), move(0.1f, {130, 202}), tick(0.1f), move(0.15f, {160, 204}),
          up(0.2f, {170, 204})},
         "TouchStart SwipeStart Swipe TouchDown Swipe SwipeEnd TouchUp"},
        {"flick made of a landing and a lift only",
         {down(0, {100, 200}), up(0.1f, {100, 150})},
         "TouchStart SwipeStart Swipe SwipeEnd TouchUp"},
        {"slow drag",
         {down(0, {100, 100}), move(0.2f, {105, 100}), move(0.4f, {130, 100}), move(0.5f, {150, 100}),
          move(0.55f, {150, 100}), up(0.6f, {150, 100})},
         "TouchStart DragStart Drag Drag DragEnd TouchUp"},
        {"cancel mid-swipe reports no end and forgets the finger",
         {down(0, {100, 100}), move(0.1f, {140, 100}), cancel(0.15f), move(0.2f, {180, 100}), up(0.25f, {180, 100}),
          tick(0.3f)},
         "TouchStart SwipeStart Swipe Cancel"},
        {"cancel with nothing down reports nothing", {cancel(0.1f)}, ""},
        {"broken pointer data is ignored", {down(0, {nan, 100}), move(0.1f, {140, 100}), up(0.2f, {140, 100})}, ""},
        {"a second down of the same finger is a move",
         {down(0, {100, 100}), down(0.1f, {140, 100}), up(0.2f, {140, 100})},
         "TouchStart SwipeStart Swipe SwipeEnd TouchUp"},
        {"two-finger tap",
         {down(0, {100, 100}, 1), down(0.02f, {200, 100}, 2), tick(0.05f), up(0.1f, {100, 100}, 1),
          up(0.12f, {200, 100}, 2), tick(0.2f)},
         "TouchStart TouchUp TouchStart2Fingers TouchDown2Fingers SimpleTap2Fingers TouchUp2Fingers"},
        {"pinch in",
         {down(0, {100, 100}, 1), down(0.02f, {200, 100}, 2), move(0.1f, {190, 100}, 2), move(0.15f, {110, 100}, 1),
          up(0.3f, {190, 100}, 2), up(0.35f, {110, 100}, 1)},
         "TouchStart TouchUp TouchStart2Fingers PinchIn PinchIn PinchEnd TouchUp2Fingers"},
        {"pinch out after a small start",
         {down(0, {100, 100}, 1), down(0.02f, {200, 100}, 2), move(0.1f, {203, 100}, 2), move(0.15f, {209, 100}, 2),
          up(0.3f, {209, 100}, 2), up(0.35f, {100, 100}, 1)},
         "TouchStart TouchUp TouchStart2Fingers PinchOut PinchEnd TouchUp2Fingers"},
        {"twist",
         {down(0, {100, 100}, 1), down(0.02f, {200, 100}, 2), move(0.1f, {200, 103}, 2), move(0.15f, {200, 110}, 2),
          move(0.2f, {200, 110}, 2), up(0.5f, {200, 110}, 2), up(0.55f, {100, 100}, 1)},
         "TouchStart TouchUp TouchStart2Fingers Twist TwistEnd TouchUp2Fingers"},
        {"two-finger swipe up",
         // Small alternating steps keep the fingers' angle under the twist threshold.
         {down(0, {100, 100}, 1), down(0.01f, {200, 100}, 2), move(0.02f, {100, 103}, 1), move(0.03f, {200, 103}, 2),
          move(0.04f, {100, 106}, 1), move(0.05f, {200, 106}, 2), move(0.06f, {100, 109}, 1),
          move(0.07f, {200, 109}, 2), move(0.08f, {100, 112}, 1), move(0.09f, {200, 112}, 2), up(0.2f, {200, 112}, 2),
          up(0.21f, {100, 112}, 1)},
         "TouchStart TouchUp TouchStart2Fingers SwipeStart2Fingers Swipe2Fingers Swipe2Fingers "
         "SwipeEnd2Fingers TouchUp2Fingers"},
        {"a second finger ends a one-finger swipe",
         {down(0, {100, 100}, 1), move(0.1f, {140, 100}, 1), down(0.2f, {300, 100}, 2), up(0.6f, {140, 100}, 1),
          up(0.7f, {300, 100}, 2)},
         "TouchStart SwipeStart Swipe SwipeEnd TouchUp TouchStart2Fingers TouchUp2Fingers"},
        {"the finger left after two reports nothing",
         {down(0, {100, 100}, 1), down(0.02f, {200, 100}, 2), up(0.5f, {200, 100}, 2), move(0.6f, {100, 200}, 1),
          tick(0.7f), up(0.8f, {100, 200}, 1), down(1.0f, {100, 100}, 1), up(1.05f, {100, 100}, 1)},
         "TouchStart TouchUp TouchStart2Fingers TouchUp2Fingers TouchStart SimpleTap TouchUp"},
        {"a third finger is ignored",
         {down(0, {100, 100}, 1), down(0.02f, {200, 100}, 2), down(0.04f, {150, 300}, 3), move(0.1f, {150, 400}, 3),
          up(0.12f, {150, 400}, 3), up(0.5f, {200, 100}, 2), up(0.55f, {100, 100}, 1)},
         "TouchStart TouchUp TouchStart2Fingers TouchUp2Fingers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every track starts again near time 0, so a tap remembered from the case before could
        // pair with this one's first tap. No finger is down here, so the cancel queues no event.
        // reset() would not do in its place, as it also drops the recorder's subscriptions.
        service.cancelAll(0);  // forgets the last tap of the previous case
        EXPECT_EQ(names(run(c.track)), c.expected);
        // Lifts of fingers that were cancelled, ignored or never accepted must not upset the
        // count, and a finger left over would turn the next landing with its id into a move.
        EXPECT_EQ(service.fingersDown(), 0);
    }
}

TEST_F(GestureServiceTest, AFlickReportsItsWayFromTheLandingPoint) {
    run({down(0, {100, 200}), move(0.05f, {108, 200}), move(0.1f, {130, 202}), move(0.15f, {160, 204}),
         up(0.2f, {170, 204})});
    // Has to stop the test on a mismatch, because the checks below index seen by position. No
    // TouchDown shows up since the track has no update step. The move to (108, 200) stays inside
    // the dead zone and reports nothing.
    ASSERT_EQ(names(seen), "TouchStart SwipeStart Swipe Swipe SwipeEnd TouchUp");

    // The first swipe report carries the whole way so far, later ones the
    // step since the previous report, the end the lift's last stretch.
    expectVec(seen[1].deltaPosition, {30, 2});
    // SwipeStart and the first Swipe come from the same move to (130, 202), so both carry (130 -
    // 100, 202 - 200) = (30, 2).
    expectVec(seen[2].deltaPosition, {30, 2});
    // Equal to the earlier deltas by coincidence of the track: this one is (160 - 130, 204 - 202),
    // measured from the previous report.
    expectVec(seen[3].deltaPosition, {30, 2});
    expectVec(seen[3].position, {160, 204});
    const GestureRecord& end = seen[4];
    expectVec(end.startPosition, {100, 200});
    expectVec(end.position, {170, 204});
    expectVec(end.deltaPosition, {10, 0});
    // Action time runs from the landing at 0 to the lift at 0.2.
    EXPECT_NEAR(end.actionTime, 0.2f, 1e-5f);
    EXPECT_EQ(end.fingerCount, 1);
    for (const GestureRecord& r : seen) expectVec(r.startPosition, {100, 200});
}

TEST_F(GestureServiceTest, DragAndHeldReportsCarryTheirOwnSteps) {
    run({down(0, {0, 0}), tick(0.1f), move(0.3f, {5, 0}), tick(0.35f), move(0.4f, {20, 0}), tick(0.45f),
         move(0.5f, {30, 5}), up(0.6f, {30, 5})});
    ASSERT_EQ(names(seen), "TouchStart TouchDown TouchDown DragStart Drag TouchDown Drag DragEnd TouchUp");
    expectVec(seen[2].deltaPosition, {5, 0});   // held: moved since the previous held report
    expectVec(seen[3].deltaPosition, {20, 0});  // drag start: from the landing point
    // Held and drag reports keep separate reference points. The last held report saw x = 5, so
    // this one gives 20 - 5 = 15, even though a drag report has already covered the way to 20.
    expectVec(seen[5].deltaPosition, {15, 0});
    // The last drag report was at (20, 0), so the move to (30, 5) gives (10, 5); the held report
    // in between does not shorten it.
    expectVec(seen[6].deltaPosition, {10, 5});  // drag: since the previous drag report
    // The finger lifts where the last drag report left it, so no way remains.
    expectVec(seen[7].deltaPosition, {0, 0});
    EXPECT_NEAR(seen[6].actionTime, 0.5f, 1e-5f);
}

TEST_F(GestureServiceTest, TwoFingerReportsUseTheMidpoint) {
    run({down(0, {100, 100}, 1), down(1.0f, {200, 100}, 2), move(1.1f, {190, 100}, 2), move(1.15f, {110, 100}, 1),
         up(1.3f, {190, 100}, 2), up(1.35f, {110, 100}, 1)});
    const GestureRecord* start = first(GestureEvent::TouchStart2Fingers);
    ASSERT_NE(start, nullptr);
    // Halfway between the landings at x = 100 and x = 200.
    expectVec(start->startPosition, {150, 100});
    EXPECT_EQ(start->fingerCount, 2);
    // Finger 1 has been down for a full second by now, but two-finger time counts from the second
    // landing.
    EXPECT_FLOAT_EQ(start->actionTime, 0.0f);

    std::vector<float> pinches;
    for (const GestureRecord& r : seen) {
        if (r.event == GestureEvent::PinchIn) {
            pinches.push_back(r.deltaPinch);
            EXPECT_EQ(r.fingerCount, 2);
        }
    }
    ASSERT_EQ(pinches.size(), 2u);
    // Positive means closing in. The gap goes from 100 to 90 as finger 2 moves, then to 80 as
    // finger 1 does, so each report carries its own step of 10 and not the total of 20.
    EXPECT_NEAR(pinches[0], 10.0f, 1e-3f);
    EXPECT_NEAR(pinches[1], 10.0f, 1e-3f);
    const GestureRecord* end = first(GestureEvent::TouchUp2Fingers);
    ASSERT_NE(end, nullptr);
    // The fingers stand at x = 110 and x = 190 here, so the midpoint has not moved.
    expectVec(end->position, {150, 100});
    // The first lift, at 1.3, ends the two-finger touch: 1.3 - 1.0 = 0.3. Counted to the second
    // lift it would be 0.35.
    EXPECT_NEAR(end->actionTime, 0.3f, 1e-4f);
}

TEST_F(GestureServiceTest, TwistAngleCountsDegreesFromTheStart) {
    // Finger 2 circles finger 1 counter-clockwise by 10 degrees, then on
    // past half a turn in small steps, which must not wrap.
    std::vector<Step> track{down(0, {0, 0}, 1), down(0.01f, {100, 0}, 2)};
    float t = 0.02f;
    Vec2 circling{100, 0};
    // Past 180 degrees a plain angle between the fingers jumps to the negative side: 200 would
    // read as -160. Steps of 10 let the angle be followed across that jump.
    for (int degrees = 10; degrees <= 200; degrees += 10) {
        const float r = glm::radians(static_cast<float>(degrees));
        // The radius stays at 100, so the gap between the fingers never changes and the track
        // cannot be taken for a pinch.
        circling = {100 * std::cos(r), 100 * std::sin(r)};
        track.push_back(move(t, circling, 2));
        t += 0.01f;
    }
    track.push_back(up(t, {0, 0}, 1));
    track.push_back(up(t, circling, 2));
    run(track);
    EXPECT_EQ(service.fingersDown(), 0);
    const GestureRecord* twist = first(GestureEvent::Twist);
    ASSERT_NE(twist, nullptr);
    // The first report comes with the first step of 10 degrees; the angle is the total since the
    // start, so the end below gives 200 and not the last step.
    EXPECT_NEAR(twist->twistAngle, 10.0f, 1e-2f);
    const GestureRecord* end = first(GestureEvent::TwistEnd);
    ASSERT_NE(end, nullptr);
    EXPECT_NEAR(end->twistAngle, 200.0f, 1e-2f);

    run({down(0, {0, 0}, 1), down(0.01f, {100, 0}, 2), move(0.1f, {100, -5}, 2), up(0.2f, {100, -5}, 2),
         up(0.3f, {0, 0}, 1)});
    // Must be looked up again: run() cleared seen, so the old pointer no longer refers to a valid
    // record.
    twist = first(GestureEvent::Twist);
    ASSERT_NE(twist, nullptr);
    // Clockwise turns are negative. Moving from (100, 0) to (100, -5) is about -2.9 degrees, which
    // is already enough to start a twist, while the 1.7 degrees of the first move in the table's
    // twist case are not.
    EXPECT_LT(twist->twistAngle, -2.0f);
}

TEST_F(GestureServiceTest, EventsWaitForDelivery) {
    seen.clear();
    feed(service, {down(0, {0, 0}), tick(0.1f), up(0.2f, {0, 0})});
    // Recognition runs during the pointer calls, but handlers wait for deliver().
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(service.pending().size(), 4u);
    service.deliver();
    EXPECT_EQ(names(seen), "TouchStart TouchDown SimpleTap TouchUp");
    EXPECT_TRUE(service.pending().empty());
    seen.clear();
    // Delivery empties the queue, so a second call has nothing to hand out.
    service.deliver();
    EXPECT_TRUE(seen.empty());
}

// Bare subscriptions, without the recorder of the fixture.
class GestureSubscriptionTest : public ::testing::Test {
protected:
    void SetUp() override { service.reset(); }
    void TearDown() override { service.reset(); }
    // A press of 0.05 s without movement, which queues TouchStart, SimpleTap and TouchUp. Callers
    // space their taps a second apart, too far for a double tap.
    void tap(float t) {
        service.pointerDown(0, {0, 0}, t);
        service.pointerUp(0, {0, 0}, t + 0.05f);
    }
    GestureService& service = GestureService::instance();
};

TEST_F(GestureSubscriptionTest, HandlersRunInSubscriptionOrderForTheirKindOnly) {
    std::vector<std::string> calls;
    service.subscribe(GestureEvent::TouchUp, [&](const GestureRecord&) { calls.push_back("up-a"); });
    service.subscribe(GestureEvent::SimpleTap, [&](const GestureRecord&) { calls.push_back("tap"); });
    service.subscribe(GestureEvent::TouchUp, [&](const GestureRecord&) { calls.push_back("up-b"); });
    service.subscribe(GestureEvent::Swipe, [&](const GestureRecord&) { calls.push_back("swipe"); });
    tap(0);
    service.deliver();
    // Events go out in the order they were queued, and subscription order decides within one kind.
    // SimpleTap is queued before TouchUp, so "tap" comes first although "up-a" subscribed earlier.
    // Nothing swiped, so that handler stays silent.
    EXPECT_EQ(calls, (std::vector<std::string>{"tap", "up-a", "up-b"}));
}

TEST_F(GestureSubscriptionTest, UnsubscribingStopsDelivery) {
    int calls = 0;
    const int id = service.subscribe(GestureEvent::SimpleTap, [&](const GestureRecord&) { ++calls; });
    tap(0);
    service.deliver();
    EXPECT_EQ(calls, 1);
    service.unsubscribe(id);
    // Removing an id twice, or one that was never handed out, has to do nothing.
    service.unsubscribe(id);
    service.unsubscribe(9999);
    tap(1);
    service.deliver();
    EXPECT_EQ(calls, 1);
}

TEST_F(GestureSubscriptionTest, ChangesDuringDeliveryAreSafe) {
    std::vector<std::string> calls;
    // Both ids are declared ahead of the handlers, which capture them by reference, because
    // subscribe() returns an id after the lambda has been made. They hold their final values by
    // the time deliver() runs.
    int second = 0;
    int self = 0;
    // The first handler drops itself and the second, and adds a late one.
    self = service.subscribe(GestureEvent::TouchStart, [&](const GestureRecord&) {
        calls.push_back("first");
        // The handler removes itself while it is running. Its captures are still read on the
        // following lines, so the service must keep the callable alive until the call returns.
        service.unsubscribe(self);
        service.unsubscribe(second);
        service.subscribe(GestureEvent::TouchStart, [&](const GestureRecord&) { calls.push_back("late"); });
    });
    second = service.subscribe(GestureEvent::TouchStart, [&](const GestureRecord&) { calls.push_back("second"); });

    tap(0);
    tap(1);  // two TouchStarts in one delivery
    service.deliver();
    // "second" is removed before its turn within the same event, so it doesn't run. "first" misses
    // the second TouchStart, and "late" isn't called for it either: a handler added during a
    // delivery waits for the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));

    calls.clear();
    tap(2);
    service.deliver();
    // The subscription added during the previous delivery is now active, and the two removed ones
    // stay gone.
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST_F(GestureSubscriptionTest, ResetDropsSubscriptionsAndPendingEvents) {
    int calls = 0;
    service.subscribe(GestureEvent::TouchStart, [&](const GestureRecord&) { ++calls; });
    // Leaves a finger down and a TouchStart queued, so the reset has both to clear besides the
    // subscription.
    service.pointerDown(0, {0, 0}, 0);
    service.reset();
    EXPECT_EQ(service.fingersDown(), 0);
    EXPECT_TRUE(service.pending().empty());
    // Finger 0 lands anew after the reset, and its TouchStart finds no handler.
    tap(1);
    service.deliver();
    EXPECT_EQ(calls, 0);
}

TEST(GestureEventName, NamesEveryEvent) {
    EXPECT_STREQ(gestureEventName(GestureEvent::Cancel), "Cancel");
    EXPECT_STREQ(gestureEventName(GestureEvent::SwipeEnd), "SwipeEnd");
    EXPECT_STREQ(gestureEventName(GestureEvent::DoubleTap2Fingers), "DoubleTap2Fingers");
    EXPECT_STREQ(gestureEventName(GestureEvent::PinchEnd), "PinchEnd");
    // One past the last event value gives "?" rather than a null pointer or a read outside the
    // names.
    EXPECT_STREQ(gestureEventName(static_cast<GestureEvent>(kGestureEventCount)), "?");
}

}  // namespace
