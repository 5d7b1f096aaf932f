/*
 * Tests the splitting of label text with colour tags into runs of one colour. Six hex digits in
 * brackets start a colour and a bracketed minus goes back to the one before; other brackets stay
 * text. Each table case goes through parseColorMarkup and through a TextLabel, and the two must
 * agree.
 */
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Distinct from every markup colour below, and half transparent so that a
// markup colour that ignores the label's alpha shows.
constexpr ColorRGBA kBase{0.2f, 0.4f, 0.6f, 0.5f};

// Alpha is the base's 0.5, since tags carry only red, green and blue; a part of 204 gives 0.8.
ColorRGBA hex(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, kBase.a};
}

using Runs = std::vector<TextLabel::Run>;

struct MarkupCase {
    const char* name;
    const char* text;
    Runs runs;
    // The text with the recognised tags taken out, which equals the runs' texts joined together.
    const char* plain;
};

// Lets the test framework print a case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const MarkupCase& c) { return os << c.name; }

class ColorMarkupTest : public ::testing::TestWithParam<MarkupCase> {};

}  // namespace

TEST_P(ColorMarkupTest, SplitsIntoColouredRuns) {
    const MarkupCase& c = GetParam();
    const Runs runs = parseColorMarkup(c.text, kBase);
    // Has to stop on a mismatch, because the loop indexes both lists by the same number.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, c.runs[i].text) << "run " << i;
        EXPECT_EQ(runs[i].color, c.runs[i].color) << "run " << i;
    }

    TextLabel label;
    label.text = c.text;
    label.color = kBase;
    EXPECT_EQ(label.runs(), runs);
    EXPECT_EQ(label.plainText(), c.plain);
}

// Colours nest like a stack. In NestedColoursPopInOrder red is pushed, then green; the first pop
// returns to red for c, the second to the base for d. A pop with nothing left to undo has no
// effect, and neighbouring runs of equal colour join, so x and y become one run.
INSTANTIATE_TEST_SUITE_P(
    Markup, ColorMarkupTest,
    ::testing::Values(
        MarkupCase{"PlainText", "boost on", {{"boost on", kBase}}, "boost on"}, MarkupCase{"Empty", "", {}, ""},
        MarkupCase{"RankPrefix", "[ffff00]1st[-]:1200", {{"1st", hex(255, 255, 0)}, {":1200", kBase}}, "1st:1200"},
        MarkupCase{"NestedColoursPopInOrder",
                   "[ff0000]a[00ff00]b[-]c[-]d",
                   {{"a", hex(255, 0, 0)}, {"b", hex(0, 255, 0)}, {"c", hex(255, 0, 0)}, {"d", kBase}},
                   "abcd"},
        MarkupCase{"UnmatchedPopStaysAtBase", "[-]x[-]y", {{"xy", kBase}}, "xy"},
        MarkupCase{"PopBelowBaseThenColourAgain", "[-][-][cc8800]3rd", {{"3rd", hex(204, 136, 0)}}, "3rd"},
        MarkupCase{"BadHexIsPlainText", "[gg0000]x", {{"[gg0000]x", kBase}}, "[gg0000]x"},
        MarkupCase{"FiveDigitsIsPlainText", "[ff000]x", {{"[ff000]x", kBase}}, "[ff000]x"},
        MarkupCase{"SevenDigitsIsPlainText", "[ff00000]x", {{"[ff00000]x", kBase}}, "[ff00000]x"},
        MarkupCase{"UnclosedTagIsPlainText", "a[ff0000", {{"a[ff0000", kBase}}, "a[ff0000"},
        MarkupCase{"OtherBracketsArePlainText", "a[b]c[--]", {{"a[b]c[--]", kBase}}, "a[b]c[--]"},
        MarkupCase{"BracketRightBeforeATag", "[[ff0000]x]", {{"[", kBase}, {"x]", hex(255, 0, 0)}}, "[x]"},
        MarkupCase{"HexDigitsInEitherCase", "[FFcc0A]x", {{"x", hex(255, 204, 10)}}, "x"},
        MarkupCase{"SameColourRunsMerge", "[ff0000]a[-][ff0000]b", {{"ab", hex(255, 0, 0)}}, "ab"},
        MarkupCase{"EmptyRunsAreDropped", "[ff0000][-]x[00ff00][-]", {{"x", kBase}}, "x"}),
    [](const ::testing::TestParamInfo<MarkupCase>& test) { return std::string(test.param.name); });

TEST(ColorMarkup, MarkupColourTakesTheLabelsAlphaAndMergesWithAnEqualBase) {
    const ColorRGBA opaqueRed{1.0f, 0.0f, 0.0f, 1.0f};
    // The tag yields red with the label's alpha of 1, which equals the base, so a and b are one
    // run.
    EXPECT_EQ(parseColorMarkup("a[ff0000]b", opaqueRed), (Runs{{"ab", opaqueRed}}));

    const ColorRGBA faintRed{1.0f, 0.0f, 0.0f, 0.25f};
    const Runs runs = parseColorMarkup("[00ff00]x", faintRed);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].color, (ColorRGBA{0.0f, 1.0f, 0.0f, 0.25f}));
}
