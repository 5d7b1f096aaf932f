// Draws the interface over the 3D view: every active object's SpriteWidget
// and TextLabel, in drawing order, at its place on the canvas (its world
// position read as canvas pixels, turned and scaled with it), faded by its
// interface alpha, and a ring around the control that holds the keyboard
// focus. All of it goes to the GPU as one batch of quads.
//
// Only what shows is paid for: nothing at alpha 0; a rectangle that covers
// the whole screen (a fade mask, an overlay) is cut to the screen and
// shaded flat; and an opaque one hides everything drawn before it, the 3D
// view included, so the caller clears to its colour instead.
#pragma once

#include "engine/render/FrameProfiler.h"
#include "engine/render/Icons.h"
#include "engine/render/Shaders.h"
#include "engine/render/TextAtlas.h"
#include "engine/ui/Canvas.h"

#include <vector>

namespace engine::render {

class UiRenderer {
public:
    // Needs a current context; throws ShaderError. Loads the interface font;
    // without one, labels are left out (and a warning is logged).
    explicit UiRenderer(GlApi api);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Gathers the interface for a screen of `width` x `height` pixels.
    void prepare(const Scene& scene, int width, int height);
    // True when prepare found an opaque sprite over the whole screen: what
    // lies under it, the 3D view included, need not be drawn, and the screen
    // is cleared to coverColour() instead of drawing that sprite.
    bool coversScreen() const { return covered_; }
    const ColorRGBA& coverColour() const { return cover_; }
    // What prepare gathered, over whatever the bound framebuffer holds.
    // With a profiler, each kind of quad (full-screen layers, large panels,
    // the rest) is its own call and section.
    void draw(int width, int height, FrameProfiler* profiler = nullptr);

    int lastQuadCount() const { return quads_; }

private:
    struct Vertex {
        Vec2 position;
        Vec2 uv;
        ColorRGBA color;
        ColorRGBA outline;
        glm::vec4 shape;
    };

    // What a quad is drawn as, for the timing mode's sections.
    enum class Part { Interface, Panel, Layer };
    struct Span {
        Part part;
        std::size_t firstQuad;
    };

    void addSprite(SceneObject object, const SpriteWidget& sprite);
    void markPart(Part part);
    void addLabel(SceneObject object, const TextLabel& label);
    void addFocusRing(SceneObject control);
    void addQuad(const glm::mat4& world, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const ColorRGBA& color,
                 const ColorRGBA& outline, const glm::vec4& shape);
    void upload();

    ShaderProgram program_;
    GLint canvasToNdc_ = -1;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GLuint glyphTexture_ = 0, iconTexture_ = 0;
    std::size_t indexCapacity_ = 0;  // quads the index buffer holds
    IconAtlas icons_;
    TextAtlas text_;
    std::vector<Vertex> vertices_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<Span> spans_;
    CanvasFit fit_;
    bool covered_ = false;
    ColorRGBA cover_;
    int quads_ = 0;
};

}  // namespace engine::render
