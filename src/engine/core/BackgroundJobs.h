// Work that the first pictures need not wait for (synthesising the sounds,
// drawing the pattern texture's layers), done in the order it was added
// on one thread of its own. Each job's result is a future: whoever needs
// it first waits for that job alone, and jobs that no longer matter are
// dropped when their owner goes.
//
// A browser build without threads runs every job in start(), where the
// work stood before it had a thread.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace engine {

class BackgroundJobs {
public:
    BackgroundJobs() = default;
    // Jobs not begun are dropped (their futures report a broken promise);
    // the one running is finished first.
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // Before start().
    template <typename Job>
    auto add(Job job) -> std::shared_future<decltype(job())> {
        auto task = std::make_shared<std::packaged_task<decltype(job())()>>(std::move(job));
        jobs_->push_back([task] { (*task)(); });
        return task->get_future().share();
    }
    // Runs the jobs added so far; a thread that cannot be had runs them here.
    void start();
    // Drops the jobs not begun and waits for the one running.
    void stop();

private:
    using Jobs = std::vector<std::function<void()>>;
    std::shared_ptr<Jobs> jobs_ = std::make_shared<Jobs>();
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::thread thread_;
};

}  // namespace engine
