#include "engine/render/FrameProfiler.h"

#include <chrono>
#include <cstring>
#include <ctime>

namespace engine::render {

namespace {

double wallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
    return epoxy_is_desktop_gl() && (epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query"));
#endif
}

FrameProfiler::FrameProfiler(Clock wanted)
    : clock_(wanted == Clock::GpuQueries && hasTimerQueries() ? Clock::GpuQueries : Clock::FinishAndCpu) {}

FrameProfiler::~FrameProfiler() {
    if (!queries_.empty()) glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
}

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
        if (used_ == queries_.size()) {
            queries_.push_back(0);
            glGenQueries(1, &queries_.back());
            queryOwner_.push_back(0);
        }
        queryOwner_[used_] = static_cast<std::size_t>(current_);
#ifndef __EMSCRIPTEN__
        glBeginQuery(GL_TIME_ELAPSED, queries_[used_]);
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
        GLuint64 nanoseconds = 0;
#ifndef __EMSCRIPTEN__
        glGetQueryObjectui64v(queries_[q], GL_QUERY_RESULT, &nanoseconds);
#endif
        sections_[queryOwner_[q]].gpuMs += static_cast<double>(nanoseconds) * 1e-6;
    }
    used_ = 0;
    ++frames_;
}

void FrameProfiler::reset() {
    for (Section& s : sections_) s = {s.name};
    frames_ = 0;
}

}  // namespace engine::render
