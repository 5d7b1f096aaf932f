#include "platform/web/WebRun.h"

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include "engine/app/RunSession.h"
#include "engine/app/SessionSwitch.h"
#include "engine/app/SoundOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/render/Renderer.h"
#include "platform/glfw/GlfwWindow.h"
#include "platform/web/WebInput.h"

#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#endif

namespace engine::app {

CanvasPixels canvasPixels(double cssWidth, double cssHeight, double pixelRatio) {
    const double ratio = std::isfinite(pixelRatio) ? std::clamp(pixelRatio, 1.0, kMaxPixelRatio) : 1.0;
    const auto side = [ratio](double css) {
        if (!std::isfinite(css) || css < 1.0) return 1;
        return static_cast<int>(std::lround(std::min(css * ratio, 16384.0)));
    };
    return {side(cssWidth), side(cssHeight)};
}

}  // namespace engine::app

#ifdef __EMSCRIPTEN__

namespace platform {

using namespace engine;
using namespace engine::app;

namespace {

constexpr const char* kCanvas = "#canvas";

long framesShown = 0;

// Everything the page's frames use. It outlives runInPage, which returns
// into the browser before the first frame, and lives until the frames stop.
// Made in the order declared and released in reverse: the renderer's GL
// objects while the context still exists, the window before the library.
struct WebGame {
    explicit WebGame(const RunSetup& first) : setup(first) {}

    RunSetup setup;  // the page's own, which a fresh run after a replay starts from
    GlfwLibrary library;
    GlfwWindow window;
    std::optional<SoundOutput> sound;
    std::unique_ptr<RunSession> session;
    // Made per session, like the desktop's: it keeps what it found in a scene.
    std::unique_ptr<render::Renderer> renderer;
    render::QualityGovernor quality{render::Quality::Auto};
    input::WebInput input;
    CanvasPixels pixels{0, 0};
};

void showFailure(const std::string& product, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", product.c_str(), message.c_str());
    EM_ASM(
        {
            if (Module['swiperunFailed']) Module['swiperunFailed'](UTF8ToString($0));
        },
        message.c_str());
}

struct PageLayout {
    input::CanvasRect canvas;
    device::SafeArea safe;
};

// Where the canvas lies in the window now, and how far the screen's notch,
// corners and bars reach into it, in CSS pixels. The page's #safe-area
// element is padded by env(safe-area-inset-*), which only style can read.
PageLayout pageLayout() {
    float v[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    EM_ASM(
        {
            const canvas = document.querySelector(UTF8ToString($0));
            if (!canvas) return;
            const r = canvas.getBoundingClientRect();
            // No comma may stand outside brackets here: the macro would split there.
            const insets = new Array(4).fill(0);
            const safe = document.getElementById('safe-area');
            if (safe) {
                const style = getComputedStyle(safe);
                insets[0] = parseFloat(style.paddingTop) || 0;
                insets[1] = parseFloat(style.paddingRight) || 0;
                insets[2] = parseFloat(style.paddingBottom) || 0;
                insets[3] = parseFloat(style.paddingLeft) || 0;
            }
            // What of each inset reaches over the canvas's own edge.
            const w = window.innerWidth;
            const h = window.innerHeight;
            HEAPF32.set(
                [
                    r.left, r.top, r.width, r.height, Math.max(0, insets[0] - r.top),
                    Math.max(0, r.right - (w - insets[1])), Math.max(0, r.bottom - (h - insets[2])),
                    Math.max(0, insets[3] - r.left)
                ],
                $1 >> 2);
        },
        kCanvas, v);
    PageLayout layout;
    layout.canvas = {v[0], v[1], v[2], v[3]};
    layout.safe = {layout.canvas.screenSize(), v[4], v[5], v[6], v[7]};
    return layout;
}

// The canvas's CSS size decides the screen the game sees; its drawing
// buffer follows it at the device's pixel density.
void fitCanvas(WebGame& game) {
    const PageLayout layout = pageLayout();
    device::setSafeArea(layout.safe);
    const input::CanvasRect& rect = layout.canvas;
    const CanvasPixels wanted = canvasPixels(rect.width, rect.height, emscripten_get_device_pixel_ratio());
    if (wanted != game.pixels) {
        emscripten_set_canvas_element_size(kCanvas, wanted.width, wanted.height);
        game.pixels = wanted;
    }
    game.input.setCanvasRect(rect);
}

// Ends the page's frames and releases what they used, the window and GLFW
// last; nothing may touch `game` afterwards.
void stop(WebGame* game, const std::string& why) {
    emscripten_cancel_main_loop();
    // "yes" in the quit window leaves the game the way a page can; before
    // the input goes, which takes the page's history listener with it.
    if (why == "quit")
        EM_ASM({
            if (Module['swiperunBack']) Module['swiperunBack'].leave();
        });
    delete game;
    EM_ASM(
        {
            if (Module['swiperunStopped']) Module['swiperunStopped'](UTF8ToString($0));
        },
        why.c_str());
}

// What the page knows of the device in hand: an Android phone, a touch
// screen, keys (a fine pointer goes with a keyboard: a desktop, a laptop),
// a buzzer; `seen` adds the inputs used in the page so far.
void learnDevice(device::InputKinds seen) {
    const int facts = EM_ASM_INT({
        const android = String(navigator.userAgent).indexOf('Android') >= 0;
        const touch = (navigator.maxTouchPoints || 0) > 0 || 'ontouchstart' in window;
        const fine = window.matchMedia && matchMedia('(any-pointer: fine)').matches;
        // Desktop browsers have the call too, with nothing to buzz.
        const buzz = touch && typeof navigator.vibrate == 'function';
        return (android ? 1 : 0) | (touch ? 2 : 0) | (fine || !touch ? 4 : 0) | (buzz ? 8 : 0);
    });
    device::setAndroid((facts & 1) != 0);
    device::setCanVibrate((facts & 8) != 0);
    // A keyboard that joined a phone in an earlier session is still there.
    device::setInputKinds({(facts & 2) != 0 || seen.touch, (facts & 4) != 0 || seen.keys});
}

// The browser lets sound start only within the player's own tap or key.
// The OpenAL of the page tries once, on the first touchstart, which iOS's
// browser does not count as one (it refuses, and that try is the only
// one); so the sound is resumed here on the lift of a finger, a click or a
// key, and again whenever the browser suspended it meanwhile. Nothing is
// tried before the first tap, so nothing warns.
void startSoundOnTap() {
    EM_ASM({
        const resume = function() {
            if (typeof AL == 'undefined' || !AL.contexts) return;
            for (const id in AL.contexts) {
                const audio = AL.contexts[id] && AL.contexts[id].audioCtx;
                if (audio && audio.state == 'suspended') audio.resume().catch(function(){});
            }
        };
        window.addEventListener('pointerup', resume, true);
        window.addEventListener('touchend', resume, true);
        window.addEventListener('keydown', resume, true);
    });
}

// Starts the session in game.session: the page's save folder, a renderer
// of its own, the devices. The page is told which replay it plays (none:
// the player's run).
void startSession(WebGame& game, device::InputKinds seen) {
    RunSession& session = *game.session;
    if (session.options().trace == "-") session.traceTo(std::cout);
    device::setWatchesReplays(true);
    session.start(kWebSaveDirectory);
    game.renderer = std::make_unique<render::Renderer>(render::GlApi::Es);
    game.renderer->setQuality(game.quality.level());
    learnDevice(seen);
    WebGame* page = &game;
    session.setDevices({[page] { page->input.feed(page->session->scene(), time::realNow(), time::unscaledDelta()); },
                        [page] { page->input.deliver(page->session->scene()); }});
    EM_ASM(
        {
            if (Module['swiperunSession']) Module['swiperunSession'](UTF8ToString($0));
        },
        session.options().replay.c_str());
}

// The next session in the same canvas, as the desktop's window plays it:
// the replay `watch`, or a fresh run after a replay. False when none
// follows.
bool switchSession(WebGame& game, const std::string& watch) {
    std::unique_ptr<RunSession> next = nextSession(game.setup, *game.session, watch);
    if (!next) return false;
    const device::InputKinds seen = device::inputKinds();
    // Its GL objects go while the scene they were made for still stands.
    game.renderer.reset();
    endSession();
    game.input.clear();
    game.session = std::move(next);
    startSession(game, seen);
    return true;
}

void runPageFrame(void* data) {
    WebGame& game = *static_cast<WebGame*>(data);
    try {
        RunSession& session = *game.session;
        if (session.framesDone() || device::quitRequested()) {
            stop(&game, device::quitRequested() ? "quit" : "frames");
            return;
        }
        fitCanvas(game);
        // A replay takes no input of the page's: a tap, a click, a key or
        // the back key leaves it, and nothing else waits for later.
        const bool pressed = game.input.takePress();
        if (session.replaying()) {
            game.input.clear();
            if (pressed && !switchSession(game, {})) stop(&game, "replay");
            if (pressed) return;
        }
        // A replay keeps the frame times it was recorded with.
        session.step(session.scriptedSeconds(session.realFrameSeconds(emscripten_get_now() / 1000.0)));
        if (const int buzz = device::takeVibration(); buzz > 0)
            EM_ASM(
                {
                    if (navigator.vibrate) navigator.vibrate($0);
                },
                buzz);
        if (session.frame() > 0 && game.quality.addFrame(session.lastRealSeconds()))
            game.renderer->setQuality(game.quality.level());

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        game.renderer->drawFrame(session.scene(), game.pixels.width, game.pixels.height);
        if (framesShown == 0)
            EM_ASM({
                if (Module['swiperunFirstFrame']) Module['swiperunFirstFrame']();
            });
        ++framesShown;
        const bool replayEnds = session.replaying() && session.scriptQuits();
        session.advance();
        const std::string watch = device::takeReplayRequest();
        // A replay named in the address ends the page's frames when it ends
        // or is left.
        if ((!watch.empty() || replayEnds) && !switchSession(game, watch)) stop(&game, "replay");
    } catch (const std::exception& e) {
        showFailure(game.setup.product.name, std::string("the game stopped: ") + e.what());
        stop(&game, "failure");
    }
}

}  // namespace

int runInPage(const RunSetup& setup) {
    if (!glfwInit()) {
        showFailure(setup.product.name, "this browser cannot show the game");
        return 2;
    }
    // Owns GLFW from here on: a failure or an exception before the frames
    // start releases all that was made so far.
    auto game = std::make_unique<WebGame>(setup);
    game->session = std::make_unique<RunSession>(setup);
    try {
        game->session->loadReplay();
    } catch (const ScriptError& e) {
        showFailure(setup.product.name, e.what());
        return 2;
    }
    const ProductIdentity& product = setup.product;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    // The renderer smooths its edges itself: a multisampled canvas would pay twice.
    glfwWindowHint(GLFW_SAMPLES, 0);
    double cssWidth = product.screen.width, cssHeight = product.screen.height;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    game->window.handle =
        glfwCreateWindow(std::max(1, static_cast<int>(cssWidth)), std::max(1, static_cast<int>(cssHeight)),
                         product.title.c_str(), nullptr, nullptr);
    if (!game->window.handle) {
        showFailure(product.name, "this browser offers no WebGL 2, which the game draws with");
        return 2;
    }
    glfwMakeContextCurrent(game->window.handle);

    game->sound.emplace();
    startSoundOnTap();
    game->quality = render::QualityGovernor(setup.options.quality);
    startSession(*game, {.touch = false, .keys = false});
    game->input.attach();
    if (setup.options.trace != "-" && !setup.options.trace.empty())
        log::warn("the page writes its trace only to the console (--trace -)");

    // The frames own the game from here; stop() releases it. The call does
    // not return: the browser unwinds this stack without running its
    // destructors, so nothing here may still own anything.
    emscripten_set_main_loop_arg(runPageFrame, game.release(), 0, 1);
    return 0;
}

}  // namespace platform

// Frames drawn so far, for the page's scripts.
extern "C" EMSCRIPTEN_KEEPALIVE long swiperun_frames() { return platform::framesShown; }
#endif
