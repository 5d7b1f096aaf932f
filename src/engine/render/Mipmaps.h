// A texture's mipmap chain made on the CPU and uploaded level by level. A
// software rasteriser's own glGenerateMipmap draws every level with a
// shader it first has to compile, which took some 130 ms for the pattern
// texture and as long again for the icon atlas, all before the first
// pictures; halving bytes here takes a millisecond or two.
#pragma once

#include "engine/render/GlHeaders.h"

#include <cstdint>
#include <vector>

namespace engine::render {

// The level below one of `layers` layers of `width` x `height` texels,
// `channels` bytes a texel: half as wide and high (at least 1), each texel
// the rounded mean of the 2 x 2 it covers (an odd last row or column is
// left out; a side of 1 counts its texel twice). Empty for input shorter
// than its sizes say or a level that is already 1 x 1.
std::vector<std::uint8_t> halvedLevel(const std::vector<std::uint8_t>& texels, int width, int height, int layers,
                                      int channels);

// Level 0 and every level below it down to 1 x 1 into the texture bound to
// `target` (GL_TEXTURE_2D, or GL_TEXTURE_2D_ARRAY with `layers` layers),
// unsigned bytes of `format` with `channels` to a texel.
void uploadWithMipmaps(GLenum target, GLint internalFormat, GLenum format, int channels, int width, int height,
                       int layers, const std::vector<std::uint8_t>& texels);

}  // namespace engine::render
