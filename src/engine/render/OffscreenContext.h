// A GL context without a window or an X server, on Mesa's surfaceless EGL
// platform: headless pictures (screenshots of scripted runs, drawing tests)
// are drawn with it into a frame target.
#pragma once

#include "engine/render/Shaders.h"

#include <memory>
#include <string>

namespace engine::render {

class OffscreenContext {
public:
    // Desktop GL 3.3 core when the driver has it, else OpenGL ES 3.0 (or ES
    // first when asked for, as the browser build will draw); made current.
    // Null, with the reason in `whyNot`, when no EGL display can be had.
    static std::unique_ptr<OffscreenContext> create(std::string& whyNot, GlApi preferred = GlApi::Desktop);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    GlApi api() const { return api_; }
    void makeCurrent() const;
    // Current on the calling thread, or let go of there (for a drawing
    // thread to take); false when EGL refused.
    bool setCurrent(bool current) const;

    // True while any off-screen context holds the EGL display open. The last
    // context to go closes it, and with it the driver's threads: a run that
    // ends, however it ends, leaves none of them running into the exit.
    static bool displayOpen();

private:
    class DisplayHold;

    OffscreenContext();

    // Declared first, so destroyed last: the context goes before the display.
    std::unique_ptr<DisplayHold> display_;
    void* context_ = nullptr;
    GlApi api_ = GlApi::Desktop;
};

}  // namespace engine::render
