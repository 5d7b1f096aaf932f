/*
 * Measures named sections of a frame with one of two clocks: GL queries read back in endFrame, or
 * wall and process CPU time taken between calls to glFinish. Opening a section closes the one
 * before, so sections follow each other and do not nest. Times and draws add up over frames until
 * reset.
 */
#include "engine/render/FrameProfiler.h"

#include <chrono>
#include <cstring>
#include <ctime>

namespace engine::render {

namespace {

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts the time of all the process's threads, so it can exceed the wall time: two threads busy
// for 5 ms give 10 ms.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

}  // namespace

bool FrameProfiler::hasTimerQueries() {
    // Core in desktop GL 3.3; OpenGL ES has them only as an extension, which
    // this build does not use.
#ifdef __EMSCRIPTEN__
    return false;
#else
    // epoxy gives the version as ten times the major number plus the minor, so 33 is GL 3.3.
    return epoxy_is_desktop_gl() && (epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query"));
#endif
}

bool FrameProfiler::hasShaderCounts() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl() && epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
#endif
}

FrameProfiler::FrameProfiler(Clock wanted)
    : clock_(wanted == Clock::GpuQueries && hasTimerQueries() ? Clock::GpuQueries : Clock::FinishAndCpu),
      counts_(clock_ == Clock::GpuQueries && hasShaderCounts()) {}

FrameProfiler::~FrameProfiler() {
    for (const Queries& q : queries_) {
        const GLuint names[] = {q.time, q.shaded, q.passed};
        glDeleteQueries(counts_ ? 3 : 1, names);
    }
}

// Sections are added at the end and not removed, so an index stays good across frames and after
// reset.
std::size_t FrameProfiler::indexOf(std::string_view name) {
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].name == name) return i;
    sections_.push_back({std::string(name)});
    return sections_.size() - 1;
}

void FrameProfiler::beginFrame() {
    used_ = 0;
    current_ = -1;
}

void FrameProfiler::closeSection() {
    if (current_ < 0) return;
    if (clock_ == Clock::GpuQueries) {
#ifndef __EMSCRIPTEN__
        glEndQuery(GL_TIME_ELAPSED);
        if (counts_) {
            glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
            glEndQuery(GL_SAMPLES_PASSED);
        }
#endif
    } else {
        glFinish();
        Section& s = sections_[static_cast<std::size_t>(current_)];
        s.wallMs += wallMs() - startWall_;
        s.cpuMs += processCpuMs() - startCpu_;
    }
    current_ = -1;
}

void FrameProfiler::section(std::string_view name) {
    closeSection();
    current_ = static_cast<long>(indexOf(name));
    if (clock_ == Clock::GpuQueries) {
        // The pool grows to the most sections opened in one frame, and beginFrame starts again at
        // its first entry. A name opened twice in a frame uses two entries with the same owner,
        // and endFrame adds both to it.
        if (used_ == queries_.size()) {
            GLuint names[3] = {};
            glGenQueries(counts_ ? 3 : 1, names);
            queries_.push_back({names[0], names[1], names[2]});
            queryOwner_.push_back(0);
        }
        queryOwner_[used_] = static_cast<std::size_t>(current_);
#ifndef __EMSCRIPTEN__
        const Queries& q = queries_[used_];
        glBeginQuery(GL_TIME_ELAPSED, q.time);
        if (counts_) {
            glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, q.shaded);
            glBeginQuery(GL_SAMPLES_PASSED, q.passed);
        }
#endif
        ++used_;
    } else {
        // What came before this section is finished first, so that it is
        // not counted here.
        glFinish();
        startWall_ = wallMs();
        startCpu_ = processCpuMs();
    }
}

void FrameProfiler::countDraw(int calls) {
    if (current_ >= 0) sections_[static_cast<std::size_t>(current_)].draws += calls;
}

void FrameProfiler::endFrame() {
    closeSection();
    for (std::size_t q = 0; q < used_; ++q) {
        Section& s = sections_[queryOwner_[q]];
#ifndef __EMSCRIPTEN__
        auto result = [](GLuint query) {
            GLuint64 value = 0;
            // Asking for the result waits until the GPU has it. Times come in nanoseconds, so
            // 2,500,000 becomes 2.5 ms.
            glGetQueryObjectui64v(query, GL_QUERY_RESULT, &value);
            return static_cast<double>(value);
        };
        s.gpuMs += result(queries_[q].time) * 1e-6;
        if (counts_) {
            s.shadedPixels += result(queries_[q].shaded);
            s.passedPixels += result(queries_[q].passed);
        }
#endif
        // -1 marks pixel counts as not available. With the other clock used_ stays 0, so this loop
        // does not run.
        if (!counts_) s.shadedPixels = s.passedPixels = -1.0;
    }
    used_ = 0;
    ++frames_;
}

void FrameProfiler::reset() {
    // Only the name is carried over; the other fields go back to their defaults.
    for (Section& s : sections_) s = {s.name};
    frames_ = 0;
}

}  // namespace engine::render
