/*
 * Builds a texture's smaller levels by averaging bytes and hands each level to GL in turn.
 * uploadWithMipmaps sends the current level, asks halvedLevel for the next and stops when that
 * comes back empty, which is how a 1 x 1 level ends the chain. Array layers are averaged
 * separately, and their number stays the same on every level.
 */
#include "engine/render/Mipmaps.h"

#include <algorithm>
#include <cstddef>

namespace engine::render {

std::vector<std::uint8_t> halvedLevel(const std::vector<std::uint8_t>& texels, int width, int height, int layers,
                                      int channels) {
    if (width < 1 || height < 1 || layers < 1 || channels < 1 || (width == 1 && height == 1)) return {};
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const auto c = static_cast<std::size_t>(channels);
    if (texels.size() < w * h * static_cast<std::size_t>(layers) * c) return {};
    const std::size_t halfW = std::max<std::size_t>(w / 2, 1), halfH = std::max<std::size_t>(h / 2, 1);
    std::vector<std::uint8_t> out(halfW * halfH * static_cast<std::size_t>(layers) * c);
    for (std::size_t layer = 0; layer < static_cast<std::size_t>(layers); ++layer) {
        const std::uint8_t* from = texels.data() + layer * w * h * c;
        std::uint8_t* to = out.data() + layer * halfW * halfH * c;
        for (std::size_t y = 0; y < halfH; ++y) {
            // The clamp matters only for a side of 1, where both samples fall on texel 0. A side
            // of 5 halves to 2 and reads 0 to 3.
            const std::size_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (std::size_t x = 0; x < halfW; ++x) {
                const std::size_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                for (std::size_t k = 0; k < c; ++k) {
                    const auto at = [&](std::size_t tx, std::size_t ty) {
                        return static_cast<unsigned>(from[(ty * w + tx) * c + k]);
                    };
                    // Adding 2 before dividing rounds to nearest: 1, 2, 2, 2 sum to 7 and give 2,
                    // where plain division would give 1.
                    to[(y * halfW + x) * c + k] =
                        static_cast<std::uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                }
            }
        }
    }
    return out;
}

void uploadWithMipmaps(GLenum target, GLint internalFormat, GLenum format, int channels, int width, int height,
                       int layers, const std::vector<std::uint8_t>& texels) {
    // Rows are packed without padding, while GL by default expects each to start on a multiple of
    // 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> smaller;  // the levels below the first, each made from the one above
    const std::vector<std::uint8_t>* level = &texels;
    for (GLint at = 0;; ++at) {
        if (target == GL_TEXTURE_2D_ARRAY) {
            glTexImage3D(target, at, internalFormat, width, height, layers, 0, format, GL_UNSIGNED_BYTE, level->data());
        } else {
            glTexImage2D(target, at, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, level->data());
        }
        // `level` may point at `smaller` itself; the new level is complete before the assignment
        // replaces the old one.
        smaller = halvedLevel(*level, width, height, layers, channels);
        if (smaller.empty()) break;
        level = &smaller;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}

}  // namespace engine::render
