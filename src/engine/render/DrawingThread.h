// Draws on a thread of its own, which holds the GL context: the game's
// thread hands over a prepared picture (Renderer::prepare) and goes on with
// the next frame while the driver turns the GL calls into pixels. On a
// software rasteriser those calls cost the drawing thread one to two
// milliseconds a picture, which the game's thread no longer pays.
//
// One picture at a time: a job is handed over once the one before it has
// run, and wait() tells the caller when the picture drawn is done with, so
// that the next one can be handed over to the renderer (Renderer::handOver).
// Where no thread can be made, or the context will not move to it, jobs run
// in place on the caller's thread, as they did before.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace engine::render {

class DrawingThread {
public:
    // Makes the context current on the calling thread (true) or lets go of
    // it there (false); false from it means the context could not be made
    // current. Called on the caller's thread to let go, then on the drawing
    // thread to take it; at the end the other way round.
    using MakeCurrent = std::function<bool(bool current)>;

    explicit DrawingThread(MakeCurrent makeCurrent);
    // Waits for the job running, and gives the context back to the thread
    // that made this one. A failure of that last job is dropped: it was the
    // caller's to see by wait().
    ~DrawingThread();
    DrawingThread(const DrawingThread&) = delete;
    DrawingThread& operator=(const DrawingThread&) = delete;

    // Waits for the job before (rethrowing what it threw), then hands
    // `job` over and returns while it runs. In place, runs it at once.
    void post(std::function<void()> job);
    // Returns once the last job handed over has run; rethrows what it threw.
    void wait();
    // False when jobs run in place on the caller's thread.
    bool threaded() const { return thread_.joinable(); }

private:
    void loop();

    MakeCurrent makeCurrent_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool busy_ = false;      // a job handed over and not yet run
    bool stopping_ = false;  // the owner is going: the thread ends
    bool attached_ = false;  // the drawing thread holds the context
    bool started_ = false;   // the drawing thread has tried to take it
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace engine::render
