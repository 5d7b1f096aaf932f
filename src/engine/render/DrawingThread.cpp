/*
 * Passes jobs through a single slot between two threads, guarded by one mutex and one condition
 * variable. The constructor lets go of the context and waits until loop has tried to take it. post
 * waits out the job before, fills job_ and sets busy_; loop clears busy_ when the job has ended,
 * and wait carries its exception back to the caller.
 */
#include "engine/render/DrawingThread.h"

#include "engine/core/Log.h"

#include <system_error>
#include <utility>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif

namespace engine::render {

DrawingThread::DrawingThread(MakeCurrent makeCurrent) : makeCurrent_(std::move(makeCurrent)) {
    // A browser build without threads could make one and never run it.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    if (!makeCurrent_(false)) return;  // still the caller's: drawn in place
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error& e) {
        log::warn(std::string("no drawing thread (") + e.what() + "); pictures are drawn on the game's thread");
        makeCurrent_(true);
        return;
    }
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    pthread_setname_np(thread_.native_handle(), "drawing");
#endif
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
    // On success the thread stays joinable, which is what post and wait test; on failure the join
    // below makes them take the in-place path.
    if (attached_) return;
    lock.unlock();
    thread_.join();
    log::warn("the GL context would not move to a drawing thread; pictures are drawn on the game's thread");
    makeCurrent_(true);
#endif
}

DrawingThread::~DrawingThread() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    makeCurrent_(true);
}

void DrawingThread::loop() {
    const bool attached = makeCurrent_(true);
    {
        std::lock_guard lock(mutex_);
        started_ = true;
        attached_ = attached;
    }
    changed_.notify_all();
    if (!attached) return;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return busy_ || stopping_; });
            // busy_ counts before stopping_, so a job posted just before the destructor is still
            // run.
            if (!busy_) break;  // stopping, with nothing left to draw
            job = std::move(job_);
        }
        // An exception leaving the thread's function would end the program, so it is kept for wait
        // to rethrow.
        std::exception_ptr failure;
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            if (failure) failure_ = failure;
        }
        changed_.notify_all();
    }
    makeCurrent_(false);
}

void DrawingThread::wait() {
    if (!thread_.joinable()) return;
    std::exception_ptr failure;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

void DrawingThread::post(std::function<void()> job) {
    if (!thread_.joinable()) {
        job();
        return;
    }
    // There is one slot, so it must be empty first. If this rethrows, the new job is not handed
    // over.
    wait();
    {
        std::lock_guard lock(mutex_);
        job_ = std::move(job);
        busy_ = true;
    }
    changed_.notify_all();
}

}  // namespace engine::render
