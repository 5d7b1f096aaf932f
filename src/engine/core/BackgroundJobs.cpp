/*
 * Hands each batch of jobs to a closure that shares ownership of its list and stop flag, so
 * replacing the members leaves a running batch alone.
 */
#include "engine/core/BackgroundJobs.h"

#include <system_error>
#include <utility>

namespace engine {

BackgroundJobs::~BackgroundJobs() { stop(); }

void BackgroundJobs::start() {
    // Each start runs its own list, so that jobs added later wait for the next.
    const std::shared_ptr<Jobs> jobs = std::exchange(jobs_, std::make_shared<Jobs>());
    const std::shared_ptr<std::atomic<bool>> stopping = stopping_;
    const auto run = [jobs, stopping] {
        for (const std::function<void()>& job : *jobs)
            if (!*stopping) job();
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    run();
#else
    // Assigning to a thread that is still joinable would end the program, so a second start waits
    // for the first batch.
    if (thread_.joinable()) thread_.join();
    try {
        thread_ = std::thread(run);
    } catch (const std::system_error&) {
        run();
    }
#endif
}

void BackgroundJobs::stop() {
    *stopping_ = true;
    if (thread_.joinable()) thread_.join();
    jobs_->clear();
    // A fresh flag lets start run jobs again after a stop.
    stopping_ = std::make_shared<std::atomic<bool>>(false);
}

}  // namespace engine
