// The game in a browser page: runInPage is the browser build's driver for a
// run with a window. The canvas stands for the window, the browser's frame
// callback for the loop, the page's touches, keys and motion sensor for the
// devices, and the save's folder, replays and all, lives in the browser's
// storage (web/pre.js copies it there after each file written into it). As
// in a desktop's window, a replay the game asks to watch plays in the same
// canvas, and a fresh run follows it. What is here besides is the part of
// it that needs no browser.
#pragma once

#include "engine/app/RunSession.h"

namespace engine::app {

// Drawing more pixels than twice the CSS size costs a phone's GPU much and
// shows little.
constexpr double kMaxPixelRatio = 2.0;
// Where the records live in the page's file system; the page keeps this
// folder in the browser's storage.
constexpr const char* kWebSaveDirectory = "/save";

struct CanvasPixels {
    int width = 1;
    int height = 1;
    bool operator==(const CanvasPixels&) const = default;
};

// The drawing buffer for a canvas of the given CSS size on a screen with
// `pixelRatio` device pixels to a CSS pixel (capped at kMaxPixelRatio; a
// ratio that is no number or below 1 counts as 1). Never below 1 x 1.
CanvasPixels canvasPixels(double cssWidth, double cssHeight, double pixelRatio);

}  // namespace engine::app

namespace platform {

// Starts the page's frames and returns into the browser (emscripten builds only).
int runInPage(const engine::app::RunSetup& setup);

}  // namespace platform
