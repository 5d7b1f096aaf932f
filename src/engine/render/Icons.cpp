/*
 * Draws pictures by asking, for points spread over each pixel, which colour lies there, and
 * averaging the answers. The shape tests feed iconShade and the painters in windowIcon and
 * pointerImage; rasterise runs a painter over the whole picture. buildIconAtlas draws each icon
 * this way and packs it into its cell as shade and coverage. Icons are placed by their order in
 * SpriteShape, counted from Heart, so the drawing loop and IconAtlas::cell must keep to the same
 * numbering.
 */
#include "engine/render/Icons.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine::render {

namespace {

constexpr int kSamples = 4;  // per axis, for smooth edges
// Counts on Heart being the first icon and ArrowDown the last, with no gaps; a new icon belongs
// between them to get a cell.
constexpr int kIconCount = static_cast<int>(SpriteShape::ArrowDown) - static_cast<int>(SpriteShape::Heart) + 1;

// Counts the edges that a ray from p towards greater x crosses: an odd number means inside. The
// points may run either way round.
bool inPolygon(Vec2 p, std::initializer_list<Vec2> polygon) {
    bool inside = false;
    const Vec2* points = polygon.begin();
    const std::size_t n = polygon.size();
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = points[i], b = points[j];
        // The first test passes only for an edge with ends on different sides of p.y, so the
        // division never meets a zero height. A corner on the ray is not counted twice where the
        // outline passes through it.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Measures the distance to a box shrunk by the radius, then takes the radius off. For a box from
// -1 to 1 with radius 0.5, the corner (1, 1) gives 0.71 - 0.5 = 0.21, outside, while (1, 0) gives
// 0, just inside.
bool inRoundRect(Vec2 p, Vec2 lo, Vec2 hi, float radius) {
    const Vec2 centre = (lo + hi) * 0.5f;
    const Vec2 half = (hi - lo) * 0.5f;
    const Vec2 q = glm::abs(p - centre) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius <= 0.0f;
}

// The icons on [-1, 1] squared, y up: the shade at a point, or nothing outside.
std::optional<float> iconShade(SpriteShape shape, Vec2 p) {
    switch (shape) {
    case SpriteShape::Heart: {
        // The bare curve runs from -1 to about 1.24 in y; scale and shift bring it to about -0.92
        // to 0.92, centred in the cell.
        const float x = p.x * 1.22f, y = p.y * 1.22f + 0.12f;
        const float a = x * x + y * y - 1.0f;
        if (a * a * a - x * x * y * y * y <= 0.0f) return 1.0f;
        return std::nullopt;
    }
    case SpriteShape::Coin: {
        const float r = glm::length(p);
        // The rings are tested from the outside in, so each test needs only its inner radius.
        if (r > 0.96f) return std::nullopt;
        if (r > 0.8f) return 0.72f;
        if (std::abs(p.x) < 0.13f && std::abs(p.y) < 0.45f) return 1.0f;
        return r > 0.66f ? 1.0f : 0.86f;
    }
    case SpriteShape::Lock: {
        if (inRoundRect(p, {-0.72f, -0.92f}, {0.72f, 0.14f}, 0.16f)) {
            // The keyhole is a real hole with no coverage, not a darker shade, so what lies behind
            // the icon shows through.
            const bool keyhole =
                glm::length(p - Vec2(0.0f, -0.3f)) < 0.15f || (std::abs(p.x) < 0.07f && p.y < -0.3f && p.y > -0.66f);
            if (keyhole) return std::nullopt;
            return 1.0f;
        }
        const float r = glm::length(p - Vec2(0.0f, 0.14f));
        // Only the upper half of the ring is drawn. It starts at 0.14, the top of the body, so the
        // two meet without a gap.
        if (p.y >= 0.14f && r >= 0.34f && r <= 0.54f) return 0.8f;
        return std::nullopt;
    }
    case SpriteShape::Pause:
        if (std::abs(p.y) <= 0.8f && std::abs(p.x) >= 0.17f && std::abs(p.x) <= 0.6f) return 1.0f;
        return std::nullopt;
    case SpriteShape::Play:
        if (inPolygon(p, {{-0.6f, -0.82f}, {-0.6f, 0.82f}, {0.82f, 0.0f}})) return 1.0f;
        return std::nullopt;
    case SpriteShape::ArrowLeft:
    case SpriteShape::ArrowRight:
    case SpriteShape::ArrowUp:
    case SpriteShape::ArrowDown: {
        // Drawn pointing right, the point turned to the arrow's direction first.
        Vec2 q = p;
        if (shape == SpriteShape::ArrowLeft) q = {-p.x, p.y};
        // Swapping the axes mirrors rather than turns, which looks the same because the arrow is
        // symmetrical about its length. The up arrow's tip (0, 0.9) becomes (0.9, 0).
        if (shape == SpriteShape::ArrowUp) q = {p.y, p.x};
        if (shape == SpriteShape::ArrowDown) q = {-p.y, p.x};
        if (q.x >= -0.85f && q.x <= 0.1f && std::abs(q.y) <= 0.24f) return 1.0f;
        if (inPolygon(q, {{0.05f, -0.72f}, {0.05f, 0.72f}, {0.9f, 0.0f}})) return 1.0f;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Averages `paint` (a colour at a point in pixels, y down, or nothing) over
// a few points of each pixel.
template <class Paint>
RgbaImage rasterise(int width, int height, Paint paint) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // The points are the centres of a 4 by 4 grid in the pixel: 0.125, 0.375,
                    // 0.625 and 0.875 along each axis.
                    const Vec2 at{static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples,
                                  static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples};
                    if (const std::optional<ColorRGBA> c = paint(at)) {
                        // Weighting by alpha and dividing by its sum below keeps empty points from
                        // darkening the edges. A pixel half covered in white stays 255 white, with
                        // alpha 128.
                        r += c->r * c->a;
                        g += c->g * c->a;
                        b += c->b * c->a;
                        a += c->a;
                    }
                }
            }
            std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            // A pixel that no point hit keeps its zeros, and the division by a is avoided.
            if (a > 0.0f) {
                out[0] = static_cast<std::uint8_t>(std::lround(std::clamp(r / a, 0.0f, 1.0f) * 255.0f));
                out[1] = static_cast<std::uint8_t>(std::lround(std::clamp(g / a, 0.0f, 1.0f) * 255.0f));
                out[2] = static_cast<std::uint8_t>(std::lround(std::clamp(b / a, 0.0f, 1.0f) * 255.0f));
            }
            out[3] = static_cast<std::uint8_t>(std::lround(std::clamp(a / (kSamples * kSamples), 0.0f, 1.0f) * 255.0f));
        }
    }
    return image;
}

}  // namespace

std::uint8_t RgbaImage::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
}

bool isIcon(SpriteShape shape) {
    // Lists the shapes that are not icons, so any other enumerator counts as one.
    return shape != SpriteShape::Rect && shape != SpriteShape::RoundRect && shape != SpriteShape::Circle;
}

IconAtlas iconAtlasLayout() {
    IconAtlas atlas;
    // Rounds up to give a part-filled last row its full height: nine icons in four columns take 3
    // rows.
    const int rows = (kIconCount + IconAtlas::kColumns - 1) / IconAtlas::kColumns;
    atlas.width = IconAtlas::kIconCell * IconAtlas::kColumns;
    atlas.height = IconAtlas::kIconCell * rows;
    return atlas;
}

IconAtlas buildIconAtlas() {
    IconAtlas atlas = iconAtlasLayout();
    const int cell = IconAtlas::kIconCell;
    atlas.shadeCoverage.assign(static_cast<std::size_t>(atlas.width) * atlas.height * 2, 0);
    // A margin keeps filtering from bleeding one icon into the next.
    const float margin = 3.0f;
    for (int i = 0; i < kIconCount; ++i) {
        const auto shape = static_cast<SpriteShape>(static_cast<int>(SpriteShape::Heart) + i);
        const RgbaImage icon = rasterise(cell, cell, [&](Vec2 px) -> std::optional<ColorRGBA> {
            // Maps pixels 3 to 125 of the 128-pixel cell onto -1 to 1 and turns y upward; pixel 64
            // lands on 0.
            const Vec2 p{(px.x - margin) / (cell - 2 * margin) * 2.0f - 1.0f,
                         1.0f - (px.y - margin) / (cell - 2 * margin) * 2.0f};
            // The shade goes into all three channels at full alpha, so after averaging red holds
            // the shade and alpha the coverage alone.
            if (const std::optional<float> shade = iconShade(shape, p)) return ColorRGBA{*shade, *shade, *shade, 1.0f};
            return std::nullopt;
        });
        const int ox = (i % IconAtlas::kColumns) * cell;
        const int oy = (i / IconAtlas::kColumns) * cell;
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                const std::uint8_t* in = &icon.pixels[(static_cast<std::size_t>(y) * cell + x) * 4];
                std::uint8_t* out = &atlas.shadeCoverage[(static_cast<std::size_t>(oy + y) * atlas.width + ox + x) * 2];
                out[0] = in[0];
                out[1] = in[3];
            }
        }
    }
    return atlas;
}

bool IconAtlas::cell(SpriteShape shape, float uv[4]) const {
    // An atlas without a size would divide by zero below; one from iconAtlasLayout is enough.
    if (!isIcon(shape) || width == 0) return false;
    const int i = static_cast<int>(shape) - static_cast<int>(SpriteShape::Heart);
    const int column = i % kColumns, row = i / kColumns;
    const float x = static_cast<float>(column * kIconCell);
    const float y = static_cast<float>(row * kIconCell);
    uv[0] = x / static_cast<float>(width);
    uv[1] = y / static_cast<float>(height);
    uv[2] = (x + kIconCell) / static_cast<float>(width);
    uv[3] = (y + kIconCell) / static_cast<float>(height);
    return true;
}

std::uint8_t IconAtlas::coverageAt(SpriteShape shape, int x, int y) const {
    float uv[4];
    // cell must run first, as it fills uv; when it fails, uv is never read. An atlas from
    // iconAtlasLayout has no pixels to look up here, so use one from buildIconAtlas.
    if (!cell(shape, uv) || x < 0 || y < 0 || x >= kIconCell || y >= kIconCell) return 0;
    // Rounding recovers the whole pixel offset from the float fraction; cutting off could land one
    // pixel short.
    const int ox = static_cast<int>(std::lround(uv[0] * static_cast<float>(width)));
    const int oy = static_cast<int>(std::lround(uv[1] * static_cast<float>(height)));
    return shadeCoverage[(static_cast<std::size_t>(oy + y) * width + ox + x) * 2 + 1];
}

RgbaImage windowIcon(int size) {
    const float s = static_cast<float>(size);
    const ColorRGBA top{0.16f, 0.55f, 0.95f, 1.0f};
    const ColorRGBA bottom{0.1f, 0.3f, 0.75f, 1.0f};
    const ColorRGBA arrow{1.0f, 0.82f, 0.2f, 1.0f};
    return rasterise(size, size, [&](Vec2 px) -> std::optional<ColorRGBA> {
        const Vec2 p{px.x / s * 2.0f - 1.0f, 1.0f - px.y / s * 2.0f};
        if (!inRoundRect(p, {-0.96f, -0.96f}, {0.96f, 0.96f}, 0.34f)) return std::nullopt;
        // An arrow swept up and to the right, the way a runner leaves the screen.
        const Vec2 q = glm::mat2(0.7071f, -0.7071f, 0.7071f, 0.7071f) * p;
        // q is p turned by 45 degrees, so the diagonal point (0.5, 0.5) is tested as (0.71, 0)
        // against an arrow that points right.
        if ((q.x >= -0.65f && q.x <= 0.05f && std::abs(q.y) <= 0.17f) ||
            inPolygon(q, {{0.0f, -0.5f}, {0.0f, 0.5f}, {0.68f, 0.0f}}))
            return arrow;
        const float t = (p.y + 1.0f) * 0.5f;
        return ColorRGBA{bottom.r + (top.r - bottom.r) * t, bottom.g + (top.g - bottom.g) * t,
                         bottom.b + (top.b - bottom.b) * t, 1.0f};
    });
}

RgbaImage pointerImage(std::string_view name) {
    const ColorRGBA black{0.0f, 0.0f, 0.0f, 1.0f};
    const ColorRGBA white{1.0f, 1.0f, 1.0f, 1.0f};
    if (name == "arrow") {
        return rasterise(32, 32, [&](Vec2 p) -> std::optional<ColorRGBA> {
            // The white shape lies within the black one and must be tested first, or black would
            // cover it. Points are in pixels with y down, so the outline's tip is the picture's
            // top left.
            if (inPolygon(p, {{1.3f, 3.0f},
                              {1.3f, 19.0f},
                              {5.4f, 15.2f},
                              {9.6f, 24.2f},
                              {11.5f, 23.3f},
                              {7.5f, 14.6f},
                              {13.0f, 14.6f}}))
                return white;
            if (inPolygon(p, {{0.0f, 0.0f},
                              {0.0f, 22.0f},
                              {5.0f, 17.5f},
                              {9.0f, 26.5f},
                              {13.5f, 24.5f},
                              {9.5f, 16.0f},
                              {16.5f, 16.0f}}))
                return black;
            return std::nullopt;
        });
    }
    if (name == "hand") {
        return rasterise(32, 32, [&](Vec2 p) -> std::optional<ColorRGBA> {
            // Finger and palm are joined by the or, so no black line is drawn where they overlap.
            const bool inner = inRoundRect(p, {10.2f, 1.2f}, {14.8f, 16.0f}, 2.3f) ||
                               inRoundRect(p, {4.2f, 11.2f}, {23.8f, 28.8f}, 4.0f);
            if (inner) return white;
            const bool outer = inRoundRect(p, {9.0f, 0.0f}, {16.0f, 16.0f}, 3.5f) ||
                               inRoundRect(p, {3.0f, 10.0f}, {25.0f, 30.0f}, 5.0f);
            if (outer) return black;
            return std::nullopt;
        });
    }
    return {};
}

}  // namespace engine::render
