// Draws the interface over the 3D view: every active object's SpriteWidget
// and TextLabel, in drawing order, at its place on the canvas (its world
// position read as canvas pixels, turned and scaled with it), faded by its
// interface alpha, and a ring around the control that holds the keyboard
// focus.
//
// Built for a software rasteriser, where every pixel's shading is paid on
// the CPU: each kind of quad (flat colour, rounded box, icon, glyph,
// outlined glyph) has a program of its own, as a shader that branched on
// the kind would run every branch for every pixel; quads are gathered into
// one batch per kind wherever drawing order allows (a quad joins an earlier
// batch of its kind when nothing drawn in between overlaps it), so the
// title's six windows and their text are three calls. A large box is cut
// into a flat inside and a rim that works out its smooth edge, and a
// glyph's quad is cut to where its distance field can show. Nothing at alpha 0 is drawn; a rectangle that covers the
// whole screen (a fade mask, an overlay) is cut to the screen and shaded flat; and an opaque one hides everything drawn
// before it, the 3D view included, so the caller clears to its colour instead.
#pragma once

#include "engine/core/BackgroundJobs.h"
#include "engine/render/FrameProfiler.h"
#include "engine/render/Icons.h"
#include "engine/render/Shaders.h"
#include "engine/render/TextAtlas.h"
#include "engine/ui/Canvas.h"

#include <future>
#include <vector>

namespace engine::render {

class UiRenderer {
public:
    // Needs a current context. Loads the interface font; without one, labels
    // are left out (and a warning is logged). Each kind's program is made
    // the first time a frame draws that kind (the title's first pictures,
    // under the opaque fade, wait for none), so draw throws ShaderError
    // when the driver refuses one.
    explicit UiRenderer(GlApi api);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Gathers the interface for a screen of `width` x `height` pixels,
    // without a GL call (see SceneRenderer::prepare).
    void prepare(const Scene& scene, int width, int height);
    // True when prepare found an opaque sprite over the whole screen: what
    // lies under it, the 3D view included, need not be drawn, and the screen
    // is cleared to coverColour() instead of drawing that sprite.
    bool coversScreen() const { return covered_; }
    const ColorRGBA& coverColour() const { return cover_; }
    // Makes the interface last prepared the one draw draws (see
    // SceneRenderer::handOver).
    void handOver() { next_ ^= 1; }
    // What was handed over, over whatever the bound framebuffer holds.
    // With a profiler, each part of the interface (full-screen layers,
    // large panels, the rest) is its own call and section.
    void draw(int width, int height, FrameProfiler* profiler = nullptr);

    // Of the interface handed over.
    int lastQuadCount() const { return plans_[next_ ^ 1].quads; }
    // Its draw calls without a profiler.
    int lastBatchCount() const { return static_cast<int>(plans_[next_ ^ 1].calls.size()); }

private:
    struct Vertex {
        Vec2 position;
        Vec2 uv;
        ColorRGBA color;
        ColorRGBA outline;
        glm::vec4 shape;
    };

    // Each has a program of its own.
    enum class Kind { Flat, Box, Icon, Glyph, OutlinedGlyph };
    static constexpr int kKinds = 5;
    // What a quad is drawn as, for the timing mode's sections.
    enum class Part { Interface, Panel, Layer };
    struct Span {
        Part part;
        std::size_t firstQuad;  // within its batch
    };
    struct Bounds {
        Vec2 min, max;  // canvas pixels, where the quad lands
    };
    // Quads of one kind drawn in one call, in the order they came.
    struct Batch {
        Kind kind = Kind::Flat;
        std::vector<Vertex> vertices;
        std::vector<Bounds> bounds;  // per quad
        Bounds all;                  // of every quad
        std::vector<Span> spans;
    };

    void addSprite(SceneObject object, const SpriteWidget& sprite);
    void addBox(const glm::mat4& world, Vec2 half, float radius, const ColorRGBA& color, Part part);
    void addLabel(SceneObject object, const TextLabel& label);
    void addFocusRing(SceneObject control);
    void addQuad(Kind kind, Part part, const glm::mat4& world, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax,
                 const ColorRGBA& color, const ColorRGBA& outline, const glm::vec4& shape);
    Batch& batchFor(Kind kind, const Bounds& bounds);
    void clearBatches();
    // One draw call of a handed-over interface.
    struct Call {
        Kind kind = Kind::Flat;
        std::size_t firstQuad = 0;  // in the plan's vertices
        std::size_t quads = 0;
        std::vector<Span> spans;
    };
    // What drawing reads: one is prepared while the other is drawn.
    struct Plan {
        std::vector<Vertex> vertices;  // every call's, one after the other
        std::vector<Call> calls;
        CanvasFit fit;
        bool covered = false;
        ColorRGBA cover;
        int quads = 0;
        bool glyphsDue = false;            // the glyph atlas grew: upload `glyphs`
        std::vector<std::uint8_t> glyphs;  // its pixels as prepare left them
    };
    const ShaderProgram& program(Kind kind);
    void upload(Plan& plan);

    GlApi api_;
    ShaderProgram programs_[kKinds];  // made on first use
    GLint canvasToNdc_[kKinds] = {-1, -1, -1, -1, -1};
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GLuint glyphTexture_ = 0, iconTexture_ = 0;
    std::size_t indexCapacity_ = 0;  // quads the index buffer holds
    IconAtlas icons_;                // its layout; the pixels come from the background job
    BackgroundJobs background_;
    std::shared_future<std::vector<std::uint8_t>> iconPixels_;
    TextAtlas text_;
    std::vector<Batch> batches_;  // the first batchCount_ are this frame's; the rest keep their memory
    std::size_t batchCount_ = 0;
    std::vector<GlyphQuad> glyphs_;
    CanvasFit fit_;
    bool covered_ = false;
    ColorRGBA cover_;
    int quads_ = 0;
    Plan plans_[2];
    std::size_t next_ = 0;  // the plan prepare fills
};

}  // namespace engine::render
