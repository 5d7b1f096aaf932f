#include "engine/render/DetailTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace engine;
using namespace engine::render;

namespace {

const char* nameOf(TexturePattern p) {
    static const char* names[] = {"none",  "stripes", "checker", "gradient", "noise",
                                  "tiles", "planks",  "stone",   "emblem"};
    return names[static_cast<int>(p)];
}

struct Layer {
    std::vector<std::uint8_t> texels;
    int at(int x, int y, int channel) const {
        return texels[(static_cast<std::size_t>(y) * kDetailSize + static_cast<std::size_t>(x)) * 2 + channel];
    }
};

// The largest step between neighbouring texels inside the layer, and across
// its wrap-around edges: a repeat with a seam steps further at the edge.
struct Steps {
    int inside = 0, acrossEdge = 0;
};

Steps stepsOf(const Layer& layer, int channel) {
    Steps s;
    const int n = kDetailSize;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int right = std::abs(layer.at(x, y, channel) - layer.at((x + 1) % n, y, channel));
            const int up = std::abs(layer.at(x, y, channel) - layer.at(x, (y + 1) % n, channel));
            (x == n - 1 ? s.acrossEdge : s.inside) = std::max(x == n - 1 ? s.acrossEdge : s.inside, right);
            (y == n - 1 ? s.acrossEdge : s.inside) = std::max(y == n - 1 ? s.acrossEdge : s.inside, up);
        }
    }
    return s;
}

}  // namespace

TEST(DetailTexturesTest, EveryLayerIsTheSameEachTimeAndFillsItsSquare) {
    const std::vector<std::uint8_t> all = detailLayers();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kDetailLayers) * kDetailSize * kDetailSize * 2);
    for (int p = 0; p < kDetailLayers; ++p) {
        const auto pattern = static_cast<TexturePattern>(p);
        const std::vector<std::uint8_t> once = detailLayer(pattern);
        EXPECT_EQ(once, detailLayer(pattern)) << nameOf(pattern);
        const std::size_t size = once.size();
        EXPECT_TRUE(std::equal(once.begin(), once.end(), all.begin() + static_cast<std::ptrdiff_t>(p * size)))
            << nameOf(pattern) << " sits at its own place in the array";
    }
}

// Plain surfaces must come out in their own colour; patterned ones must show
// both colours, and those with relief must darken somewhere without going
// black, which would read as a hole.
TEST(DetailTexturesTest, LayersBlendAndShadeWithinTheirRange) {
    struct Case {
        TexturePattern pattern;
        bool blends;  // reaches both ends of the colour blend
        bool relief;  // has grooves or grain
    };
    const Case cases[] = {
        {TexturePattern::None, false, false},   {TexturePattern::Stripes, true, false},
        {TexturePattern::Checker, true, false}, {TexturePattern::Gradient, true, false},
        {TexturePattern::Noise, false, true},   {TexturePattern::Tiles, false, true},
        {TexturePattern::Planks, false, true},  {TexturePattern::Stone, false, true},
        {TexturePattern::Emblem, true, true},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> texels = detailLayer(c.pattern);
        int blendLow = 255, blendHigh = 0, brightLow = 255, brightHigh = 0;
        for (std::size_t i = 0; i < texels.size(); i += 2) {
            blendLow = std::min<int>(blendLow, texels[i]);
            blendHigh = std::max<int>(blendHigh, texels[i]);
            brightLow = std::min<int>(brightLow, texels[i + 1]);
            brightHigh = std::max<int>(brightHigh, texels[i + 1]);
        }
        if (c.pattern == TexturePattern::None) {
            EXPECT_EQ(blendHigh, 0) << "plain: its own colour";
            EXPECT_EQ(brightLow, 255) << "plain: at full brightness";
            continue;
        }
        EXPECT_GT(blendHigh - blendLow, c.blends ? 250 : 100) << nameOf(c.pattern) << " shows two colours";
        if (c.blends) {
            EXPECT_LE(blendLow, 5) << nameOf(c.pattern);
        }
        if (c.relief) {
            EXPECT_LT(brightLow, 240) << nameOf(c.pattern) << " has grooves or grain";
            EXPECT_GT(brightLow, 100) << nameOf(c.pattern) << " never turns black";
            EXPECT_GT(brightHigh, 240) << nameOf(c.pattern) << " keeps its colour between grooves";
        } else {
            EXPECT_EQ(brightLow, 255) << nameOf(c.pattern) << " only blends";
        }
    }
}

// A floor repeats its tiles dozens of times: a step at the layer's edge that
// is larger than any inside it would draw a line at every repeat.
TEST(DetailTexturesTest, RepeatsJoinWithoutASeam) {
    for (TexturePattern p :
         {TexturePattern::Noise, TexturePattern::Tiles, TexturePattern::Planks, TexturePattern::Stone}) {
        const Layer layer{detailLayer(p)};
        for (int channel = 0; channel < 2; ++channel) {
            const Steps s = stepsOf(layer, channel);
            EXPECT_LE(s.acrossEdge, s.inside) << nameOf(p) << " channel " << channel;
        }
    }
}

// The two-colour patterns keep the layout materials were written for: the
// checker's and stripes' second colour on the second half of each repeat,
// the gradient at its height in the middle.
TEST(DetailTexturesTest, TwoColourPatternsKeepTheirLayout) {
    const int quarter = kDetailSize / 4, threeQuarters = kDetailSize * 3 / 4;
    const Layer checker{detailLayer(TexturePattern::Checker)};
    EXPECT_EQ(checker.at(quarter, quarter, 0), 0);
    EXPECT_EQ(checker.at(threeQuarters, quarter, 0), 255);
    EXPECT_EQ(checker.at(quarter, threeQuarters, 0), 255);
    EXPECT_EQ(checker.at(threeQuarters, threeQuarters, 0), 0);
    const Layer stripes{detailLayer(TexturePattern::Stripes)};
    EXPECT_EQ(stripes.at(quarter, threeQuarters, 0), 0);
    EXPECT_EQ(stripes.at(threeQuarters, quarter, 0), 255);
    const Layer gradient{detailLayer(TexturePattern::Gradient)};
    EXPECT_LE(gradient.at(0, 0, 0), 5);
    EXPECT_GE(gradient.at(0, kDetailSize / 2, 0), 250);
}
