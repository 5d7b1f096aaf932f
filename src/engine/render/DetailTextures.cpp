#include "engine/render/DetailTextures.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// A fixed integer hash: the same texel on every machine and every start.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

float unit(std::uint32_t h) { return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff); }

int wrap(int i, int period) { return ((i % period) + period) % period; }

// Value noise on a lattice of `period` cells across the layer, wrapping at
// its edges; u and v in [0, 1).
float valueNoise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const auto at = [&](int i, int j) {
        return unit(
            hash(static_cast<std::uint32_t>(wrap(i, period)), static_cast<std::uint32_t>(wrap(j, period)), seed));
    };
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const float bottom = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float top = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return bottom + (top - bottom) * sy;
}

// Four octaves, 0 to 1.
float fbm(float u, float v, int period, std::uint32_t seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int octave = 0; octave < 4; ++octave) {
        sum += weight * valueNoise(u, v, period << octave, seed + static_cast<std::uint32_t>(octave));
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

// 0 on a line at `edge` (a multiple of 1 / cells), rising to 1 over `width`
// of the layer: the grooves between tiles and boards.
float groove(float t, int cells, float width) {
    const float f = t * static_cast<float>(cells);
    const float d = std::min(f - std::floor(f), std::ceil(f) - f) / static_cast<float>(cells);
    return std::clamp(d / width, 0.0f, 1.0f);
}

struct Texel {
    float blend = 0.0f;   // toward the texture colour
    float bright = 1.0f;  // multiplies the colour
};

Texel stripes(float u, float) { return {u >= 0.5f ? 1.0f : 0.0f, 1.0f}; }

Texel checker(float u, float v) { return {(u >= 0.5f) != (v >= 0.5f) ? 1.0f : 0.0f, 1.0f}; }

// One rise and fall per repeat; the renderer halves the material's v scale
// so that the ramp spans two units as it always did.
Texel gradient(float, float v) { return {1.0f - std::abs(v * 2.0f - 1.0f), 1.0f}; }

Texel noise(float u, float v) { return {fbm(u, v, 4, 11u), 0.9f + 0.1f * valueNoise(u, v, 32, 12u)}; }

// Two by two tiles per repeat, matching the checker's cells, each a little
// different from its neighbours, with grout between them.
Texel tiles(float u, float v) {
    const int cells = 2;
    const auto tu = static_cast<std::uint32_t>(u * cells), tv = static_cast<std::uint32_t>(v * cells);
    const float tone = ((tu + tv) % 2 == 0 ? 0.0f : 0.55f) + 0.25f * unit(hash(tu, tv, 21u));
    const float grout = std::min(groove(u, cells, 0.018f), groove(v, cells, 0.018f));
    const float speckle = 0.94f + 0.06f * valueNoise(u, v, 16, 22u);
    return {tone, (0.62f + 0.38f * grout) * speckle};
}

// Two boards across each repeat (like the stripes), running along v, their
// ends staggered, with a grain of stretched noise.
Texel planks(float u, float v) {
    const int boards = 2;
    const auto board = static_cast<std::uint32_t>(u * boards);
    const float shift = 0.5f * static_cast<float>(board % 2);
    const float along = v + shift - std::floor(v + shift);
    const float grain = 0.35f * valueNoise(u, along, 8, 31u + board) +
                        0.65f * (0.5f + 0.5f * std::sin(2.0f * kPi * (u * 24.0f + 2.0f * fbm(u, along, 2, 32u))));
    const float tone = (board % 2 == 0 ? 0.1f : 0.5f) + 0.15f * unit(hash(board, 0u, 33u)) + 0.35f * grain;
    const float seam = std::min(groove(u, boards, 0.012f), groove(along, 1, 0.008f));
    return {std::clamp(tone, 0.0f, 1.0f), 0.6f + 0.4f * seam};
}

// Rounded stones: the nearest of jittered cell points, darkened where a
// second point is almost as near (the joints).
Texel stone(float u, float v) {
    const int cells = 4;
    const float x = u * cells, y = v * cells;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    float nearest = 1e9f, second = 1e9f;
    std::uint32_t id = 0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const auto wx = static_cast<std::uint32_t>(wrap(cx + i, cells));
            const auto wy = static_cast<std::uint32_t>(wrap(cy + j, cells));
            const float px = static_cast<float>(cx + i) + 0.15f + 0.7f * unit(hash(wx, wy, 41u));
            const float py = static_cast<float>(cy + j) + 0.15f + 0.7f * unit(hash(wx, wy, 42u));
            const float d = std::hypot(px - x, py - y);
            if (d < nearest) {
                second = nearest;
                nearest = d;
                id = wx + wy * cells;
            } else if (d < second) {
                second = d;
            }
        }
    }
    const float joint = std::clamp((second - nearest) / 0.12f, 0.0f, 1.0f);
    const float rough = 0.9f + 0.1f * valueNoise(u, v, 16, 43u);
    return {0.15f + 0.7f * unit(hash(id, 1u, 44u)), (0.55f + 0.45f * joint) * rough};
}

// A coin's face (caps map the disc onto the square): a raised rim, a ring and
// a five-pointed star, each edged with a dark line so that they read as
// stamped. The layer's border is the rim, which the coin's edge samples.
Texel emblem(float u, float v) {
    const float x = u * 2.0f - 1.0f, y = v * 2.0f - 1.0f;
    const float r = std::hypot(x, y);
    const auto edge = [](float d, float width) { return std::clamp(std::abs(d) / width, 0.0f, 1.0f); };
    // The star: its outline's radius at this angle, between the inner and outer points.
    const float angle = std::atan2(x, y);
    const float sector = 2.0f * kPi / 5.0f;
    const float a = std::abs(angle - sector * std::round(angle / sector)) / (sector * 0.5f);  // 0 at a point
    const float outer = 0.5f, inner = 0.21f;
    const float starRadius = outer + (inner - outer) * a;
    const bool inStar = r < starRadius;
    const bool inRing = r > 0.68f && r < 0.74f;
    const bool inRim = r > 0.86f;
    const float blend = inStar || inRing || inRim ? 1.0f : 0.0f;
    const float line = std::min(
        {edge(r - starRadius, 0.035f), edge(r - 0.68f, 0.025f), edge(r - 0.74f, 0.025f), edge(r - 0.86f, 0.03f)});
    return {blend, 0.6f + 0.4f * line};
}

Texel texelOf(TexturePattern pattern, float u, float v) {
    switch (pattern) {
    case TexturePattern::Stripes: return stripes(u, v);
    case TexturePattern::Checker: return checker(u, v);
    case TexturePattern::Gradient: return gradient(u, v);
    case TexturePattern::Noise: return noise(u, v);
    case TexturePattern::Tiles: return tiles(u, v);
    case TexturePattern::Planks: return planks(u, v);
    case TexturePattern::Stone: return stone(u, v);
    case TexturePattern::Emblem: return emblem(u, v);
    case TexturePattern::None: break;
    }
    return {};
}

std::uint8_t byte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::vector<std::uint8_t> detailLayer(TexturePattern pattern) {
    std::vector<std::uint8_t> texels;
    texels.reserve(std::size_t{kDetailSize} * kDetailSize * 2);
    for (int y = 0; y < kDetailSize; ++y) {
        for (int x = 0; x < kDetailSize; ++x) {
            // Texel centres, so that a pattern split at one half falls between texels.
            const float u = (static_cast<float>(x) + 0.5f) / kDetailSize;
            const float v = (static_cast<float>(y) + 0.5f) / kDetailSize;
            const Texel t = texelOf(pattern, u, v);
            texels.push_back(byte(t.blend));
            texels.push_back(byte(t.bright));
        }
    }
    return texels;
}

std::vector<std::uint8_t> detailLayers() {
    std::vector<std::uint8_t> all;
    for (int layer = 0; layer < kDetailLayers; ++layer) {
        const std::vector<std::uint8_t> one = detailLayer(static_cast<TexturePattern>(layer));
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

}  // namespace engine::render
