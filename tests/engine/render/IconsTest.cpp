/*
 * Checks the icon atlas, the pointer images and the window icon by sampling single pixels that
 * must be fully covered or fully clear. Icon points are given in shape coordinates and converted
 * to cell pixels by one helper, so the cases do not depend on the cell's size.
 */
#include "engine/render/Icons.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace engine::render;

namespace {

// A point of an icon's cell, in the icon's own terms: -1..1 across, y up.
std::uint8_t coverage(const IconAtlas& atlas, SpriteShape shape, float x, float y) {
    // Maps -1..1 onto pixels 0..cell-1 and flips y, since pixel rows run downward. The cast
    // truncates: in a cell of 64, x = 0 gives 31 and y = 0.75 gives row 7.
    const int cell = IconAtlas::kIconCell;
    return atlas.coverageAt(shape, static_cast<int>((x + 1.0f) * 0.5f * (cell - 1)),
                            static_cast<int>((1.0f - y) * 0.5f * (cell - 1)));
}

TEST(IconsTest, EachIconCoversItsShapeAndLeavesItsCornersClear) {
    const IconAtlas atlas = buildIconAtlas();
    struct Case {
        SpriteShape shape;
        Vec2 inside;
        Vec2 outside;
    };
    // Points must read exactly 255 or 0, so a new case needs points well away from partly covered
    // edge pixels.
    const Case cases[] = {
        {SpriteShape::Heart, {0.0f, 0.0f}, {0.0f, 0.75f}},  // the notch at the top
        {SpriteShape::Coin, {0.0f, 0.0f}, {0.9f, 0.9f}},
        {SpriteShape::Lock, {0.5f, -0.6f}, {0.0f, -0.3f}},  // the keyhole
        {SpriteShape::Pause, {-0.4f, 0.0f}, {0.0f, 0.0f}},  // between the bars
        {SpriteShape::Play, {-0.4f, 0.0f}, {-0.4f, 0.9f}},
        {SpriteShape::ArrowRight, {0.7f, 0.0f}, {-0.7f, 0.6f}},  // the head is at the right
        {SpriteShape::ArrowLeft, {-0.7f, 0.0f}, {0.7f, 0.6f}},
        {SpriteShape::ArrowUp, {0.0f, 0.7f}, {0.6f, -0.7f}},
        {SpriteShape::ArrowDown, {0.0f, -0.7f}, {0.6f, 0.7f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coverage(atlas, c.shape, c.inside.x, c.inside.y), 255) << static_cast<int>(c.shape);
        EXPECT_EQ(coverage(atlas, c.shape, c.outside.x, c.outside.y), 0) << static_cast<int>(c.shape);
        EXPECT_EQ(coverage(atlas, c.shape, -1.0f, -1.0f), 0) << static_cast<int>(c.shape);
        EXPECT_EQ(coverage(atlas, c.shape, 1.0f, 1.0f), 0) << static_cast<int>(c.shape);
        float uv[4];
        ASSERT_TRUE(atlas.cell(c.shape, uv));
        // The rectangle is left, top, right, bottom in texture coordinates: inside 0..1 and never
        // empty or reversed.
        EXPECT_TRUE(uv[0] >= 0.0f && uv[2] <= 1.0f && uv[1] >= 0.0f && uv[3] <= 1.0f && uv[0] < uv[2] && uv[1] < uv[3]);
    }
    // These shapes have no cell in the atlas, and the lookup says so by returning false.
    float uv[4];
    for (SpriteShape drawnDirectly : {SpriteShape::Rect, SpriteShape::RoundRect, SpriteShape::Circle})
        EXPECT_FALSE(atlas.cell(drawnDirectly, uv));
}

TEST(IconsTest, PointerImagesAndWindowIcon) {
    const RgbaImage arrow = pointerImage("arrow");
    ASSERT_EQ(arrow.width, 32);
    EXPECT_GT(arrow.alphaAt(1, 4), 200) << "the tip sits at the top left";
    EXPECT_EQ(arrow.alphaAt(30, 2), 0);
    EXPECT_EQ(pointerImage("hand").width, 32);
    // An unknown or empty name gives an empty image, not a default pointer.
    EXPECT_TRUE(pointerImage("no such pointer").empty());
    EXPECT_TRUE(pointerImage("").empty());

    const RgbaImage icon = windowIcon(48);
    // Four bytes a pixel, 9216 in all; checked before any pixel is sampled.
    ASSERT_EQ(icon.pixels.size(), 48u * 48u * 4u);
    EXPECT_EQ(icon.alphaAt(0, 0), 0) << "rounded corners";
    EXPECT_EQ(icon.alphaAt(24, 24), 255);
}

}  // namespace
