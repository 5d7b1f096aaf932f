// The game in a browser page: runInPage is the browser build's driver for a
// run with a window. The canvas stands for the window, the browser's frame
// callback for the loop, the page's touches, keys and motion sensor for the
// devices, and the records live in the browser's storage. What is here
// besides is the part of it that needs no browser.
#pragma once

#include "engine/app/RunSession.h"
#include "engine/core/SettingsStore.h"

#include <map>
#include <string>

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

// Tells when the store has written something new to its folder, so that
// the page copies the folder to the browser's storage only then.
class SaveMirror {
public:
    // What the store holds now is what the folder already has.
    explicit SaveMirror(const SettingsStore& store) : copied_(store.values()) {}
    // True once for each committed change: the values differ from those last
    // copied and none wait to be written.
    bool changed(const SettingsStore& store);

private:
    std::map<std::string, int, std::less<>> copied_;
};

}  // namespace engine::app

namespace platform {

// Starts the page's frames and returns into the browser (emscripten builds only).
int runInPage(const engine::app::RunSetup& setup);

}  // namespace platform
