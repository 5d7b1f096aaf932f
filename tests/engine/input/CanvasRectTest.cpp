/*
 * Maps points from window coordinates, where y grows downward, to screen pixels counted up from
 * the canvas's bottom left, and checks the size that the canvas reports. Both go through the same
 * rectangle, so a collapsed or non-numeric one has to give usable numbers in either call.
 */
#include "engine/input/CanvasRect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace engine::input;

namespace {

TEST(CanvasRectTest, WindowPointsBecomeScreenPixelsFromTheCanvasBottomLeft) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        CanvasRect rect;
        Vec2 client, screen;
    };
    const Case cases[] = {
        // 1280 x 800: the portrait column 600 wide stands 340 px in.
        {"wide window, the column's bottom left", {340, 0, 600, 800}, {340, 800}, {0, 0}},
        {"wide window, the column's top right", {340, 0, 600, 800}, {940, 0}, {600, 800}},
        {"wide window, the middle", {340, 0, 600, 800}, {640, 400}, {300, 400}},
        {"wide window, beside the column", {340, 0, 600, 800}, {100, 400}, {-240, 400}},
        {"narrow window filled", {0, 0, 600, 800}, {150, 200}, {150, 600}},
        {"a canvas lower down", {0, 100, 540, 960}, {10, 110}, {10, 950}},
        {"fractional edges at a pixel ratio of 1.5", {340.5f, 0.25f, 599.5f, 800}, {640.5f, 400.25f}, {300, 400}},
        {"hidden canvas", {0, 0, 0, 0}, {0, 0}, {0, 1}},
        {"a rectangle that is no number", {nan, nan, nan, nan}, {5, 0}, {5, 1}},
    };
    for (const Case& c : cases) {
        // x is the distance from the left edge and y the distance up from the bottom edge: for {0,
        // 100, 540, 960}, y = 100 + 960 - 110 = 950. Points beside the canvas are not clamped,
        // hence -240.
        const Vec2 at = c.rect.toScreen(c.client);
        EXPECT_NEAR(at.x, c.screen.x, 1e-4f) << c.what;
        EXPECT_NEAR(at.y, c.screen.y, 1e-4f) << c.what;
    }
}

TEST(CanvasRectTest, TheScreenIsTheCanvasAtLeastOnePixelASide) {
    EXPECT_EQ((CanvasRect{340, 0, 600, 800}.screenSize()), Vec2(600, 800));
    EXPECT_EQ((CanvasRect{0, 0, 0, -3}.screenSize()), Vec2(1, 1));
    // An infinite side becomes 1, as does one under a pixel.
    EXPECT_EQ((CanvasRect{0, 0, INFINITY, 0.5f}.screenSize()), Vec2(1, 1));
}

}  // namespace
