#include "engine/render/UiRenderer.h"

#include "engine/core/Log.h"
#include "engine/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::render {

namespace {

constexpr float kBoxKind = 0.0f;
constexpr float kIconKind = 1.0f;
constexpr float kGlyphKind = 2.0f;
constexpr float kFlatKind = 3.0f;
// A sprite this large a part of the screen counts as a panel in the timing mode.
constexpr float kPanelShare = 0.05f;

ColorRGBA faded(ColorRGBA c, float alpha) {
    c.a *= alpha;
    return c;
}

GLuint makeTexture(GLenum format, int width, int height, const void* pixels, bool mipmaps) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RG ? GL_RG8 : GL_R8, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return texture;
}

}  // namespace

UiRenderer::UiRenderer(GlApi api) : program_(api, "interface", shaders::kUiVertex, shaders::kUiFragment) {
    canvasToNdc_ = program_.uniform("uCanvasToNdc");
    program_.use();
    glUniform1i(program_.uniform("uGlyphs"), 0);
    glUniform1i(program_.uniform("uIcons"), 1);

    bool loaded = false;
    for (const std::string& file : defaultFontFiles())
        if ((loaded = text_.loadFont(file))) break;
    if (!loaded) log::warn("interface text is not drawn: no font found at " + defaultFontFiles().front());

    icons_ = buildIconAtlas();
    iconTexture_ = makeTexture(GL_RG, icons_.width, icons_.height, icons_.shadeCoverage.data(), true);
    glyphTexture_ = makeTexture(GL_RED, TextAtlas::kSize, TextAtlas::kSize, text_.pixels().data(), false);
    text_.clearDirty();

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vertexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const auto attribute = [&](GLuint index, GLint count, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attribute(0, 2, offsetof(Vertex, position));
    attribute(1, 2, offsetof(Vertex, uv));
    attribute(2, 4, offsetof(Vertex, color));
    attribute(3, 4, offsetof(Vertex, outline));
    attribute(4, 4, offsetof(Vertex, shape));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteVertexArrays(1, &vao_);
    const GLuint textures[] = {glyphTexture_, iconTexture_};
    glDeleteTextures(2, textures);
}

void UiRenderer::addQuad(const glm::mat4& world, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const ColorRGBA& color,
                         const ColorRGBA& outline, const glm::vec4& shape) {
    // Boxes are shaded from their own pixel coordinates; the rest from the atlas.
    const bool box = shape.x == kBoxKind;
    const Vec2 corners[4] = {{min.x, max.y}, {max.x, max.y}, {max.x, min.y}, {min.x, min.y}};
    const Vec2 uvs[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 p = world * glm::vec4(corners[i], 0.0f, 1.0f);
        vertices_.push_back({Vec2(p), box ? corners[i] : uvs[i], color, outline, shape});
    }
}

void UiRenderer::markPart(Part part) {
    const std::size_t quad = vertices_.size() / 4;
    if (!spans_.empty() && spans_.back().firstQuad == quad) spans_.pop_back();
    if (spans_.empty() || spans_.back().part != part) spans_.push_back({part, quad});
}

void UiRenderer::addSprite(SceneObject object, const SpriteWidget& sprite) {
    const float alpha = sprite.color.a * sprite.alpha * object.effectiveAlpha();
    if (!(alpha > 0.0f)) return;
    const ColorRGBA color{sprite.color.r, sprite.color.g, sprite.color.b, std::min(alpha, 1.0f)};
    const Vec2 half = glm::abs(sprite.size) * 0.5f;
    if (!(half.x > 0.0f) || !(half.y > 0.0f)) return;
    const glm::mat4 world = object.localToWorld();
    float uv[4];
    if (icons_.cell(sprite.shape, uv)) {
        markPart(Part::Interface);
        addQuad(world, -half, half, {uv[0], uv[1]}, {uv[2], uv[3]}, color, color, {kIconKind, 0, 0, 0});
        return;
    }
    float radius = 0.0f;
    if (sprite.shape == SpriteShape::RoundRect) radius = std::min(0.2f * std::min(half.x, half.y) * 2.0f, 28.0f);
    if (sprite.shape == SpriteShape::Circle) radius = std::min(half.x, half.y);

    // The canvas area the screen shows, and the sprite's own when it is not turned.
    const Vec2 seen = fit_.screen / (2.0f * fit_.scale);
    const bool upright = world[0].y == 0.0f && world[1].x == 0.0f;
    const Vec2 centre = Vec2(world[3]);
    const Vec2 extent = half * Vec2(std::abs(world[0].x), std::abs(world[1].y));
    const Vec2 inner = extent - Vec2(radius * std::min(std::abs(world[0].x), std::abs(world[1].y)));
    if (upright && glm::all(glm::lessThanEqual(glm::abs(centre) + seen, inner))) {
        if (color.a >= 1.0f) {
            // Nothing drawn so far shows through it.
            vertices_.clear();
            spans_.clear();
            covered_ = true;
            cover_ = color;
            return;
        }
        // One flat quad of the screen's size: no edge to smooth, no pixel
        // drawn twice or off the screen.
        markPart(Part::Layer);
        addQuad(glm::mat4(1.0f), -seen, seen, {}, {}, color, color, {kFlatKind, 0, 0, 0});
        return;
    }
    markPart(4.0f * extent.x * extent.y >= kPanelShare * 4.0f * seen.x * seen.y ? Part::Panel : Part::Interface);
    // A pixel beyond the edge is drawn too, for its smoothed rim.
    const Vec2 grow{1.0f};
    addQuad(world, -half - grow, half + grow, {}, {}, color, color, {kBoxKind, half.x, half.y, radius});
}

void UiRenderer::addLabel(SceneObject object, const TextLabel& label) {
    const float alpha = object.effectiveAlpha();
    if (!(alpha > 0.0f) || label.text.empty()) return;
    layoutText(text_, label.runs(), label.fontSize, label.alignment, glyphs_);
    if (glyphs_.empty()) return;
    markPart(Part::Interface);
    const glm::mat4 world = object.localToWorld();
    const ColorRGBA outline = faded(label.outlineColor, alpha);
    const glm::vec4 shape{kGlyphKind, label.outline ? TextAtlas::kOutlineWidth : 0.0f, 0.0f, 0.0f};
    for (const GlyphQuad& g : glyphs_)
        addQuad(world, g.min, g.max, g.uvMin, g.uvMax, faded(g.color, alpha), outline, shape);
}

void UiRenderer::addFocusRing(SceneObject control) {
    static constexpr ColorRGBA kRingColor{1.0f, 0.88f, 0.3f, 1.0f};
    static constexpr float kGap = 6.0f;    // canvas pixels between the hit area and the ring
    static constexpr float kWidth = 5.0f;  // of the ring's bars
    const float alpha = control.effectiveAlpha();
    if (!(alpha > 0.0f)) return;
    const ColorRGBA color = faded(kRingColor, alpha);
    const Vec2 inner = glm::abs(controlHitSize(control)) * 0.5f + kGap;
    const glm::mat4 world = control.localToWorld();
    // Four bars round the hit area, each a box about its own middle.
    const Vec2 halfWidth{kWidth * 0.5f};
    const struct {
        Vec2 middle, half;
    } bars[4] = {
        {{0.0f, inner.y + halfWidth.y}, {inner.x + kWidth, halfWidth.y}},
        {{0.0f, -inner.y - halfWidth.y}, {inner.x + kWidth, halfWidth.y}},
        {{-inner.x - halfWidth.x, 0.0f}, {halfWidth.x, inner.y}},
        {{inner.x + halfWidth.x, 0.0f}, {halfWidth.x, inner.y}},
    };
    for (const auto& bar : bars) {
        const glm::mat4 at = glm::translate(world, Vec3(bar.middle, 0.0f));
        addQuad(at, -bar.half - Vec2(1.0f), bar.half + Vec2(1.0f), {}, {}, color, color,
                {kBoxKind, bar.half.x, bar.half.y, 0.0f});
    }
}

void UiRenderer::upload() {
    if (text_.dirty()) {
        glBindTexture(GL_TEXTURE_2D, glyphTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TextAtlas::kSize, TextAtlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                        text_.pixels().data());
        text_.clearDirty();
    }
    const std::size_t quads = vertices_.size() / 4;
    glBindVertexArray(vao_);
    if (quads > indexCapacity_) {
        indexCapacity_ = std::max<std::size_t>(quads, std::max<std::size_t>(indexCapacity_ * 2, 256));
        std::vector<std::uint32_t> indices;
        indices.reserve(indexCapacity_ * 6);
        for (std::uint32_t q = 0; q < indexCapacity_; ++q)
            indices.insert(indices.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
}

void UiRenderer::prepare(const Scene& scene, int width, int height) {
    vertices_.clear();
    spans_.clear();
    covered_ = false;
    fit_ = CanvasFit::forScreen({static_cast<float>(width), static_cast<float>(height)});
    const KeyboardFocus* focus = scene.findExtension<KeyboardFocus>();
    const SceneObject focused = focus ? focus->focused() : SceneObject{};
    forEachInDrawOrder(scene, [&](SceneObject object) {
        for (const Behaviour* b : object.behaviours()) {
            if (!b->isEnabled()) continue;
            if (const auto* sprite = dynamic_cast<const SpriteWidget*>(b)) addSprite(object, *sprite);
        }
        for (const Behaviour* b : object.behaviours()) {
            if (!b->isEnabled()) continue;
            if (const auto* label = dynamic_cast<const TextLabel*>(b)) addLabel(object, *label);
        }
        // In drawing order, so whatever lies over the control (the fade mask) lies over its ring too.
        if (object == focused) addFocusRing(object);
    });
    quads_ = static_cast<int>(vertices_.size() / 4);
}

void UiRenderer::draw(int width, int height, FrameProfiler* profiler) {
    if (quads_ == 0) return;
    upload();

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(canvasToNdc_, 2.0f * fit_.scale / fit_.screen.x, 2.0f * fit_.scale / fit_.screen.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glyphTexture_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, iconTexture_);
    glActiveTexture(GL_TEXTURE0);
    if (!profiler) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads_) * 6, GL_UNSIGNED_INT, nullptr);
    } else {
        static constexpr const char* kNames[] = {"interface", "interface panels", "full-screen layers"};
        for (std::size_t i = 0; i < spans_.size(); ++i) {
            const std::size_t first = spans_[i].firstQuad;
            const std::size_t end = i + 1 < spans_.size() ? spans_[i + 1].firstQuad : static_cast<std::size_t>(quads_);
            profiler->section(kNames[static_cast<int>(spans_[i].part)]);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(first * 6 * sizeof(std::uint32_t)));
            profiler->countDraw();
        }
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine::render
