/*
 * Checks that a pressed direction key turns into a complete swipe in the gesture service within
 * one frame. The fixture subscribes a recorder to the service's events; each simulated frame then
 * feeds the waiting presses, updates the service and delivers what it found. Tests press keys, run
 * frames and filter the record by kind. The service is one shared instance, so it is reset before
 * and after each test.
 */
#include "engine/input/KeyboardSwipes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::input;

namespace {

// Feeds key swipes frame by frame into the real gesture service and keeps
// every event it reports.
class KeyboardSwipesTest : public ::testing::Test {
protected:
    static constexpr Vec2 kScreen{540.0f, 960.0f};

    // The callbacks hold a pointer to this fixture while the service outlives it, so they must not
    // be called once the test is over.
    void SetUp() override {
        GestureService::instance().reset();
        // Casting a plain index relies on the event values running from 0 without gaps up to
        // kGestureEventCount.
        for (int e = 0; e < kGestureEventCount; ++e)
            GestureService::instance().subscribe(static_cast<GestureEvent>(e),
                                                 [this](const GestureRecord& r) { events.push_back(r); });
    }
    void TearDown() override { GestureService::instance().reset(); }

    void frames(int count) {
        GestureService& gestures = GestureService::instance();
        // The frame number carries on between calls, so time never jumps back: frames(1) runs at 0
        // s and a following frames(3) at 1/60, 2/60 and 3/60 s.
        for (int i = 0; i < count; ++i, ++frame) {
            const float time = static_cast<float>(frame) / 60.0f;
            swipes.feed(gestures, kScreen, time);
            gestures.update(time);
            gestures.deliver();
        }
    }

    // Returns copies in order of delivery, which stay valid after events is cleared.
    std::vector<GestureRecord> of(GestureEvent kind) const {
        std::vector<GestureRecord> found;
        for (const GestureRecord& r : events)
            if (r.event == kind) found.push_back(r);
        return found;
    }

    KeyboardSwipes swipes;
    std::vector<GestureRecord> events;
    int frame = 0;
};

TEST_F(KeyboardSwipesTest, EachDirectionKeyIsAWholeSwipeInTheFrameOfItsPress) {
    struct Case {
        SwipeDirection key;
        Vec2 end;  // from the start, screen pixels, y up
    };
    const Case cases[] = {
        {SwipeDirection::Left, {-80.0f, 0.0f}},
        {SwipeDirection::Right, {80.0f, 0.0f}},
        {SwipeDirection::Up, {0.0f, 80.0f}},
        {SwipeDirection::Down, {0.0f, -80.0f}},
    };
    for (const Case& c : cases) {
        events.clear();
        swipes.press(c.key);
        frames(1);
        EXPECT_TRUE(swipes.idle());

        ASSERT_EQ(of(GestureEvent::SwipeStart).size(), 1u);
        ASSERT_EQ(of(GestureEvent::SwipeEnd).size(), 1u) << "lifted in the frame it was pressed";
        const GestureRecord end = of(GestureEvent::SwipeEnd).front();
        // The swipe starts at the middle, (270, 480), so Left ends at (190, 480). These are whole
        // numbers that floats hold exactly, hence the exact comparisons.
        EXPECT_EQ(end.startPosition, kScreen * 0.5f);
        EXPECT_EQ(end.position - end.startPosition, c.end);
        // Reported while moving, each further along, as a finger's flick is.
        const std::vector<GestureRecord> moving = of(GestureEvent::Swipe);
        ASSERT_EQ(moving.size(), static_cast<std::size_t>(KeyboardSwipes::kMoveSteps));
        for (std::size_t i = 1; i < moving.size(); ++i)
            EXPECT_GT(glm::length(moving[i].position - moving[i].startPosition),
                      glm::length(moving[i - 1].position - moving[i - 1].startPosition));
        EXPECT_TRUE(of(GestureEvent::SimpleTap).empty());
        EXPECT_TRUE(of(GestureEvent::DragStart).empty());
        EXPECT_EQ(of(GestureEvent::TouchUp).size(), 1u);
        EXPECT_EQ(GestureService::instance().fingersDown(), 0);

        events.clear();
        // Later frames give a finger still down, or a press still waiting, the chance to show
        // itself before the next case reuses the service.
        frames(3);
        EXPECT_TRUE(events.empty()) << "nothing is left over for later frames";
    }
}

TEST_F(KeyboardSwipesTest, PressesOfOneFrameFollowEachOtherAndAFloodIsCut) {
    swipes.press(SwipeDirection::Left);
    swipes.press(SwipeDirection::Up);
    frames(1);
    const std::vector<GestureRecord> ends = of(GestureEvent::SwipeEnd);
    ASSERT_EQ(ends.size(), 2u) << "one after the other, never two fingers at once";
    EXPECT_LT(ends[0].position.x, ends[0].startPosition.x);
    EXPECT_GT(ends[1].position.y, ends[1].startPosition.y);
    EXPECT_TRUE(of(GestureEvent::TouchStart2Fingers).empty());
    EXPECT_TRUE(of(GestureEvent::DoubleTap).empty());

    events.clear();
    for (int i = 0; i < 20; ++i) swipes.press(SwipeDirection::Right);
    // Thirty frames are more than one for each of the 20 presses, so a lower count means presses
    // were dropped, not that they are still waiting.
    frames(30);
    EXPECT_EQ(of(GestureEvent::SwipeEnd).size(), KeyboardSwipes::kMaxWaiting);
}

TEST_F(KeyboardSwipesTest, NothingHappensWithoutAPress) {
    frames(10);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(swipes.idle());
}

}  // namespace
