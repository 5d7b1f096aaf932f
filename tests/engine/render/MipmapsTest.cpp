#include "engine/render/Mipmaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace engine::render;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each level's texel is the rounded mean of the four it covers, in its own
// layer and channel.
TEST(MipmapsTest, EachLevelAveragesTheTexelsItCovers) {
    // Two layers of 4 x 4 texels, two channels: the second channel counts
    // the texels, the first is 255 on the top half of layer 0 and 1 in layer 1.
    Bytes texels;
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < 16; ++i) {
            texels.push_back(static_cast<std::uint8_t>(layer == 0 ? (i >= 8 ? 255 : 0) : 1));
            texels.push_back(static_cast<std::uint8_t>(i + layer * 16));
        }
    // Texel (x, y) of the 2 x 2 level covers texels 8y + 2x, +1, +4, +5.
    const Bytes expected{0, 3,  0, 5,  255, 11, 255, 13,   // layer 0
                         1, 19, 1, 21, 1,   27, 1,   29};  // layer 1
    EXPECT_EQ(halvedLevel(texels, 4, 4, 2, 2), expected);
}

struct Case {
    const char* what;
    Bytes texels;
    int width, height;
    Bytes expected;
};

TEST(MipmapsTest, RoundsAndHandlesEveryShape) {
    const Case cases[] = {
        {"1.25 rounds down", {1, 1, 1, 2}, 2, 2, {1}},
        {"1.75 rounds up", {1, 2, 2, 2}, 2, 2, {2}},
        {"a row: each texel twice", {10, 20, 30, 40}, 4, 1, {15, 35}},
        {"a column", {10, 20, 30, 40}, 1, 4, {15, 35}},
        {"an odd last column is left out", {0, 4, 200, 8, 12, 200}, 3, 2, {6}},
        {"wider than high", {0, 0, 8, 8, 0, 0, 8, 8}, 4, 2, {0, 8}},
        {"already 1 x 1", {7}, 1, 1, {}},
        {"shorter than its sizes", {1, 2, 3}, 2, 2, {}},
        {"no texels", {}, 0, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(halvedLevel(c.texels, c.width, c.height, 1, 1), c.expected) << c.what;
}

}  // namespace
