// Draws a whole frame of a scene: the cameras' 3D view, then the interface
// over it. Used by the window and by off-screen pictures alike.
#pragma once

#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"

namespace engine::render {

class Renderer {
public:
    // Needs a current context; throws ShaderError.
    explicit Renderer(GlApi api) : scene_(api), interface_(api) {}

    // Into the bound framebuffer of `width` x `height` pixels.
    void drawFrame(Scene& scene, int width, int height) {
        scene_.prepare(scene);
        scene_.draw(scene, width, height);
        interface_.draw(scene, width, height);
    }

    const SceneRenderer& sceneRenderer() const { return scene_; }
    const UiRenderer& interfaceRenderer() const { return interface_; }

private:
    SceneRenderer scene_;
    UiRenderer interface_;
};

}  // namespace engine::render
