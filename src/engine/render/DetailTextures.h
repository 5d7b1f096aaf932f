// The surface patterns a material can name, generated in code when the
// renderer starts: one square, tiling layer per pattern, two channels each.
// Red is how far the surface turns from its colour to its texture colour;
// green is a brightness the shading multiplies by (grooves, grain, grout),
// 255 leaving the colour as it is. Nothing is loaded from files.
#pragma once

#include "engine/render/Render.h"

#include <cstdint>
#include <vector>

namespace engine::render {

// Texels along each side of a layer; a power of two, so that mipmaps halve evenly.
constexpr int kDetailSize = 128;
constexpr int kDetailLayers = static_cast<int>(TexturePattern::Emblem) + 1;

// One layer, `kDetailSize` squared texels of (red, green), rows from v = 0.
// The same pattern always gives the same bytes, and the left edge continues
// the right one and the bottom the top, so that repeats show no seam.
std::vector<std::uint8_t> detailLayer(TexturePattern pattern);

// Every layer, in the order of TexturePattern, for one texture array.
std::vector<std::uint8_t> detailLayers();

}  // namespace engine::render
