/*
 * Bakes a font's glyphs on demand into one shared distance-field image and turns runs of coloured
 * text into positioned quads that sample it. Layout decodes the UTF-8, then asks the atlas for
 * each letter; the first request for a glyph packs it into the image, caches its place and marks
 * the image dirty for upload. Metrics stay in atlas pixels at the bake size, and layout scales
 * them to the wanted font size. A font has to be loaded first, and loading another discards what
 * was baked.
 */
#include "engine/render/TextAtlas.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace engine::render {

struct TextAtlas::Font {
    // The info below points into these bytes instead of copying them, so they must stay unchanged
    // for as long as it is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 0.0f;
};

TextAtlas::TextAtlas() : pixels_(static_cast<std::size_t>(kSize) * kSize, 0) {}
TextAtlas::~TextAtlas() = default;

bool TextAtlas::loadFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    auto font = std::make_unique<Font>();
    font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // stb_truetype is not told the length, so a file too short for the 12-byte font header is
    // turned away first.
    if (font->data.size() < 12) return false;
    const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) return false;
    font->scale = stbtt_ScaleForPixelHeight(&font->info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &gap);
    // Failed loads have all returned by now, leaving an earlier font, its metrics and its glyphs
    // in place.
    ascent_ = static_cast<float>(ascent) * font->scale;
    descent_ = static_cast<float>(descent) * font->scale;
    lineGap_ = static_cast<float>(gap) * font->scale;
    font_ = std::move(font);
    // Cached glyphs hold positions in the old image, so cache, pixels and shelf are reset
    // together. References handed out by glyph() end here.
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    dirty_ = true;
    return true;
}

bool TextAtlas::hasFont() const { return font_ != nullptr; }

// Later insertions don't move the map's elements, so the returned reference holds until the next
// successful loadFont.
const TextAtlas::Glyph& TextAtlas::glyph(char32_t codepoint) {
    if (auto found = glyphs_.find(codepoint); found != glyphs_.end()) return found->second;
    Glyph g;
    if (font_) {
        // A code point the font lacks gives index 0, the font's own missing-glyph shape.
        const int index = stbtt_FindGlyphIndex(&font_->info, static_cast<int>(codepoint));
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font_->info, index, &advance, &bearing);
        g.advance = static_cast<float>(advance) * font_->scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        // The edge is stored as 128 and the value falls by 128 / 6, about 21.3, per pixel
        // outwards: 64 at three pixels, 0 at six. Blank glyphs such as the space return null and
        // keep only their advance.
        unsigned char* field = stbtt_GetGlyphSDF(&font_->info, font_->scale, index, kPadding, 128, 128.0f / kPadding,
                                                 &w, &h, &xoff, &yoff);
        if (field) {
            // Glyphs fill rows from left to right, one pixel apart so that filtering doesn't pick
            // up a neighbour. With shelfX_ at 1000, a glyph 30 wide gives 1031 and starts a new
            // row.
            if (shelfX_ + w + 1 > kSize) {
                shelfX_ = 0;
                shelfY_ += shelfHeight_ + 1;
                shelfHeight_ = 0;
            }
            // A glyph that doesn't fit is still cached, with width 0, so it isn't baked again on
            // each request.
            if (shelfY_ + h <= kSize && w <= kSize) {
                for (int row = 0; row < h; ++row)
                    std::copy_n(field + static_cast<std::ptrdiff_t>(row) * w, w,
                                pixels_.begin() + static_cast<std::ptrdiff_t>(shelfY_ + row) * kSize + shelfX_);
                g.x = shelfX_;
                g.y = shelfY_;
                g.width = w;
                g.height = h;
                g.xOffset = static_cast<float>(xoff);
                g.yOffset = static_cast<float>(yoff);
                shelfX_ += w + 1;
                shelfHeight_ = std::max(shelfHeight_, h);
                dirty_ = true;
            }
            stbtt_FreeSDF(field, nullptr);
        }
    }
    return glyphs_.emplace(codepoint, g).first->second;
}

float TextAtlas::kerning(char32_t left, char32_t right) const {
    if (!font_) return 0.0f;
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&font_->info, static_cast<int>(left), static_cast<int>(right))) *
           font_->scale;
}

// Needs index < text.size(). At least the lead byte is consumed, so a caller's loop always
// advances. E2 82 AC builds 0x2, 0x82, then 0x20AC.
char32_t nextCodepoint(std::string_view text, std::size_t& index) {
    constexpr char32_t kReplacement = 0xFFFD;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(index++);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else return kReplacement;
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks a sequence is not consumed: E2 41 gives U+FFFD, then 'A'.
        if (index >= text.size() || (byte(index) & 0xC0) != 0x80) return kReplacement;
        value = (value << 6) | (byte(index++) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
    return value;
}

void layoutText(TextAtlas& atlas, const std::vector<TextLabel::Run>& runs, float fontSize, TextAlignment alignment,
                std::vector<GlyphQuad>& out) {
    out.clear();
    // Written as a negation so that NaN is rejected too.
    if (!atlas.hasFont() || !(fontSize > 0.0f) || !std::isfinite(fontSize)) return;
    const float scale = fontSize / TextAtlas::kBakeSize;
    const float lineHeight = (atlas.ascent() - atlas.descent() + atlas.lineGap()) * scale;

    struct Letter {
        char32_t codepoint;
        ColorRGBA color;
    };
    std::vector<Letter> letters;
    int lines = 1;
    for (const TextLabel::Run& run : runs) {
        for (std::size_t i = 0; i < run.text.size();) {
            const char32_t c = nextCodepoint(run.text, i);
            if (c == U'\n') ++lines;
            // Runs are joined into one list, so lines and kerning carry across colour changes. The
            // '\n' stays in as the line mark.
            if (c != U'\r') letters.push_back({c, run.color});
        }
    }

    // Y points up. Two lines of height 50 with a scaled ascent of 40 get baselines at 10 and -40.
    float baseline = static_cast<float>(lines) * lineHeight * 0.5f - atlas.ascent() * scale;
    std::size_t lineStart = 0;
    // The <= gives empty text or a trailing '\n' its own empty line, matching the count above.
    while (lineStart <= letters.size()) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < letters.size() && letters[lineEnd].codepoint != U'\n') ++lineEnd;
        float width = 0.0f;
        for (std::size_t i = lineStart; i < lineEnd; ++i) {
            width += atlas.glyph(letters[i].codepoint).advance * scale;
            if (i + 1 < lineEnd) width += atlas.kerning(letters[i].codepoint, letters[i + 1].codepoint) * scale;
        }
        float pen = alignment == TextAlignment::Left    ? 0.0f
                    : alignment == TextAlignment::Right ? -width
                                                        : -width * 0.5f;
        for (std::size_t i = lineStart; i < lineEnd; ++i) {
            const TextAtlas::Glyph& g = atlas.glyph(letters[i].codepoint);
            if (g.width > 0) {
                GlyphQuad q;
                // yOffset runs downwards from the baseline, hence the subtraction. At scale 0.5
                // and baseline 0, an offset of -36 and height 40 span -2 to 18.
                q.min = {pen + g.xOffset * scale, baseline - (g.yOffset + static_cast<float>(g.height)) * scale};
                q.max = {pen + (g.xOffset + static_cast<float>(g.width)) * scale, baseline - g.yOffset * scale};
                const float texel = 1.0f / TextAtlas::kSize;
                q.uvMin = {static_cast<float>(g.x) * texel, static_cast<float>(g.y) * texel};
                q.uvMax = {static_cast<float>(g.x + g.width) * texel, static_cast<float>(g.y + g.height) * texel};
                q.color = letters[i].color;
                out.push_back(q);
            }
            pen += g.advance * scale;
            if (i + 1 < lineEnd) pen += atlas.kerning(letters[i].codepoint, letters[i + 1].codepoint) * scale;
        }
        baseline -= lineHeight;
        lineStart = lineEnd + 1;
    }
}

const std::vector<std::string>& defaultFontFiles() {
    static const std::vector<std::string> files{
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    return files;
}

}  // namespace engine::render
