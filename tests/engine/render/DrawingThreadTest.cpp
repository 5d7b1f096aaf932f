/*
 * Checks that posted jobs run in order on a separate thread, that a job's exception comes back to
 * the thread that posted it, and that jobs run in place when the context cannot move. A recording
 * callback stands in for the real context and logs which thread took or released it. The log is
 * compared only after the DrawingThread has been destroyed, because its destructor adds the final
 * hand-over.
 */
#include "engine/render/DrawingThread.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using engine::render::DrawingThread;

namespace {

// Who took the context and who let go of it, in order; the drawing thread
// may be refused it.
struct ContextRecord {
    struct Call {
        std::thread::id thread;
        bool current;
        bool operator==(const Call&) const = default;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    std::thread::id owner = std::this_thread::get_id();
    bool refuseOtherThreads = false;

    // The callback keeps a pointer to this record, so the record must outlive the DrawingThread
    // that holds it.
    DrawingThread::MakeCurrent makeCurrent() {
        return [this](bool current) {
            std::lock_guard lock(mutex);
            calls.push_back({std::this_thread::get_id(), current});
            // Only taking the context on a foreign thread fails; releasing it, or taking it back
            // on the owner, succeeds. The call is logged first, so a refused attempt still shows
            // up in the record.
            return !(refuseOtherThreads && current && std::this_thread::get_id() != owner);
        };
    }
};

TEST(DrawingThreadTest, JobsRunInOrderOnAThreadOfTheirOwnThatHoldsTheContext) {
    ContextRecord context;
    std::vector<int> order;
    std::thread::id drewOn;
    {
        DrawingThread drawing(context.makeCurrent());
        // Stops here if jobs run in place: gate.wait() would then block inside post, and
        // set_value() would never be reached.
        ASSERT_TRUE(drawing.threaded());
        // The first job cannot finish before post has returned: post must
        // not wait for the job it hands over (the test hangs if it does).
        std::promise<void> handedOver;
        std::future<void> gate = handedOver.get_future();
        drawing.post([&] {
            gate.wait();
            order.push_back(0);
            drewOn = std::this_thread::get_id();
        });
        handedOver.set_value();
        for (int i = 1; i < 4; ++i) drawing.post([&order, i] { order.push_back(i); });
        // Once wait returns, the jobs are done, so order and drewOn can be read without a lock.
        drawing.wait();
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_NE(drewOn, context.owner);
    }
    const std::vector<ContextRecord::Call> expected{
        {context.owner, false}, {drewOn, true}, {drewOn, false}, {context.owner, true}};
    EXPECT_EQ(context.calls, expected) << "let go here, taken there, let go there, given back here";
}

TEST(DrawingThreadTest, AFailedJobIsReportedToTheCallerAndDrawingGoesOn) {
    ContextRecord context;
    DrawingThread drawing(context.makeCurrent());
    drawing.post([] { throw std::runtime_error("shader refused"); });
    EXPECT_THROW(drawing.wait(), std::runtime_error);
    EXPECT_NO_THROW(drawing.wait()) << "reported once";

    int drawn = 0;
    drawing.post([] { throw std::runtime_error("again"); });
    // This can only pass every time if post learns how the earlier job ended before it hands over
    // the new one.
    EXPECT_THROW(drawing.post([&drawn] { ++drawn; }), std::runtime_error) << "the next hand-over reports it";
    drawing.post([&drawn] { ++drawn; });
    drawing.wait();
    EXPECT_EQ(drawn, 1) << "the job refused with the failure was not handed over; the next one was";
    drawing.post([] { throw std::runtime_error("left for the destructor, which drops it"); });
}

TEST(DrawingThreadTest, AContextThatWillNotMoveKeepsTheDrawingOnTheCallersThread) {
    ContextRecord context;
    context.refuseOtherThreads = true;
    std::thread::id drewOn;
    {
        DrawingThread drawing(context.makeCurrent());
        EXPECT_FALSE(drawing.threaded());
        drawing.post([&] { drewOn = std::this_thread::get_id(); });
        EXPECT_EQ(drewOn, context.owner) << "run in place, at once";
        EXPECT_THROW(drawing.post([] { throw std::runtime_error("in place"); }), std::runtime_error);
    }
    // Release by the owner, refused attempt on the other thread, owner takes it back: destruction
    // adds no fourth call.
    ASSERT_EQ(context.calls.size(), 3u);
    EXPECT_EQ(context.calls.front(), (ContextRecord::Call{context.owner, false}));
    EXPECT_NE(context.calls[1].thread, context.owner);
    EXPECT_EQ(context.calls.back(), (ContextRecord::Call{context.owner, true})) << "the caller holds it again";
}

}  // namespace
