// Draws the interface over the 3D view: every active object's SpriteWidget
// and TextLabel, in drawing order, at its place on the canvas (its world
// position read as canvas pixels, turned and scaled with it), faded by its
// interface alpha. All of it goes to the GPU as one batch of quads.
#pragma once

#include "engine/ui/Canvas.h"
#include "engine/render/Icons.h"
#include "engine/render/Shaders.h"
#include "engine/render/TextAtlas.h"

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

    // Over whatever the bound framebuffer (`width` x `height`) holds.
    void draw(const Scene& scene, int width, int height);

    int lastQuadCount() const { return quads_; }

private:
    struct Vertex {
        Vec2 position;
        Vec2 uv;
        ColorRGBA color;
        ColorRGBA outline;
        glm::vec4 shape;
    };

    void addSprite(SceneObject object, const SpriteWidget& sprite);
    void addLabel(SceneObject object, const TextLabel& label);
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
    int quads_ = 0;
};

}  // namespace engine::render
