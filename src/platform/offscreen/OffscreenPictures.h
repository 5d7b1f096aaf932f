// Pictures of a run without a window: the scene drawn off-screen (EGL, no
// display server) at the product's screen size and written as PNG files.
#pragma once

#include "engine/app/ProductIdentity.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/QualityGovernor.h"
#include "engine/scene/Scene.h"

#include <memory>
#include <string>

namespace platform {

class OffscreenPictures {
public:
    // Null, with the reason in `whyNot`, when nothing can be drawn off-screen.
    // Pictures stay the same from run to run: a fixed level, the best for auto.
    static std::unique_ptr<OffscreenPictures> create(engine::app::ScreenSize screen, engine::render::Quality quality,
                                                     std::string& whyNot);

    // Draws the scene as it is now into `path`; false with the reason in `error`.
    bool take(engine::Scene& scene, const std::string& path, std::string& error);

private:
    explicit OffscreenPictures(std::unique_ptr<engine::render::OffscreenRenderer> renderer)
        : renderer_(std::move(renderer)) {}

    std::unique_ptr<engine::render::OffscreenRenderer> renderer_;
};

}  // namespace platform
