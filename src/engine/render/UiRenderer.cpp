#include "engine/render/UiRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/Mipmaps.h"
#include "engine/ui/KeyboardFocus.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

namespace engine::render {

namespace {

// A sprite this large a part of the screen counts as a panel in the timing mode.
constexpr float kPanelShare = 0.05f;
// Screen pixels inside a box's edge that its smoothing can still reach.
constexpr float kRimReach = 2.0f;
// A box smaller than this many screen pixels is not worth cutting into
// pieces: the quads and the call cost more than its edge's shading.
constexpr float kCutBoxArea = 16000.0f;
// Distance-field step per atlas pixel of a glyph's field.
constexpr float kFieldStep = 128.0f / TextAtlas::kPadding / 255.0f;

const char* const kVertexSource = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aShape;
uniform vec2 uCanvasToNdc;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
flat out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vShape = aShape;
    gl_Position = vec4(aPosition * uCanvasToNdc, 0.0, 1.0);
}
)";

// UI_KIND, defined in front, picks the kind (the order of Kind): 0 a flat
// colour; 1 a box with rounded corners (half size in vShape.xy, corner
// radius in z; vUv is the point in the box's own pixels); 2 an icon (shade
// and coverage from the icon atlas); 3 a glyph (a distance field); 4 a glyph
// with an outline (its edge's step inside the glyph's in vShape.x).
const char* const kFragmentSource = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
flat in vec4 vShape;
uniform sampler2D uGlyphs;
uniform sampler2D uIcons;
out vec4 fragColor;
void main() {
#if UI_KIND == 0
    fragColor = vColor;
#elif UI_KIND == 1
    vec2 q = abs(vUv) - vShape.xy + vec2(vShape.z);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    float aa = max(fwidth(d), 1e-4);
    fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d / aa, 0.0, 1.0));
#elif UI_KIND == 2
    vec2 t = texture(uIcons, vUv).rg;
    fragColor = vec4(vColor.rgb * t.r, vColor.a * t.g);
#else
    float d = texture(uGlyphs, vUv).r;
    float w = max(fwidth(d) * 0.75, 1e-3);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
#if UI_KIND == 3
    fragColor = vec4(vColor.rgb, vColor.a * fill);
#else
    float edge = 0.5 - vShape.x;
    float ring = smoothstep(edge - w, edge + w, d);
    fragColor = vec4(mix(vOutline.rgb, vColor.rgb, fill), mix(vOutline.a * ring, vColor.a, fill));
#endif
#endif
}
)";

ColorRGBA faded(ColorRGBA c, float alpha) {
    c.a *= alpha;
    return c;
}

GLuint makeTexture(GLenum format, int width, int height, const std::vector<std::uint8_t>& pixels, bool mipmaps) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLint internalFormat = format == GL_RG ? GL_RG8 : GL_R8;
    if (mipmaps) {
        uploadWithMipmaps(GL_TEXTURE_2D, internalFormat, format, format == GL_RG ? 2 : 1, width, height, 1, pixels);
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    return texture;
}

// Strictly: quads that only touch share no pixel.
template <typename B>
bool overlaps(const B& a, const B& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

UiRenderer::UiRenderer(GlApi api) : api_(api) {
    bool loaded = false;
    for (const std::string& file : defaultFontFiles())
        if ((loaded = text_.loadFont(file))) break;
    if (!loaded) log::warn("interface text is not drawn: no font found at " + defaultFontFiles().front());

    // The icons are drawn on a thread of their own while the first pictures
    // (the title's, under its opaque fade) need none; their places are known.
    icons_ = iconAtlasLayout();
    iconPixels_ = background_.add([] { return buildIconAtlas().shadeCoverage; });
    background_.start();
    glyphTexture_ = makeTexture(GL_RED, TextAtlas::kSize, TextAtlas::kSize, text_.pixels(), false);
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

const ShaderProgram& UiRenderer::program(Kind kind) {
    const auto k = static_cast<std::size_t>(kind);
    ShaderProgram& p = programs_[k];
    if (!p.id()) {
        static constexpr const char* kNames[] = {"interface flat", "interface box", "interface icon", "interface glyph",
                                                 "interface outlined glyph"};
        const std::string fragment = "#define UI_KIND " + std::to_string(k) + "\n" + kFragmentSource;
        p = ShaderProgram(api_, kNames[k], kVertexSource, fragment);
        canvasToNdc_[k] = p.uniform("uCanvasToNdc");
        p.use();
        glUniform1i(p.uniform("uGlyphs"), 0);
        glUniform1i(p.uniform("uIcons"), 1);
    }
    return p;
}

void UiRenderer::clearBatches() {
    batchCount_ = 0;
    quads_ = 0;
}

UiRenderer::Batch& UiRenderer::batchFor(Kind kind, const Bounds& bounds) {
    // Back through the batches: the newest of this kind takes the quad
    // unless one drawn after it lies under the quad; else a new batch goes
    // in after the last one that does (the quad shows over that one and
    // under none of the others), so that later quads find theirs.
    std::size_t at = 0;
    for (std::size_t i = batchCount_; i-- > 0;) {
        Batch& b = batches_[i];
        if (b.kind == kind) return b;
        if (!overlaps(b.all, bounds)) continue;
        if (std::any_of(b.bounds.begin(), b.bounds.end(), [&](const Bounds& q) { return overlaps(q, bounds); })) {
            at = i + 1;
            break;
        }
    }
    if (batchCount_ == batches_.size()) batches_.emplace_back();
    const auto first = batches_.begin();
    std::rotate(first + static_cast<std::ptrdiff_t>(at), first + static_cast<std::ptrdiff_t>(batchCount_),
                first + static_cast<std::ptrdiff_t>(batchCount_ + 1));
    ++batchCount_;
    Batch& b = batches_[at];
    b.kind = kind;
    b.vertices.clear();
    b.bounds.clear();
    b.spans.clear();
    b.all = bounds;
    return b;
}

void UiRenderer::addQuad(Kind kind, Part part, const glm::mat4& world, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax,
                         const ColorRGBA& color, const ColorRGBA& outline, const glm::vec4& shape) {
    // Boxes are shaded from their own pixel coordinates; the rest from the atlas.
    const bool box = kind == Kind::Box;
    const Vec2 corners[4] = {{min.x, max.y}, {max.x, max.y}, {max.x, min.y}, {min.x, min.y}};
    const Vec2 uvs[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    Vec2 at[4];
    Bounds bounds{Vec2(INFINITY), Vec2(-INFINITY)};
    for (int i = 0; i < 4; ++i) {
        at[i] = Vec2(world * glm::vec4(corners[i], 0.0f, 1.0f));
        bounds.min = glm::min(bounds.min, at[i]);
        bounds.max = glm::max(bounds.max, at[i]);
    }
    Batch& batch = batchFor(kind, bounds);
    const std::size_t quad = batch.bounds.size();
    if (batch.spans.empty() || batch.spans.back().part != part) batch.spans.push_back({part, quad});
    for (int i = 0; i < 4; ++i) batch.vertices.push_back({at[i], box ? corners[i] : uvs[i], color, outline, shape});
    batch.bounds.push_back(bounds);
    batch.all.min = glm::min(batch.all.min, bounds.min);
    batch.all.max = glm::max(batch.all.max, bounds.max);
    ++quads_;
}

void UiRenderer::addBox(const glm::mat4& world, Vec2 half, float radius, const ColorRGBA& color, Part part) {
    const glm::vec4 shape{half.x, half.y, radius, 0.0f};
    // A pixel beyond the edge is drawn too, for its smoothed rim.
    const float grow = 1.0f;
    // How far inside the edge the smoothing reaches, in the box's own units.
    const Vec2 reach = kRimReach / (fit_.scale * Vec2(std::abs(world[0].x), std::abs(world[1].y)));
    const Vec2 straight = half - Vec2(radius) - reach;  // where no corner is rounded
    const bool upright = world[0].y == 0.0f && world[1].x == 0.0f;
    const Vec2 onScreen = 2.0f * half * fit_.scale * Vec2(std::abs(world[0].x), std::abs(world[1].y));
    if (!upright || !(straight.x > 0.0f) || !(straight.y > 0.0f) || onScreen.x * onScreen.y < kCutBoxArea) {
        addQuad(Kind::Box, part, world, -half - grow, half + grow, {}, {}, color, color, shape);
        return;
    }
    // The inside is flat colour; only the rim and the corners work out the edge.
    const Vec2 inner = half - reach;
    const auto flat = [&](Vec2 min, Vec2 max) { addQuad(Kind::Flat, part, world, min, max, {}, {}, color, color, {}); };
    flat({-straight.x, -inner.y}, {straight.x, inner.y});
    flat({straight.x, -straight.y}, {inner.x, straight.y});
    flat({-inner.x, -straight.y}, {-straight.x, straight.y});
    const Vec2 outer = half + grow;
    const auto rim = [&](Vec2 min, Vec2 max) {
        addQuad(Kind::Box, part, world, min, max, {}, {}, color, color, shape);
    };
    rim({-straight.x, inner.y}, {straight.x, outer.y});
    rim({-straight.x, -outer.y}, {straight.x, -inner.y});
    rim({inner.x, -straight.y}, {outer.x, straight.y});
    rim({-outer.x, -straight.y}, {-inner.x, straight.y});
    rim(straight, outer);
    rim({-outer.x, straight.y}, {-straight.x, outer.y});
    rim(-outer, -straight);
    rim({straight.x, -outer.y}, {outer.x, -straight.y});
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
        addQuad(Kind::Icon, Part::Interface, world, -half, half, {uv[0], uv[1]}, {uv[2], uv[3]}, color, color, {});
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
            clearBatches();
            covered_ = true;
            cover_ = color;
            return;
        }
        // One flat quad of the screen's size: no edge to smooth, no pixel
        // drawn twice or off the screen.
        addQuad(Kind::Flat, Part::Layer, glm::mat4(1.0f), -seen, seen, {}, {}, color, color, {});
        return;
    }
    addBox(world, half, radius, color,
           4.0f * extent.x * extent.y >= kPanelShare * 4.0f * seen.x * seen.y ? Part::Panel : Part::Interface);
}

void UiRenderer::addLabel(SceneObject object, const TextLabel& label) {
    const float alpha = object.effectiveAlpha();
    if (!(alpha > 0.0f) || label.text.empty()) return;
    layoutText(text_, label.runs(), label.fontSize, label.alignment, glyphs_);
    if (glyphs_.empty()) return;
    const glm::mat4 world = object.localToWorld();
    const ColorRGBA outline = faded(label.outlineColor, alpha);
    const bool outlined = label.outline && outline.a > 0.0f;
    const Kind kind = outlined ? Kind::OutlinedGlyph : Kind::Glyph;
    const glm::vec4 shape{outlined ? TextAtlas::kOutlineWidth : 0.0f, 0.0f, 0.0f, 0.0f};
    // The field's margin round each glyph reaches further than its edge
    // (and the outline's) can show: cut the quad to what the smoothing
    // reaches, an atlas pixel more for the filtering.
    const float scale = label.fontSize / TextAtlas::kBakeSize;
    const float screenScale = fit_.scale * scale * std::min(glm::length(Vec2(world[0])), glm::length(Vec2(world[1])));
    const float atlasPerPixel = screenScale > 0.0f ? 1.0f / screenScale : INFINITY;
    const float reach = (outlined ? TextAtlas::kOutlineWidth / kFieldStep : 0.0f) + 1.1f * atlasPerPixel + 1.0f;
    const float cut = std::max(0.0f, static_cast<float>(TextAtlas::kPadding) - reach);
    const Vec2 inset{cut * scale}, uvInset{cut / TextAtlas::kSize};
    for (const GlyphQuad& g : glyphs_) {
        const ColorRGBA color = faded(g.color, alpha);
        if (!(color.a > 0.0f) && !outlined) continue;
        addQuad(kind, Part::Interface, world, g.min + inset, g.max - inset, g.uvMin + uvInset, g.uvMax - uvInset, color,
                outline, shape);
    }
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
    for (const auto& bar : bars)
        addBox(glm::translate(world, Vec3(bar.middle, 0.0f)), bar.half, 0.0f, color, Part::Interface);
}

void UiRenderer::upload(Plan& plan) {
    if (plan.glyphsDue) {
        glBindTexture(GL_TEXTURE_2D, glyphTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TextAtlas::kSize, TextAtlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                        plan.glyphs.data());
        plan.glyphsDue = false;
    }
    const auto quads = static_cast<std::size_t>(plan.quads);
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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.vertices.size() * sizeof(Vertex)), plan.vertices.data(),
                 GL_STREAM_DRAW);
}

void UiRenderer::prepare(const Scene& scene, int width, int height) {
    clearBatches();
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

    // What drawing reads, apart from the batches that the next prepare reuses.
    Plan& plan = plans_[next_];
    plan.fit = fit_;
    plan.covered = covered_;
    plan.cover = cover_;
    plan.quads = quads_;
    plan.vertices.clear();
    plan.calls.resize(batchCount_);
    for (std::size_t i = 0; i < batchCount_; ++i) {
        const Batch& b = batches_[i];
        Call& call = plan.calls[i];
        call.kind = b.kind;
        call.firstQuad = plan.vertices.size() / 4;
        call.quads = b.bounds.size();
        call.spans = b.spans;
        plan.vertices.insert(plan.vertices.end(), b.vertices.begin(), b.vertices.end());
    }
    // A glyph baked for this picture reaches the texture when it is drawn,
    // from a copy: the next prepare may bake more meanwhile. (A plan
    // prepared again before it was drawn keeps its upload due.)
    if (text_.dirty()) {
        plan.glyphs = text_.pixels();
        plan.glyphsDue = true;
        text_.clearDirty();
    }
}

void UiRenderer::draw(int width, int height, FrameProfiler* profiler) {
    Plan& plan = plans_[next_ ^ 1];
    if (plan.quads == 0) return;
    upload(plan);
    if (!iconTexture_ &&
        std::any_of(plan.calls.begin(), plan.calls.end(), [](const Call& call) { return call.kind == Kind::Icon; })) {
        iconTexture_ = makeTexture(GL_RG, icons_.width, icons_.height, iconPixels_.get(), true);
        iconPixels_ = {};  // the texture has them now
    }

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, glyphTexture_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, iconTexture_);
    glActiveTexture(GL_TEXTURE0);
    const auto drawQuads = [](std::size_t first, std::size_t count) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(first * 6 * sizeof(std::uint32_t)));
    };
    const CanvasFit& fit = plan.fit;
    for (const Call& call : plan.calls) {
        const ShaderProgram& p = program(call.kind);
        p.use();
        const auto k = static_cast<std::size_t>(call.kind);
        glUniform2f(canvasToNdc_[k], 2.0f * fit.scale / fit.screen.x, 2.0f * fit.scale / fit.screen.y);
        if (!profiler) {
            drawQuads(call.firstQuad, call.quads);
            continue;
        }
        static constexpr const char* kNames[] = {"interface", "interface panels", "full-screen layers"};
        for (std::size_t s = 0; s < call.spans.size(); ++s) {
            const std::size_t first = call.spans[s].firstQuad;
            const std::size_t end = s + 1 < call.spans.size() ? call.spans[s + 1].firstQuad : call.quads;
            profiler->section(kNames[static_cast<int>(call.spans[s].part)]);
            drawQuads(call.firstQuad + first, end - first);
            profiler->countDraw();
        }
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine::render
