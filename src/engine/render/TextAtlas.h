// Interface text: glyphs of a TrueType font baked once each as signed
// distance fields into one atlas (crisp at every size, outlines for free),
// and the layout of a label's coloured runs into glyph quads.
#pragma once

#include "engine/ui/Widgets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::render {

class TextAtlas {
public:
    static constexpr int kSize = 1024;         // the atlas is kSize x kSize, one byte a pixel
    static constexpr float kBakeSize = 48.0f;  // glyph height in atlas pixels
    static constexpr int kPadding = 6;         // distance field reach around each glyph, atlas pixels
    // Distance-field step of the outline inside the glyph's edge at 0.5.
    static constexpr float kOutlineWidth = 0.2f;

    struct Glyph {
        float advance = 0.0f;  // atlas pixels
        float xOffset = 0.0f;  // bitmap's top left from the pen, atlas pixels, y down
        float yOffset = 0.0f;
        int x = 0, y = 0, width = 0, height = 0;  // place in the atlas; width 0 for blanks
    };

    TextAtlas();
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    // False when the file cannot be read or is no font; the atlas then lays
    // out nothing.
    bool loadFont(const std::string& path);
    bool hasFont() const;

    // Bakes the glyph on first use. A glyph that no longer fits keeps its
    // advance and draws nothing.
    const Glyph& glyph(char32_t codepoint);
    float kerning(char32_t left, char32_t right) const;
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Set whenever a glyph was added; the renderer uploads and clears it.
    bool dirty() const { return dirty_; }
    void clearDirty() { dirty_ = false; }

private:
    struct Font;
    std::unique_ptr<Font> font_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<std::uint8_t> pixels_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    float ascent_ = 0.0f, descent_ = 0.0f, lineGap_ = 0.0f;
    bool dirty_ = false;
};

// One glyph on the canvas, relative to the label's position (y up), with
// its atlas rectangle in texture coordinates (v = 0 at the atlas's first row).
struct GlyphQuad {
    Vec2 min{0.0f}, max{0.0f};
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    ColorRGBA color;
};

// Lines are broken at '\n' and aligned on the label's position: Left starts
// there, Right ends there, Center centres on it; the block of lines is
// centred on it vertically. Text is UTF-8; broken bytes show as U+FFFD.
void layoutText(TextAtlas& atlas, const std::vector<TextLabel::Run>& runs, float fontSize, TextAlignment alignment,
                std::vector<GlyphQuad>& out);

// The font files tried in order for interface text.
const std::vector<std::string>& defaultFontFiles();

// Decodes one code point from `text` at `index`, moving `index` past it.
char32_t nextCodepoint(std::string_view text, std::size_t& index);

}  // namespace engine::render
