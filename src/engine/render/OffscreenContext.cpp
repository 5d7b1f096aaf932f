#include "engine/render/OffscreenContext.h"

#ifndef __EMSCRIPTEN__
#include <epoxy/egl.h>
#endif

namespace engine::render {

#ifdef __EMSCRIPTEN__

// A browser page draws only into its canvas; it has no context apart from it.
std::unique_ptr<OffscreenContext> OffscreenContext::create(std::string& whyNot, GlApi) {
    whyNot = "the browser build draws only on its page";
    return nullptr;
}

// Never made in the browser: create() has no context to hand out.
OffscreenContext::~OffscreenContext() {
    static_cast<void>(display_);
    static_cast<void>(context_);
}

void OffscreenContext::makeCurrent() const {}

#else

namespace {

// The display is shared by every context of the process and stays open:
// terminating it would pull it from under any other context still in use.
EGLDisplay surfacelessDisplay(std::string& whyNot) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        const std::string list = extensions ? extensions : "";
        if (list.find("EGL_MESA_platform_surfaceless") == std::string::npos) {
            failure = "the EGL library has no surfaceless platform (EGL_MESA_platform_surfaceless)";
            return display;
        }
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            failure = "the EGL library lacks eglGetPlatformDisplayEXT";
            return display;
        }
        EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor)) {
            failure = "no surfaceless EGL display could be opened (is Mesa's EGL installed?)";
            return display;
        }
        display = candidate;
    }
    if (display == EGL_NO_DISPLAY) whyNot = failure;
    return display;
}

EGLContext tryContext(EGLDisplay display, EGLenum api, const EGLint* attributes) {
    if (!eglBindAPI(api)) return EGL_NO_CONTEXT;
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::create(std::string& whyNot, GlApi preferred) {
    EGLDisplay display = surfacelessDisplay(whyNot);
    if (display == EGL_NO_DISPLAY) return nullptr;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const std::string list = extensions ? extensions : "";
    if (list.find("EGL_KHR_surfaceless_context") == std::string::npos ||
        list.find("EGL_KHR_no_config_context") == std::string::npos) {
        whyNot = "the EGL display cannot make a context without a surface";
        return nullptr;
    }

    const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                              EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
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
    result->display_ = display;
    result->context_ = context;
    result->api_ = api;
    return result;
}

OffscreenContext::~OffscreenContext() {
    auto display = static_cast<EGLDisplay>(display_);
    auto context = static_cast<EGLContext>(context_);
    if (eglGetCurrentContext() == context) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
}

void OffscreenContext::makeCurrent() const {
    eglBindAPI(api_ == GlApi::Es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(context_));
}

#endif

}  // namespace engine::render
