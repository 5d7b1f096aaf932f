/*
 * Draws scenes into an off-screen target, either as pixels to read back or as a frame that is only
 * finished. create makes the context first, since it has to be current for the GL work that
 * follows, and returns null with a reason if a step fails. prepare must come before drawPrepared,
 * which draws what was handed over.
 */
#include "engine/render/OffscreenRenderer.h"

namespace engine::render {

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(int width, int height, std::string& whyNot, int samples,
                                                             GlApi preferred) {
    std::unique_ptr<OffscreenRenderer> result(new OffscreenRenderer());
    result->context_ = OffscreenContext::create(whyNot, preferred);
    if (!result->context_) return nullptr;
    result->target_ = std::make_unique<FrameTarget>(width, height, samples);
    if (!result->target_->complete()) {
        whyNot = "the driver refused an off-screen picture of " + std::to_string(width) + " x " +
                 std::to_string(height) + " pixels";
        return nullptr;
    }
    try {
        // Takes the API the context really got, which can differ from `preferred`.
        result->renderer_ = std::make_unique<Renderer>(result->context_->api());
    } catch (const ShaderError& e) {
        whyNot = e.what();
        return nullptr;
    }
    return result;
}

std::vector<std::uint8_t> OffscreenRenderer::draw(Scene& scene) {
    prepare(scene);
    return drawPrepared();
}

void OffscreenRenderer::prepare(Scene& scene) {
    renderer_->prepare(scene, target_->width(), target_->height());
    renderer_->handOver();
}

std::vector<std::uint8_t> OffscreenRenderer::drawPrepared() {
    context_->makeCurrent();
    target_->bind();
    renderer_->draw(target_->width(), target_->height());
    return target_->readPixels();
}

void OffscreenRenderer::drawFrame(Scene& scene) {
    context_->makeCurrent();
    target_->bind();
    renderer_->drawFrame(scene, target_->width(), target_->height());
    // No pixels are read here, so this call is what waits for the drawing to complete.
    glFinish();
}

}  // namespace engine::render
