#include "engine/app/WebRun.h"

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include "engine/app/Frame.h"
#include "engine/app/GlfwWindow.h"
#include "engine/app/SoundOutput.h"
#include "engine/app/TraceWriter.h"
#include "engine/app/WindowedRun.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/WebInput.h"
#include "engine/render/Renderer.h"

#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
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

bool SaveMirror::changed(const SettingsStore& store) {
    if (store.dirty() || store.values() == copied_) return false;
    copied_ = store.values();
    return true;
}

#ifdef __EMSCRIPTEN__

namespace {

constexpr const char* kCanvas = "#canvas";

long framesShown = 0;

// Everything the page's frames use. It outlives runWindowed, which returns
// into the browser before the first frame, and lives until the frames stop.
// Made in the order declared and released in reverse: the renderer's GL
// objects while the context still exists, the window before the library.
struct WebGame {
    GlfwLibrary library;
    GlfwWindow window;
    std::optional<SoundOutput> sound;
    Options options;
    ProgramHooks programHooks;
    Scene scene;
    std::unique_ptr<render::Renderer> renderer;
    render::QualityGovernor quality{render::Quality::Auto};
    input::WebInput input;
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<SaveMirror> saves;
    FrameHooks hooks;
    CanvasPixels pixels{0, 0};
    long frame = 0;
    double last = 0.0;
};

void showFailure(const std::string& message) {
    std::fprintf(stderr, "swiperun: %s\n", message.c_str());
    EM_ASM({ if (Module['swiperunFailed']) Module['swiperunFailed'](UTF8ToString($0)); }, message.c_str());
}

// Where the canvas lies in the window now, in CSS pixels.
input::CanvasRect canvasRect() {
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    EM_ASM(
        {
            const canvas = document.querySelector(UTF8ToString($0));
            if (!canvas) return;
            const r = canvas.getBoundingClientRect();
            HEAPF32.set([ r.left, r.top, r.width, r.height ], $1 >> 2);
        },
        kCanvas, rect);
    return {rect[0], rect[1], rect[2], rect[3]};
}

// The canvas's CSS size decides the screen the game sees; its drawing
// buffer follows it at the device's pixel density.
void fitCanvas(WebGame& game) {
    const input::CanvasRect rect = canvasRect();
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
    delete game;
    EM_ASM({ if (Module['swiperunStopped']) Module['swiperunStopped'](UTF8ToString($0)); }, why.c_str());
}

void runPageFrame(void* data) {
    WebGame& game = *static_cast<WebGame*>(data);
    try {
        if ((game.options.frames && game.frame >= *game.options.frames) || device::quitRequested()) {
            stop(&game, device::quitRequested() ? "quit" : "frames");
            return;
        }
        fitCanvas(game);
        const double now = emscripten_get_now() / 1000.0;
        const float seconds = game.frame == 0 ? 1.0f / 60.0f : frameSeconds(now - game.last);
        if (game.frame > 0 && game.quality.addFrame(now - game.last)) game.renderer->setQuality(game.quality.level());
        game.last = now;
        runFrame(game.scene, seconds, game.hooks);
        if (game.trace) game.trace->writeFrame(game.frame, game.scene);
        // Only a commit that wrote is copied to the browser's storage.
        if (game.saves->changed(SettingsStore::instance()))
            EM_ASM({ if (Module['swiperunPersist']) Module['swiperunPersist'](); });

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        game.renderer->drawFrame(game.scene, game.pixels.width, game.pixels.height);
        if (game.frame == 0) EM_ASM({ if (Module['swiperunFirstFrame']) Module['swiperunFirstFrame'](); });
        ++game.frame;
        framesShown = game.frame;
    } catch (const std::exception& e) {
        showFailure(std::string("the game stopped: ") + e.what());
        stop(&game, "failure");
    }
}

}  // namespace

float frameSeconds(double elapsed) {
    if (!std::isfinite(elapsed) || elapsed < 0.0) return 0.0f;
    return static_cast<float>(std::min(elapsed, static_cast<double>(kMaxFrameSeconds)));
}

int runWindowed(const Options& options, const std::string& defaultScene, const ProgramHooks& programHooks) {
    if (!glfwInit()) {
        showFailure("this browser cannot show the game");
        return 2;
    }
    // Owns GLFW from here on: a failure or an exception before the frames
    // start releases all that was made so far.
    auto game = std::make_unique<WebGame>();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_SAMPLES, 4);
    double cssWidth = kWindowWidth, cssHeight = kWindowHeight;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    game->window.handle = glfwCreateWindow(std::max(1, static_cast<int>(cssWidth)),
                                           std::max(1, static_cast<int>(cssHeight)), "Swipe Runner", nullptr, nullptr);
    if (!game->window.handle) {
        showFailure("this browser offers no WebGL 2, which the game draws with");
        return 2;
    }
    glfwMakeContextCurrent(game->window.handle);

    game->options = options;
    game->programHooks = programHooks;

    // The browser lets sound start only after the player's first touch; the
    // OpenAL of the page resumes by itself then.
    game->sound.emplace();
    if (options.seed) seedRandom(*options.seed);
    time::reset();
    SettingsStore::instance().open(options.saveDir.empty() ? std::filesystem::path(kWebSaveDirectory)
                                                           : std::filesystem::path(options.saveDir));
    game->saves = std::make_unique<SaveMirror>(SettingsStore::instance());
    data::loadScene(game->scene, options.scene.empty() ? defaultScene : options.scene);
    if (game->programHooks.sceneLoaded) game->programHooks.sceneLoaded(game->scene);

    game->renderer = std::make_unique<render::Renderer>(render::GlApi::Es);
    game->quality = render::QualityGovernor(options.quality);
    game->renderer->setQuality(game->quality.level());
    game->input.attach(kCanvas);
    if (options.trace == "-") game->trace = std::make_unique<TraceWriter>(std::cout);
    else if (!options.trace.empty()) log::warn("the page writes its trace only to the console (--trace -)");

    WebGame* page = game.get();
    game->hooks.input = [page] {
        page->input.feed(page->scene, time::realNow(), time::unscaledDelta());
        if (page->programHooks.input) page->programHooks.input(page->scene, page->frame);
    };
    game->hooks.deliver = [page] { page->input.deliver(page->scene); };
    game->last = emscripten_get_now() / 1000.0;
    // The frames own the game from here; stop() releases it. The call does
    // not return: the browser unwinds this stack without running its
    // destructors, so nothing here may still own anything.
    emscripten_set_main_loop_arg(runPageFrame, game.release(), 0, 1);
    return 0;
}

#endif

}  // namespace engine::app

#ifdef __EMSCRIPTEN__
// Frames drawn so far, for the page's scripts.
extern "C" EMSCRIPTEN_KEEPALIVE long swiperun_frames() { return engine::app::framesShown; }
#endif
