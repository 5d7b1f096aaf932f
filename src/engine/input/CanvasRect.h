// Where the page's canvas lies in the browser's window, in CSS pixels, as
// its getBoundingClientRect() reports it. The game's screen is the canvas at
// that size, like a desktop window in its screen coordinates; the drawing
// buffer's pixel ratio plays no part, since the window's coordinates and the
// rectangle are both in CSS pixels at any ratio.
#pragma once

#include "engine/core/Math.h"

namespace engine::input {

struct CanvasRect {
    float left = 0.0f;
    float top = 0.0f;
    float width = 540.0f;
    float height = 960.0f;
    bool operator==(const CanvasRect&) const = default;

    // The game's screen size; never below one pixel a side, so a hidden
    // canvas still has a screen to fit the interface into.
    Vec2 screenSize() const;
    // A point in the window's client coordinates (clientX / clientY, y down
    // from the window's top) as game screen pixels from the canvas's bottom
    // left, y up. Every pointer event of the page comes through here, so a
    // press, its moves and its lift agree wherever the canvas stands in the
    // window; points beside the canvas lie outside 0..size.
    Vec2 toScreen(Vec2 client) const;
};

}  // namespace engine::input
