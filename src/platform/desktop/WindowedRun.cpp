#include "platform/desktop/WindowedRun.h"

#include "engine/app/SaveNotice.h"
#include "engine/app/SessionSwitch.h"
#include "engine/app/SoundOutput.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/render/Cursor.h"
#include "engine/render/DrawingThread.h"
#include "engine/render/FrameTarget.h"
#include "engine/render/GlDriver.h"
#include "engine/render/Icons.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "platform/desktop/GlfwInput.h"
#include "platform/glfw/GlfwWindow.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using namespace engine;
using namespace engine::app;

namespace {

std::string& glfwFailure() {
    static std::string message;
    return message;
}

void rememberGlfwError(int, const char* description) { glfwFailure() = description ? description : ""; }

int noWindow(const RunSession& session, const std::string& what) {
    const char* name = session.product().name.c_str();
    std::fprintf(stderr,
                 "%s: %s%s%s\n%s: no display to play on; run it without a window with --headless "
                 "(see --help)\n",
                 name, what.c_str(), glfwFailure().empty() ? "" : ": ", glfwFailure().c_str(), name);
    return 2;
}

void setIcon(GLFWwindow* window) {
    const render::RgbaImage images[] = {render::windowIcon(16), render::windowIcon(32), render::windowIcon(48)};
    GLFWimage icons[3];
    for (int i = 0; i < 3; ++i)
        icons[i] = {images[i].width, images[i].height, const_cast<unsigned char*>(images[i].pixels.data())};
    glfwSetWindowIcon(window, 3, icons);
}

// Shows the pointer image that the game last chose, made into a cursor once.
class PointerImage {
public:
    ~PointerImage() {
        if (cursor_) glfwDestroyCursor(cursor_);
    }

    void update(GLFWwindow* window) {
        const std::string& image = cursor::image();
        const Vec2 hotSpot = cursor::hotSpot();
        if (!made_ || image != image_ || hotSpot != hotSpot_) {
            made_ = true;
            image_ = image;
            hotSpot_ = hotSpot;
            if (cursor_) glfwDestroyCursor(cursor_);
            cursor_ = nullptr;
            const render::RgbaImage picture = render::pointerImage(image);
            if (!picture.empty()) {
                GLFWimage glfwImage{picture.width, picture.height, const_cast<unsigned char*>(picture.pixels.data())};
                const auto clampTo = [](float v, int size) {
                    return std::isfinite(v) ? std::clamp(static_cast<int>(std::lround(v)), 0, size - 1) : 0;
                };
                cursor_ =
                    glfwCreateCursor(&glfwImage, clampTo(hotSpot.x, picture.width), clampTo(hotSpot.y, picture.height));
            } else if (!image.empty()) {
                log::warn("no pointer image named \"" + image + "\"; the system pointer shows instead");
            }
            glfwSetCursor(window, cursor_);
        }
        if (cursor::visible() != visible_) {
            visible_ = cursor::visible();
            glfwSetInputMode(window, GLFW_CURSOR, visible_ ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
        }
    }

private:
    GLFWcursor* cursor_ = nullptr;
    bool made_ = false;
    std::string image_;
    Vec2 hotSpot_{0.0f};
    bool visible_ = true;
};

class FullScreen {
public:
    explicit FullScreen(ScreenSize window) : width_(window.width), height_(window.height) {}

    void toggle(GLFWwindow* window) {
        if (glfwGetWindowMonitor(window)) {
            glfwSetWindowMonitor(window, nullptr, x_, y_, width_, height_, 0);
            return;
        }
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!mode) return;
        glfwGetWindowPos(window, &x_, &y_);
        glfwGetWindowSize(window, &width_, &height_);
        glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    }

private:
    int x_ = 0, y_ = 0, width_, height_;
};

// A picture of the window asked for in a frame: its pixels are read on the
// drawing thread, the file written on the game's.
struct PictureRequest {
    std::string path;
    bool byPlayer = false;  // the screenshot key, not the session's script
    std::vector<std::uint8_t> pixels;
};

bool savePicture(const RunSession& session, const PictureRequest& picture, int width, int height) {
    std::string error;
    if (render::writePng(picture.path, picture.pixels, width, height, error)) return true;
    session.fail(error);
    return false;
}

// A fresh name in the current folder, so that two pictures in one second
// both survive.
std::string freshScreenshotName(const std::string& product) {
    const std::string base = render::screenshotFileName(std::time(nullptr), product);
    std::string name = base;
    for (int n = 2; std::filesystem::exists(name) && n < 100; ++n)
        name = base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png";
    return name;
}

// What the window shows across sessions: the pictures, the pointer, full screen.
struct WindowParts {
    GLFWwindow* window = nullptr;
    render::QualityGovernor& quality;
    PointerImage& pointer;
    FullScreen& fullScreen;
};

// How a session in the window ended.
struct SessionEnd {
    int failures = 0;           // pictures that could not be written
    std::string watch;          // a replay the game asked to play next
    bool windowClosed = false;  // or the game quit
};

// Plays one session (a run, or a replay being watched) in the window until
// the window closes, the game quits, a replay is asked for, or the replay
// ends or is left by a click or a key.
SessionEnd playSession(RunSession& session, const WindowParts& parts) {
    const ProductIdentity& product = session.product();
    GLFWwindow* window = parts.window;
    device::setWatchesReplays(true);
    session.start(session.userSaveDirectory());
    Scene& scene = session.scene();
    // Made per session: the renderer, the input and the notice keep what they found in a scene.
    render::Renderer renderer(render::GlApi::Desktop);
    renderer.setQuality(parts.quality.level());
    input::GlfwInput input(window);
    SaveNotice saveNotice;
    // The window's pictures are drawn on a thread of their own, which holds
    // the context, while the game steps and prepares its next frame. Made
    // after the renderer and so gone before it: the context is back on this
    // thread for the renderer to let go of its GL objects.
    render::DrawingThread drawing([window](bool current) {
        glfwMakeContextCurrent(current ? window : nullptr);
        return current ? glfwGetCurrentContext() == window : glfwGetCurrentContext() == nullptr;
    });
    std::vector<PictureRequest> pictures;

    SessionEnd end;
    session.setDevices(
        {[&] { input.feed(scene, time::realNow(), time::unscaledDelta()); }, [&] { input.deliver(scene); }});
    for (;; session.advance()) {
        if (glfwWindowShouldClose(window) || device::quitRequested()) {
            end.windowClosed = true;
            break;
        }
        if (session.framesDone()) break;
        glfwPollEvents();
        // A replay keeps the frame times it was recorded with; a click or a key leaves it.
        if (input.takePress() && session.replaying()) break;
        session.step(session.scriptedSeconds(session.realFrameSeconds(glfwGetTime())));
        if (session.frame() > 0 && parts.quality.addFrame(session.lastRealSeconds()))
            renderer.setQuality(parts.quality.level());
        saveNotice.update(scene, SettingsStore::instance(), time::realNow());

        if (input.takeFullscreenToggle()) parts.fullScreen.toggle(window);
        parts.pointer.update(window);
        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        const bool shown = width > 0 && height > 0;  // a minimised window has no pixels
        pictures.clear();
        if (shown) {
            // While the last picture is still being drawn.
            renderer.prepare(scene, width, height);
            session.takeScreenshots([&](const ScreenshotRequest& request) {
                pictures.push_back({request.path, false, {}});
                return true;
            });
            if (input.takeScreenshotRequest()) pictures.push_back({freshScreenshotName(product.name), true, {}});
        }
        drawing.wait();
        if (shown) renderer.handOver();
        // The pictures are read only in a frame that waits for them below.
        std::vector<PictureRequest>* taken = pictures.empty() ? nullptr : &pictures;
        drawing.post([&renderer, taken, window, width, height, shown] {
            if (shown) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                renderer.draw(width, height);
                if (taken)
                    for (PictureRequest& picture : *taken) picture.pixels = render::readFramebuffer(width, height);
            }
            glfwSwapBuffers(window);
        });
        if (taken) {
            drawing.wait();
            for (const PictureRequest& picture : pictures) {
                if (!savePicture(session, picture, width, height)) {
                    if (!picture.byPlayer) ++end.failures;
                } else if (picture.byPlayer) {
                    log::info("screenshot saved: " + picture.path);
                    std::printf("%s: screenshot saved to %s\n", product.name.c_str(), picture.path.c_str());
                }
            }
        }
        end.watch = device::takeReplayRequest();
        if (!end.watch.empty()) break;
        if (session.replaying() && session.scriptQuits()) break;
    }
    drawing.wait();
    endSession();
    return end;
}

}  // namespace

int runWindowed(const RunSetup& setup) {
    const ProductIdentity& product = setup.product;
    // Before the session starts any thread.
    render::sizeSoftwareRasteriser(static_cast<long>(product.screen.width) * product.screen.height);
    auto session = std::make_unique<RunSession>(setup);
    const Options& options = setup.options;
    // A window plays to a person: its input is the person's and its frames are not traced.
    if (!options.trace.empty() || !options.script.empty())
        std::fprintf(stderr, "%s: --trace and --script apply to headless runs; ignored in a window\n",
                     product.name.c_str());
    session->loadReplay();
    glfwFailure().clear();
    glfwSetErrorCallback(rememberGlfwError);
    if (!glfwInit()) return noWindow(*session, "the window system cannot be reached");
    GlfwLibrary library;

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // The renderer smooths its edges itself, for much less than multisampling.
    glfwWindowHint(GLFW_SAMPLES, 0);
    // The class the menu entry names (StartupWMClass), so the dock puts the
    // window under the game's icon.
    glfwWindowHintString(GLFW_X11_CLASS_NAME, product.name.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, product.name.c_str());
    const ScreenSize size = product.screen;
    GlfwWindow window;
    window.handle = glfwCreateWindow(size.width, size.height, product.title.c_str(), nullptr, nullptr);
    if (!window.handle) return noWindow(*session, "no window with OpenGL 3.3 can be opened");
    glfwMakeContextCurrent(window.handle);
    render::keepGlDriversLoaded();
    glfwSwapInterval(1);
    setIcon(window.handle);

    SoundOutput sound;
    render::QualityGovernor quality(options.quality);
    PointerImage pointer;
    FullScreen fullScreen(size);
    const WindowParts parts{window.handle, quality, pointer, fullScreen};

    int failures = 0;
    for (;;) {
        const SessionEnd end = playSession(*session, parts);
        failures += end.failures;
        if (end.windowClosed) break;
        std::unique_ptr<RunSession> next = nextSession(setup, *session, end.watch);
        if (!next) break;
        session = std::move(next);
    }
    return failures == 0 ? 0 : 2;
}

}  // namespace platform
