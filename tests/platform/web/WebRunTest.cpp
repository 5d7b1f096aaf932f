/*
 * Checks how canvasPixels turns a canvas's CSS size and the screen's pixel ratio into whole pixels
 * to draw, odd input included.
 */
#include "platform/web/WebRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;
using namespace engine::app;

namespace {

TEST(WebRunTest, CanvasPixelsFollowTheCssSizeAtTheScreensDensity) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double width, height, ratio;
        CanvasPixels pixels;
    };
    // The ratio is held between 1 and 2, and rounding comes after the multiplication: 392.7 * 1.5
    // = 589.05 gives 589, where rounding the width first would give 589.5. A side that is zero,
    // negative or not finite ends as 1.
    const Case cases[] = {
        {"a plain screen", 540, 960, 1.0, {540, 960}},
        {"a dense phone", 390, 844, 2.0, {780, 1688}},
        {"denser than twice is drawn at twice", 412, 915, 3.5, {824, 1830}},
        {"fractional sizes round", 392.7, 834.9, 1.5, {589, 1252}},
        {"a ratio below one counts as one", 540, 960, 0.5, {540, 960}},
        {"a ratio that is no number counts as one", 540, 960, nan, {540, 960}},
        {"a hidden canvas still has a pixel", 0, -3, 2.0, {1, 1}},
        {"sizes that are no numbers", nan, std::numeric_limits<double>::infinity(), 1.0, {1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(canvasPixels(c.width, c.height, c.ratio), c.pixels) << c.what;
}

}  // namespace
