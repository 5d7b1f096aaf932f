/*
 * Creates colour and depth-stencil renderbuffers, lets the renderer draw into them through one
 * framebuffer and copies the result back to memory. A multisampled target also has a second,
 * single-sample framebuffer, because glReadPixels cannot read multisampled storage: readPixels
 * blits into it first, while a plain target is read directly. The transfer and the row flip are in
 * readFramebuffer, which takes whatever read framebuffer is bound, so its caller binds one first.
 * The constructor and readPixels both leave the draw framebuffer bound.
 */
#include "engine/render/FrameTarget.h"

#include <algorithm>
#include <cstring>

namespace engine::render {

FrameTarget::FrameTarget(int width, int height, int samples)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::clamp(samples, 0, static_cast<int>(maxSamples));
    // One sample counts as none, so no resolve framebuffer is made for it. Where the driver allows
    // 4, a request for 8 becomes 4.
    if (samples == 1) samples = 0;

    glGenFramebuffers(1, &drawFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    // With 0 samples this equals glRenderbufferStorage, so one path serves both kinds of target.
    // Colour and depth must use the same count or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (samples > 0) {
        glGenFramebuffers(1, &resolveFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
        glGenRenderbuffers(1, &resolveColour_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
        complete_ = complete_ && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
}

FrameTarget::~FrameTarget() {
    const GLuint buffers[] = {colour_, depth_, resolveColour_};
    // GL ignores the name 0, so a target without multisampling needs no test here.
    glDeleteRenderbuffers(3, buffers);
    const GLuint framebuffers[] = {drawFramebuffer_, resolveFramebuffer_};
    glDeleteFramebuffers(2, framebuffers);
}

void FrameTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glViewport(0, 0, width_, height_);
}

std::vector<std::uint8_t> FrameTarget::readPixels() const {
    if (resolveFramebuffer_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
        // Resolving samples needs source and destination rectangles of the same size.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    }
    std::vector<std::uint8_t> pixels = readFramebuffer(width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    return pixels;
}

std::vector<std::uint8_t> readFramebuffer(int width, int height) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL counts rows from the bottom; pictures are stored from the top.
    std::vector<std::uint8_t> swap(row);
    // Rows are swapped from the outside in: of 5 rows, 0 and 4 then 1 and 3 change places, and row
    // 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return pixels;
}

}  // namespace engine::render
