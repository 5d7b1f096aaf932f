// An off-screen picture to draw into: colour and depth buffers of a fixed
// size, multisampled when asked for and the driver allows (the renderer
// smooths its own edges, so it need not be), and read back as rows of RGBA
// bytes.
#pragma once

#include "engine/render/GlHeaders.h"

#include <cstdint>
#include <vector>

namespace engine::render {

class FrameTarget {
public:
    // Needs a current context; `samples` 0 or 1 draws without multisampling.
    FrameTarget(int width, int height, int samples = 0);
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // False when the driver refused the buffers; nothing can be drawn then.
    bool complete() const { return complete_; }

    // Makes it the framebuffer that drawing goes to.
    void bind() const;
    // The picture, top row first, 4 bytes a pixel.
    std::vector<std::uint8_t> readPixels() const;

private:
    int width_;
    int height_;
    bool complete_ = false;
    GLuint drawFramebuffer_ = 0;
    GLuint resolveFramebuffer_ = 0;  // only with multisampling
    GLuint colour_ = 0;
    GLuint depth_ = 0;
    GLuint resolveColour_ = 0;
};

// Reads the bound read framebuffer into rows of RGBA bytes, top row first.
std::vector<std::uint8_t> readFramebuffer(int width, int height);

}  // namespace engine::render
