/*
 * Converts client points to y-up canvas pixels, with fallbacks for non-finite rectangle values.
 */
#include "engine/input/CanvasRect.h"

#include <algorithm>
#include <cmath>

namespace engine::input {

namespace {

float side(float css) { return std::isfinite(css) ? std::max(css, 1.0f) : 1.0f; }
float offset(float css) { return std::isfinite(css) ? css : 0.0f; }

}  // namespace

Vec2 CanvasRect::screenSize() const { return {side(width), side(height)}; }

Vec2 CanvasRect::toScreen(Vec2 client) const {
    // With top 100 and height 960, client y 100 becomes 960 and client y 1060 becomes 0.
    return {client.x - offset(left), offset(top) + screenSize().y - client.y};
}

}  // namespace engine::input
