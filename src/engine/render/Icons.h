// Pictures drawn in code: the interface icons (heart, coin, lock, pause,
// play, arrows), the window's icon and the built-in pointer images. Plain
// pixel arrays, so they are made and checked without a GL context.
#pragma once

#include "engine/ui/Widgets.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::render {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // top row first, 4 bytes a pixel, not premultiplied

    bool empty() const { return pixels.empty(); }
    // The alpha of a pixel, 0 outside the picture.
    std::uint8_t alphaAt(int x, int y) const;
};

// The icons side by side in cells of kIconCell pixels: two bytes a pixel,
// shade (how much of the widget's colour shows) and coverage.
struct IconAtlas {
    static constexpr int kIconCell = 128;
    static constexpr int kColumns = 4;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> shadeCoverage;

    // Texture coordinates of an icon's cell (min x, min y, max x, max y,
    // with v = 0 at the atlas's first row). False for the shapes that the
    // renderer draws directly (rect, round rect, circle).
    bool cell(SpriteShape shape, float uv[4]) const;
    // Coverage 0..255 of a shape's icon at a point of its cell, (0, 0) its top left.
    std::uint8_t coverageAt(SpriteShape shape, int x, int y) const;
};

// True for the shapes that come from the icon atlas.
bool isIcon(SpriteShape shape);
IconAtlas buildIconAtlas();
// Its size alone, without drawing the icons: enough to place them (cell).
IconAtlas iconAtlasLayout();

// A small coloured runner's arrow on a rounded square.
RgbaImage windowIcon(int size);

// The built-in pointer images by name ("arrow", "hand"); empty for any other name.
RgbaImage pointerImage(std::string_view name);

}  // namespace engine::render
