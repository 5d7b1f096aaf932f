// Draws a whole frame of a scene: the cameras' 3D view, then the interface
// over it. Used by the window and by off-screen pictures alike.
//
// The 3D view's edges are smoothed by fins along them (MeshFins.h), which
// cost a software rasteriser or a weak GPU only the pixels on an edge,
// where multisampling or a post-process pass pays for every pixel. The
// interface is drawn after it, straight to the output: its text and shapes
// smooth their own edges.
// The 3D view is not drawn at all while an opaque interface layer (the fade
// mask between runs) covers the screen.
#pragma once

#include "engine/render/FrameProfiler.h"
#include "engine/render/QualityGovernor.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"

#include <atomic>

namespace engine::render {

class Renderer {
public:
    // Needs a current context; throws ShaderError.
    explicit Renderer(GlApi api);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Into the framebuffer bound when called, of `width` x `height` pixels:
    // prepare and draw at once.
    void drawFrame(Scene& scene, int width, int height);
    // A frame in three steps. prepare reads the scene and makes no GL call;
    // handOver makes what it prepared the picture that draw draws; draw
    // makes the GL calls from that alone, never reading the scene. So the
    // game's thread can step and prepare its next frame while another
    // thread, holding the context, draws this one (DrawingThread); only
    // handOver must wait until no draw is running. The setters below take
    // effect from the next prepare. The timing mode draws in place.
    void prepare(Scene& scene, int width, int height);
    void handOver();
    void draw(int width, int height);

    // On by default; off draws the 3D view with hard edges (for comparing
    // costs and pictures).
    void setEdgeSmoothing(bool on) { scene_.setEdgeFins(on); }
    bool edgeSmoothing() const { return scene_.edgeFins(); }
    // The 3D view's resolution as a share of the output's, 0.25 to 1 (1 by
    // default); below 1 it is drawn into a texture and scaled up, filtered.
    void setSceneScale(float scale);
    float sceneScale() const { return sceneScale_; }
    // Scale, smoothing and shadows together, as the quality governor chose them.
    void setQuality(const QualityLevel& level);

    // The timing mode (see FrameProfiler): null turns it off.
    void setProfiler(FrameProfiler* profiler, SceneRenderer::KindOf kindOf = {});

    const SceneRenderer& sceneRenderer() const { return scene_; }
    const UiRenderer& interfaceRenderer() const { return interface_; }

private:
    // The 3D view's own colour texture and depth buffer.
    struct SceneTexture {
        GLuint framebuffer = 0, colour = 0, depth = 0;
        int width = 0, height = 0;
    };
    void fitSceneTexture(int width, int height);
    void releaseSceneTexture();

    SceneRenderer scene_;
    UiRenderer interface_;
    ShaderProgram copyProgram_;
    GLuint emptyVao_ = 0;
    SceneTexture texture_;
    // The driver made no scene texture: drawn straight, full size. Set while
    // drawing, read while preparing.
    std::atomic<bool> textureFailed_ = false;
    // How a prepared frame is drawn; one prepared while the other is drawn.
    struct Plan {
        bool covered = false;  // by an opaque interface layer, of this colour
        ColorRGBA cover;
        bool viaTexture = false;  // the 3D view drawn into the texture
    };
    Plan plans_[2];
    std::size_t next_ = 0;
    float sceneScale_ = 1.0f;
    FrameProfiler* profiler_ = nullptr;  // not owned
};

}  // namespace engine::render
