// Pictures of a scene without a window: an off-screen context, a frame
// target of the screen's size and the renderer, together. Headless runs
// take their screenshots with it; drawing tests look at its pixels.
#pragma once

#include "engine/render/FrameTarget.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>

namespace engine::render {

class OffscreenRenderer {
public:
    // Null, with the reason in `whyNot`, when no off-screen context or
    // frame target can be made. `samples` as for FrameTarget; `preferred`
    // as for OffscreenContext.
    static std::unique_ptr<OffscreenRenderer> create(int width, int height, std::string& whyNot, int samples = 0,
                                                     GlApi preferred = GlApi::Desktop);

    // Draws the scene as it is now; returns rows top first, 4 bytes a pixel.
    std::vector<std::uint8_t> draw(Scene& scene);
    // Draws it and waits for the drawing to finish, reading nothing back.
    void drawFrame(Scene& scene);
    // draw in two halves (see Renderer::prepare): the picture prepared and
    // handed over, then drawn, which may happen on a thread that holds the
    // context while the scene goes on.
    void prepare(Scene& scene);
    std::vector<std::uint8_t> drawPrepared();

    int width() const { return target_->width(); }
    int height() const { return target_->height(); }
    Renderer& renderer() { return *renderer_; }
    GlApi api() const { return context_->api(); }
    const OffscreenContext& context() const { return *context_; }

private:
    OffscreenRenderer() = default;

    // Declared in the order they are made; destroyed in reverse, GL objects
    // before their context.
    std::unique_ptr<OffscreenContext> context_;
    std::unique_ptr<FrameTarget> target_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace engine::render
