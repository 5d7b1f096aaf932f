#include "engine/render/OffscreenContext.h"

#ifndef __EMSCRIPTEN__
#include "engine/render/GlDriver.h"

#include <epoxy/egl.h>

#include <mutex>
#endif

namespace engine::render {

#ifdef __EMSCRIPTEN__

// A browser page draws only into its canvas; it has no context apart from it.
std::unique_ptr<OffscreenContext> OffscreenContext::create(std::string& whyNot, GlApi) {
    whyNot = "the browser build draws only on its page";
    return nullptr;
}

class OffscreenContext::DisplayHold {};

// Never made in the browser: create() has no context to hand out.
OffscreenContext::OffscreenContext() = default;
OffscreenContext::~OffscreenContext() { static_cast<void>(context_); }

bool OffscreenContext::displayOpen() { return false; }

void OffscreenContext::makeCurrent() const {}

bool OffscreenContext::setCurrent(bool current) const {
    static_cast<void>(current);
    return false;
}

#else

namespace {

EGLDisplay openSurfaceless(std::string& whyNot) {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const std::string list = extensions ? extensions : "";
    if (list.find("EGL_MESA_platform_surfaceless") == std::string::npos) {
        whyNot = "the EGL library has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        whyNot = "the EGL library lacks eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor)) {
        whyNot = "no surfaceless EGL display could be opened (is Mesa's EGL installed?)";
        return EGL_NO_DISPLAY;
    }
    keepGlDriversLoaded();
    return candidate;
}

// EGL hands out one surfaceless display for the whole process, and
// eglTerminate ends it for every context at once: the contexts count their
// holds on it, and the last to let go terminates it.
struct SharedDisplay {
    std::mutex mutex;
    int holds = 0;
    EGLDisplay handle = EGL_NO_DISPLAY;
};

SharedDisplay& sharedDisplay() {
    static SharedDisplay display;
    return display;
}

}  // namespace

// One context's hold on the shared display. Terminating the display also
// stops the software driver's threads, which would otherwise still be
// running while the process exits.
class OffscreenContext::DisplayHold {
public:
    // Opens the display for the first hold; null with the reason in `whyNot`.
    static std::unique_ptr<DisplayHold> take(std::string& whyNot) {
        SharedDisplay& shared = sharedDisplay();
        const std::lock_guard<std::mutex> lock(shared.mutex);
        if (shared.holds == 0) {
            shared.handle = openSurfaceless(whyNot);
            if (shared.handle == EGL_NO_DISPLAY) return nullptr;
        }
        ++shared.holds;
        return std::unique_ptr<DisplayHold>(new DisplayHold(shared.handle));
    }

    ~DisplayHold() {
        SharedDisplay& shared = sharedDisplay();
        const std::lock_guard<std::mutex> lock(shared.mutex);
        if (--shared.holds > 0) return;
        eglMakeCurrent(handle_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(handle_);
        // The thread's own EGL state (bound API, last error) goes with it.
        eglReleaseThread();
        shared.handle = EGL_NO_DISPLAY;
    }

    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

    EGLDisplay handle() const { return handle_; }

private:
    explicit DisplayHold(EGLDisplay handle) : handle_(handle) {}

    EGLDisplay handle_;
};

bool OffscreenContext::displayOpen() {
    SharedDisplay& shared = sharedDisplay();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.holds > 0;
}

namespace {

EGLContext tryContext(EGLDisplay display, EGLenum api, const EGLint* attributes) {
    if (!eglBindAPI(api)) return EGL_NO_CONTEXT;
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::create(std::string& whyNot, GlApi preferred) {
    std::unique_ptr<DisplayHold> hold = DisplayHold::take(whyNot);
    if (!hold) return nullptr;
    EGLDisplay display = hold->handle();
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const std::string list = extensions ? extensions : "";
    if (list.find("EGL_KHR_surfaceless_context") == std::string::npos ||
        list.find("EGL_KHR_no_config_context") == std::string::npos) {
        whyNot = "the EGL display cannot make a context without a surface";
        return nullptr;
    }

    const EGLint desktop[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint es[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    GlApi api = preferred;
    const auto attempt = [&](GlApi which) {
        return which == GlApi::Es ? tryContext(display, EGL_OPENGL_ES_API, es)
                                  : tryContext(display, EGL_OPENGL_API, desktop);
    };
    EGLContext context = attempt(api);
    if (context == EGL_NO_CONTEXT) {
        api = api == GlApi::Es ? GlApi::Desktop : GlApi::Es;
        context = attempt(api);
    }
    if (context == EGL_NO_CONTEXT) {
        whyNot = "the EGL display offers neither OpenGL 3.3 core nor OpenGL ES 3.0";
        return nullptr;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        whyNot = "the off-screen GL context cannot be made current";
        return nullptr;
    }
    std::unique_ptr<OffscreenContext> result(new OffscreenContext());
    result->display_ = std::move(hold);
    result->context_ = context;
    result->api_ = api;
    return result;
}

OffscreenContext::OffscreenContext() = default;

// The display goes after the context, with the last context that used it.
OffscreenContext::~OffscreenContext() {
    EGLDisplay display = display_->handle();
    auto context = static_cast<EGLContext>(context_);
    if (eglGetCurrentContext() == context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
}

void OffscreenContext::makeCurrent() const { setCurrent(true); }

bool OffscreenContext::setCurrent(bool current) const {
    // The API bound is the calling thread's own.
    eglBindAPI(api_ == GlApi::Es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    return eglMakeCurrent(display_->handle(), EGL_NO_SURFACE, EGL_NO_SURFACE,
                          current ? static_cast<EGLContext>(context_) : EGL_NO_CONTEXT) == EGL_TRUE;
}

#endif

}  // namespace engine::render
