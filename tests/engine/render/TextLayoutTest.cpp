/*
 * Checks the way from marked-up text to positioned glyph quads: parseColorMarkup splits the text
 * into coloured runs, and layoutText places their glyphs with the help of a TextAtlas, which bakes
 * them as they are needed. The fixture's tests need a real font and are skipped where none is
 * installed. The last two tests do without one: they cover an atlas that has no font, and UTF-8
 * decoding.
 */
#include "engine/render/TextAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace engine;
using namespace engine::render;

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    // The first font that loads ends SetUp by returning. The skip is reached only when none did,
    // and it keeps the test body from running.
    void SetUp() override {
        for (const std::string& file : defaultFontFiles())
            if (atlas.loadFont(file)) return;
        GTEST_SKIP() << "no interface font installed at " << defaultFontFiles().front();
    }

    // The colour is the base for text outside any markup; the runs take their alpha from it too.
    std::vector<GlyphQuad> layout(const std::string& text, float size, TextAlignment alignment, ColorRGBA color = {}) {
        std::vector<GlyphQuad> quads;
        layoutText(atlas, parseColorMarkup(text, color), size, alignment, quads);
        return quads;
    }

    // Needs at least one quad, because front() on an empty vector is undefined; the same holds for
    // right().
    static float left(const std::vector<GlyphQuad>& q) {
        float x = q.front().min.x;
        for (const GlyphQuad& g : q) x = std::min(x, g.min.x);
        return x;
    }
    static float right(const std::vector<GlyphQuad>& q) {
        float x = q.front().max.x;
        for (const GlyphQuad& g : q) x = std::max(x, g.max.x);
        return x;
    }

    TextAtlas atlas;
};

TEST_F(TextLayoutTest, AlignmentPlacesTheLineOnThePosition) {
    const auto leftAligned = layout("Score 100", 40.0f, TextAlignment::Left);
    const auto centred = layout("Score 100", 40.0f, TextAlignment::Center);
    const auto rightAligned = layout("Score 100", 40.0f, TextAlignment::Right);
    // Nine characters, one of them a blank, leave eight quads.
    ASSERT_EQ(leftAligned.size(), 8u) << "one quad per visible glyph, none for the blank";
    // The tolerance is there because a glyph's quad need not begin exactly at the pen position.
    EXPECT_NEAR(left(leftAligned), 0.0f, 6.0f);
    EXPECT_GT(right(leftAligned), 100.0f);
    EXPECT_NEAR(right(rightAligned), 0.0f, 6.0f);
    EXPECT_LT(left(rightAligned), -100.0f);
    EXPECT_NEAR(left(centred), -right(centred), 6.0f);
    // The same glyphs, only moved.
    EXPECT_NEAR(right(leftAligned) - left(leftAligned), right(centred) - left(centred), 1e-3f);
}

TEST_F(TextLayoutTest, SizeScalesAndLinesStackDownward) {
    const auto small = layout("H", 20.0f, TextAlignment::Center);
    const auto large = layout("H", 80.0f, TextAlignment::Center);
    ASSERT_EQ(small.size(), 1u);
    ASSERT_EQ(large.size(), 1u);
    const float smallHeight = small[0].max.y - small[0].min.y;
    // Size 80 against size 20 should give four times the height.
    EXPECT_NEAR((large[0].max.y - large[0].min.y) / smallHeight, 4.0f, 0.05f);

    const auto one = layout("H", 40.0f, TextAlignment::Center);
    const auto two = layout("H\nH", 40.0f, TextAlignment::Center);
    ASSERT_EQ(two.size(), 2u);
    // Y grows upward here, so a lower line has the smaller values.
    EXPECT_LT(two[1].max.y, two[0].min.y) << "the second line lies below the first";
    // The block stays centred on the position: one line up, one line down.
    EXPECT_NEAR(two[0].min.y - one[0].min.y, one[0].min.y - two[1].min.y, 1e-3f);
}

TEST_F(TextLayoutTest, RunsColourTheirOwnGlyphs) {
    const ColorRGBA white{1, 1, 1, 0.5f};
    const auto quads = layout("a[ff0000]bc[-]d", 32.0f, TextAlignment::Left, white);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].color, white);
    // The markup sets red, green and blue only; the alpha of 0.5 comes from the base colour.
    EXPECT_EQ(quads[1].color, (ColorRGBA{1, 0, 0, 0.5f}));
    EXPECT_EQ(quads[2].color, (ColorRGBA{1, 0, 0, 0.5f}));
    EXPECT_EQ(quads[3].color, white);
    for (std::size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].min.x, quads[i - 1].min.x);
}

TEST_F(TextLayoutTest, GlyphsAreBakedOnceIntoTheAtlas) {
    const auto first = layout("AB", 32.0f, TextAlignment::Left);
    // Clears the mark left by baking A and B, so that only a glyph baked afterwards could set it
    // again.
    atlas.clearDirty();
    const auto again = layout("BA", 32.0f, TextAlignment::Left);
    EXPECT_FALSE(atlas.dirty()) << "no new glyph, nothing to upload";
    // A stands first in "AB" and second in "BA", and both must point at the same spot in the
    // atlas.
    EXPECT_EQ(first[0].uvMin, again[1].uvMin);
    EXPECT_NE(first[0].uvMin, first[1].uvMin);
    for (const GlyphQuad& g : first) {
        EXPECT_GE(g.uvMin.x, 0.0f);
        EXPECT_LE(g.uvMax.x, 1.0f);
        EXPECT_LT(g.uvMin.y, g.uvMax.y);
    }
}

TEST_F(TextLayoutTest, NothingForEmptyTextOrASizeThatIsNoSize) {
    EXPECT_TRUE(layout("", 32.0f, TextAlignment::Center).empty());
    EXPECT_TRUE(layout("   ", 32.0f, TextAlignment::Center).empty());
    EXPECT_TRUE(layout("abc", 0.0f, TextAlignment::Center).empty());
    EXPECT_TRUE(layout("abc", -5.0f, TextAlignment::Center).empty());
    // NaN compares false with everything, so a plain test for size <= 0 would let it through.
    EXPECT_TRUE(layout("abc", std::nanf(""), TextAlignment::Center).empty());
}

TEST(TextAtlasTest, WithoutAFontNothingIsLaidOut) {
    TextAtlas atlas;
    EXPECT_FALSE(atlas.loadFont("/nonexistent/font.ttf"));
    EXPECT_FALSE(atlas.hasFont());
    // Starts with one quad already in the list, to show that layoutText empties its output even
    // when it can place nothing.
    std::vector<GlyphQuad> quads{GlyphQuad{}};
    layoutText(atlas, parseColorMarkup("text", {}), 32.0f, TextAlignment::Center, quads);
    EXPECT_TRUE(quads.empty());
}

TEST(Utf8Test, CodepointsAndBrokenBytes) {
    struct Case {
        std::string text;
        std::u32string expected;
    };
    // Each broken sequence becomes one U+FFFD, however many bytes it takes up, but a valid
    // character after it is kept: the bracket following \xc3 survives.
    const Case cases[] = {
        {"ab", U"ab"},
        {"\xc3\xa9", U"\u00e9"},              // é
        {"\xe2\x98\x85", U"\u2605"},          // ★
        {"\xf0\x9f\x8f\x83", U"\U0001F3C3"},  // a runner
        {"\xc3", U"\uFFFD"},                  // cut short
        {"\xc3(", U"\uFFFD("},                // not a continuation
        {"\xc0\xaf", U"\uFFFD"},              // overlong slash
        {"\xed\xa0\x80", U"\uFFFD"},          // a lone surrogate
        {"\xff", U"\uFFFD"},
    };
    for (const Case& c : cases) {
        std::u32string decoded;
        // The loop has no step of its own: nextCodepoint moves i forward, and it must do so for
        // broken bytes as well or the loop would not end.
        for (std::size_t i = 0; i < c.text.size();) decoded += nextCodepoint(c.text, i);
        EXPECT_EQ(decoded, c.expected) << c.text;
    }
}

}  // namespace
