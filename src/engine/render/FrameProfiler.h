// The renderer's timing mode: where a frame's drawing goes, section by
// section (sky, each kind of scene object, shadows, edge smoothing, the
// interface, full-screen layers). Off unless a profiler is handed to the
// renderer; benchmarks and developers use it, players never pay for it.
//
// Two clocks: GL timer queries, where the driver has them, give the time the
// GPU spends on each section without stalling it; without them, or when
// asked, each section boundary waits for the GL (glFinish) and reads the wall
// clock and the CPU time of every thread of the process, which on a software
// rasteriser is where the drawing really happens.
//
// With timer queries, each section also counts its pixels where the driver
// has the queries for them: the fragments it shaded and the samples that
// passed the depth test. Where the first is much larger, the section pays
// for pixels that something already drawn hides.
#pragma once

#include "engine/render/GlHeaders.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

class FrameProfiler {
public:
    enum class Clock { GpuQueries, FinishAndCpu };

    struct Section {
        std::string name;
        double gpuMs = 0.0;   // summed over frames; GpuQueries only
        double wallMs = 0.0;  // FinishAndCpu only
        double cpuMs = 0.0;   // every thread's; FinishAndCpu only
        long draws = 0;       // draw calls, summed over frames
        // Summed over frames; GpuQueries only, -1 where the driver cannot count them.
        double shadedPixels = 0.0;
        double passedPixels = 0.0;
    };

    // Needs a current context. Asking for GpuQueries on a context without
    // timer queries falls back to FinishAndCpu; clock() tells which is used.
    explicit FrameProfiler(Clock wanted);
    ~FrameProfiler();
    FrameProfiler(const FrameProfiler&) = delete;
    FrameProfiler& operator=(const FrameProfiler&) = delete;

    Clock clock() const { return clock_; }
    static bool hasTimerQueries();
    static bool hasShaderCounts();

    void beginFrame();
    // Ends the section running (if any) and starts `name`; a name seen
    // before adds to its earlier figures.
    void section(std::string_view name);
    void countDraw(int calls = 1);
    // Ends the last section; with timer queries, waits for their results.
    void endFrame();

    int frames() const { return frames_; }
    const std::vector<Section>& sections() const { return sections_; }
    void reset();

private:
    std::size_t indexOf(std::string_view name);
    void closeSection();

    Clock clock_;
    std::vector<Section> sections_;
    // Per section of the frame: its time, and with counts its fragments
    // shaded and samples passed.
    struct Queries {
        GLuint time = 0, shaded = 0, passed = 0;
    };
    bool counts_ = false;
    std::vector<Queries> queries_;
    std::vector<std::size_t> queryOwner_;  // the section each query belongs to
    std::size_t used_ = 0;                 // queries used this frame
    long current_ = -1;
    double startWall_ = 0.0, startCpu_ = 0.0;
    int frames_ = 0;
};

}  // namespace engine::render
