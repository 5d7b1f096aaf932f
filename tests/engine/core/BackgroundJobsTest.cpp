#include "engine/core/BackgroundJobs.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Jobs run one after another in the order they were added, each result
// reaching whoever waits for it; jobs added after a start wait for the next.
TEST(BackgroundJobsTest, JobsRunInOrderAndHandOverTheirResults) {
    BackgroundJobs jobs;
    std::vector<int> order;  // written by the jobs' thread only, read after the last job
    std::shared_future<int> first = jobs.add([&] {
        order.push_back(1);
        return 10;
    });
    std::shared_future<std::string> second = jobs.add([&] {
        order.push_back(2);
        return std::string("two");
    });
    jobs.start();
    EXPECT_EQ(second.get(), "two");
    EXPECT_EQ(first.get(), 10);
    std::shared_future<int> later = jobs.add([&] {
        order.push_back(3);
        return 30;
    });
    jobs.start();
    EXPECT_EQ(later.get(), 30);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A job dropped before it ran says so to whoever waits, rather than leaving
// them waiting for ever; an exception thrown by a job reaches its waiter.
TEST(BackgroundJobsTest, DroppedOrFailedJobsAreReportedToTheirWaiters) {
    BackgroundJobs jobs;
    std::shared_future<int> dropped = jobs.add([] { return 1; });
    jobs.stop();
    jobs.start();
    EXPECT_THROW(dropped.get(), std::future_error);

    std::shared_future<int> failing = jobs.add([]() -> int { throw std::runtime_error("no sound"); });
    std::shared_future<int> after = jobs.add([] { return 2; });
    jobs.start();
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(after.get(), 2);
}

}  // namespace
