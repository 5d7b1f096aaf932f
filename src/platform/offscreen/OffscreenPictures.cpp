/*
 * Sets up an off-screen renderer at a fixed quality level, then turns each requested picture into
 * a draw followed by a PNG write.
 */
#include "platform/offscreen/OffscreenPictures.h"

#include "engine/render/Screenshot.h"

namespace platform {

std::unique_ptr<OffscreenPictures> OffscreenPictures::create(engine::app::ScreenSize screen,
                                                             engine::render::Quality quality, std::string& whyNot) {
    auto renderer = engine::render::OffscreenRenderer::create(screen.width, screen.height, whyNot);
    if (!renderer) return nullptr;
    renderer->renderer().setQuality(engine::render::QualityGovernor::fixedLevel(quality));
    // The constructor is private, so std::make_unique could not reach it; the new object takes
    // over the renderer.
    return std::unique_ptr<OffscreenPictures>(new OffscreenPictures(std::move(renderer)));
}

bool OffscreenPictures::take(engine::Scene& scene, const std::string& path, std::string& error) {
    return engine::render::writePng(path, renderer_->draw(scene), renderer_->width(), renderer_->height(), error);
}

}  // namespace platform
