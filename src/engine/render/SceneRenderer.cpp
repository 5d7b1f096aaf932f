/*
 * Draws a scene's mesh renderers through its cameras with instanced OpenGL calls, split into a
 * planning half and a drawing half. prepare() collects visible renderers, cameras and ground
 * shadows, then plans a view per camera: culled, sorted objects go into one shared instance array,
 * and neighbours that can share a draw call become a run. The planning code here issues no OpenGL
 * calls. draw() uploads that array once and walks the runs of each view: opaque, sky, edge fins,
 * shadows, see-through. The two halves work on different entries of plans_, so next_ has to change
 * between preparing a picture and drawing it.
 */
#include "engine/render/SceneRenderer.h"

#include "engine/physics/Physics.h"
#include "engine/render/DetailTextures.h"
#include "engine/render/Mipmaps.h"
#include "engine/render/ViewClearance.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace engine::render {

namespace {

constexpr std::string_view kTint = "_TintColor";
// Where the per-instance attributes start; 0 to 3 are the mesh's own.
constexpr GLuint kFirstInstanceAttribute = 4;
// The pattern layers' unit: the interface keeps 0 and 1 for its glyphs and icons.
constexpr GLint kDetailUnit = 2;
// Renderers smaller than this (pickups, glints) never move a camera's eye:
// the near plane takes care of them.
constexpr float kSmallestBlocker = 0.5f;

// The six clip planes of a view-projection matrix in world space, with normals pointing inward, so
// a point inside gives a value of zero or more against all six.
struct Frustum {
    glm::vec4 planes[6];

    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);  // rows of m as columns
        // A clip-space point is inside where -w <= x <= w. For the left side that is w + x >= 0,
        // the sum of the matrix's fourth and first rows dotted with the point; the other five
        // planes follow the same pattern.
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Dividing all four components by the normal's length turns the plane equation into a
        // distance in world units, which touches() compares with a radius.
        for (glm::vec4& p : planes) p /= glm::length(Vec3(p));
    }

    // Rejects a sphere lying wholly behind one plane. Near a corner of the frustum a sphere may be
    // outside and still pass, which costs a needless draw but loses no visible object.
    bool touches(Vec3 centre, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

// The columns of the matrix are the object's axes carried into the world, so their lengths are its
// scales: a scale of (1, 3, 2) gives 3. It stretches a mesh's bounding radius far enough for the
// longest axis.
float maxScale(const glm::mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

void setRgb(GLint location, const ColorRGBA& c) { glUniform3f(location, c.r, c.g, c.b); }

// Where, as a share of the way from `from` to `to`, the line enters the box
// from -0.5 to 0.5 on x and z and from -halfHeight to halfHeight on y (0 for
// a plane); -1 if it does not, or starts inside, which sees the box's
// inside, never drawn.
float unitBoxEntry(Vec3 from, Vec3 to, float halfHeight) {
    const Vec3 d = to - from;
    const Vec3 half(0.5f, halfHeight, 0.5f);
    // The span of the segment still inside the slabs tested so far. Starting from 0 to 1 keeps
    // hits before `from` or beyond `to` out of the answer.
    float enter = 0.0f, leave = 1.0f;
    for (int a = 0; a < 3; ++a) {
        // A line parallel to this pair of faces would divide by nearly zero. It either lies
        // outside them along its whole length, which settles the answer, or puts no limit on the
        // span.
        if (std::abs(d[a]) < 1e-9f) {
            if (std::abs(from[a]) > half[a]) return -1.0f;
            continue;
        }
        float t0 = (-half[a] - from[a]) / d[a], t1 = (half[a] - from[a]) / d[a];
        // A line running towards the negative side meets the far face's value first, so the two
        // are put in order.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return -1.0f;
    }
    // From (0, 0, -2) to (0, 0, 2) with a half height of 0.5, z gives 1.5 / 4 = 0.375 and 2.5 / 4
    // = 0.625, while x and y set no limit. The start is outside on z, so the result is 0.375.
    return std::abs(from.x) > half.x || std::abs(from.y) > half.y || std::abs(from.z) > half.z ? enter : -1.0f;
}

// A vertex array holding `vertices` and `indices` in buffers of their own,
// left bound for its attributes to be set.
template <typename Vertex>
void makeArrays(GLuint& vao, GLuint& vertexBuffer, GLuint& indexBuffer, const std::vector<Vertex>& vertices,
                const std::vector<std::uint16_t>& indices) {
    // The vertex array is bound before the index buffer because it records that binding. The
    // vertex buffer is recorded later, by the caller's glVertexAttribPointer calls, so it too has
    // to stay bound on return.
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
}

// Of the bound vertex array: each drawn call points them at its run.
void enableInstanceAttributes() {
    // Eleven attributes, 4 to 14: four columns of the model matrix, three of the normal matrix and
    // four vectors. The count and order have to match pointAtInstances(). A divisor of 1 moves
    // them on once per instance instead of once per vertex.
    for (GLuint a = kFirstInstanceAttribute; a <= kFirstInstanceAttribute + 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
}

// Four bytes a texel: the software rasteriser samples RGBA8 on its fast path.
std::vector<std::uint8_t> detailTexels() {
    const std::vector<std::uint8_t> pairs = detailLayers();
    std::vector<std::uint8_t> texels(pairs.size() * 2, 255);
    // Byte pair i goes to the red and green of texel i, so pair 1 (bytes 2 and 3) lands in bytes 4
    // and 5. Blue and alpha keep the 255 they were filled with.
    for (std::size_t i = 0; i < pairs.size() / 2; ++i) {
        texels[i * 4] = pairs[i * 2];
        texels[i * 4 + 1] = pairs[i * 2 + 1];
    }
    return texels;
}

// Needs a current OpenGL context, unlike detailTexels(), which makes plain bytes and can therefore
// be handed to background_. Nearest filtering keeps the texels' edges hard, and repeat wrapping
// lets a pattern tile past 0 to 1.
GLuint makeDetailTexture(const std::vector<std::uint8_t>& texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
    uploadWithMipmaps(GL_TEXTURE_2D_ARRAY, GL_RGBA8, GL_RGBA, 4, kDetailSize, kDetailSize, kDetailLayers, texels);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return texture;
}

// The gradient's layer holds one rise and fall, which the pattern spreads over two units.
glm::vec4 uvTransformOf(const Material& m) {
    // Scale and offset are halved together, since both end up in the same texture units: a
    // gradient scaled by 2 and shifted by 1 is sent as 1 and 0.5.
    const float v = m.texture == TexturePattern::Gradient ? 0.5f : 1.0f;
    return {m.textureScale.x, m.textureScale.y * v, m.textureOffset.x, m.textureOffset.y * v};
}

}  // namespace

ColorRGBA SceneRenderer::surfaceColor(const Material& material) {
    ColorRGBA c = material.color;
    // The tint multiplies channel by channel, alpha included: 0.5 in the colour and 0.5 in the
    // tint leave 0.25.
    if (material.hasColor(kTint)) {
        const ColorRGBA tint = material.getColor(kTint);
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    }
    return c;
}

// Having a tint at all counts, whatever its alpha. Such a material leaves the opaque pass, is
// drawn without depth writes and gets no fins.
bool SceneRenderer::isTranslucent(const Material& material) { return material.transparent || material.hasColor(kTint); }

// Needs a current OpenGL context, as it builds programs, buffers and vertex arrays. One mesh
// fragment source serves the mesh and fin programs, with defines put in front to choose the
// variant; PLAIN must go before the vertex and the fragment source alike, so that the two stages
// agree.
SceneRenderer::SceneRenderer(GlApi api)
    : meshProgram_(api, "mesh", shaders::kMeshVertex, shaders::kMeshFragment),
      plainProgram_(api, "plain mesh", std::string("#define PLAIN\n") + shaders::kMeshVertex,
                    std::string("#define PLAIN\n") + shaders::kMeshFragment),
      shadowProgram_(api, "shadow", shaders::kMeshVertex, shaders::kShadowFragment),
      finProgram_(api, "fin", shaders::kFinVertex, std::string("#define FIN\n") + shaders::kMeshFragment),
      plainFinProgram_(api, "plain fin", std::string("#define PLAIN\n") + shaders::kFinVertex,
                       std::string("#define PLAIN\n#define FIN\n") + shaders::kMeshFragment),
      ringProgram_(api, "round fin", shaders::kRingVertex, std::string("#define FIN\n") + shaders::kMeshFragment),
      plainRingProgram_(api, "plain round fin", std::string("#define PLAIN\n") + shaders::kRingVertex,
                        std::string("#define PLAIN\n#define FIN\n") + shaders::kMeshFragment),
      skyPrograms_{ShaderProgram(api, "sky", shaders::kSkyVertex, shaders::kSkyFragment),
                   ShaderProgram(api, "plain sky", shaders::kSkyVertex,
                                 std::string("#define FAR_FROM_HILLS_AND_SUN\n") + shaders::kSkyFragment)} {
    detailTexels_ = background_.add(detailTexels);
    background_.start();
    // Looked up once here because drawRun() sets this uniform again for each run.
    meshTwoSided_ = meshProgram_.uniform("uTwoSided");
    plainTwoSided_ = plainProgram_.uniform("uTwoSided");
    shadowTwoSided_ = shadowProgram_.uniform("uTwoSided");
    for (const ShaderProgram& sky : skyPrograms_) {
        // Uniform values stay with their program, so those that do not change from picture to
        // picture are set once. A program has to be in use while its uniforms are written.
        sky.use();
        glUniform1i(sky.uniform("uDetail"), kDetailUnit);
        glUniform2f(sky.uniform("uGrid"), static_cast<float>(kSkyColumns), static_cast<float>(kSkyRows));
        glUniform1f(sky.uniform("uNoiseLayer"), static_cast<float>(TexturePattern::Noise));
    }
    for (const ShaderProgram* patterned : {&meshProgram_, &finProgram_, &ringProgram_}) {
        patterned->use();
        glUniform1i(patterned->uniform("uDetail"), kDetailUnit);
    }
    glUseProgram(0);
    glGenBuffers(1, &instanceBuffer_);

    // meshes_ is indexed by the value of MeshShape, which gather() and the draw functions rely on
    // when they look a mesh up.
    for (int s = 0; s < kMeshShapeCount; ++s) {
        const MeshData data = buildMesh(static_cast<MeshShape>(s));
        GpuMesh& m = meshes_[static_cast<std::size_t>(s)];
        makeArrays(m.vao, m.vertexBuffer, m.indexBuffer, data.vertices, data.indices);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, occlusion)));
        enableInstanceAttributes();
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        // Comes after the mesh's own attributes are set, because uploadFins() binds a different
        // vertex array and leaves it bound.
        uploadFins(m, buildFins(data));
        m.roundSlices = data.roundSlices;
        m.occlusionFloor = data.occlusionFloor;
        m.occlusionReach = data.occlusionReach;
        m.doubleSided = data.doubleSided;
        m.radius = data.boundingRadius;
        m.boundsMin = data.boundsMin;
        m.boundsMax = data.boundsMax;
    }
    // Round fins are drawn without a vertex buffer, so their vertex array has the per-instance
    // attributes alone.
    glGenVertexArrays(1, &ringVao_);
    glBindVertexArray(ringVao_);
    enableInstanceAttributes();
    glBindVertexArray(0);
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(emptyVao_);
    // Bound while emptyVao_ is, so that this vertex array remembers it as its index buffer. It has
    // room for kSkyVertices indices, the length sortSkyCells() starts its list with before
    // shortening it, so a picture's upload fits without a new allocation.
    glGenBuffers(1, &skyCells_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyCells_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kSkyVertices * sizeof(std::uint16_t)), nullptr,
                 GL_STREAM_DRAW);
    glBindVertexArray(0);
}

void SceneRenderer::uploadFins(GpuMesh& mesh, const MeshFins& fins) {
    makeArrays(mesh.finVao, mesh.finVertexBuffer, mesh.finIndexBuffer, fins.vertices, fins.indices);
    const auto stride = static_cast<GLsizei>(sizeof(FinVertex));
    const auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    const std::size_t vec4s[] = {offsetof(FinVertex, positionFarX), offsetof(FinVertex, normalFarY),
                                 offsetof(FinVertex, uvFarZFlags), offsetof(FinVertex, otherOcclusion)};
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, stride, at(vec4s[a]));
    }
    // Attribute 15, the first one free: the fin's own vectors take 0 to 3 and the instance
    // attributes 4 to 14. OpenGL promises no more than sixteen, so a further attribute would need
    // something packed together.
    constexpr GLuint kInside = kFirstInstanceAttribute + 11;
    glEnableVertexAttribArray(kInside);
    glVertexAttribPointer(kInside, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(FinVertex, inside)));
    enableInstanceAttributes();
    mesh.finIndexCount = static_cast<GLsizei>(fins.indices.size());
}

// The context that made these objects has to be current. The detail texture is made at the first
// drawn view, so there may be none to delete.
SceneRenderer::~SceneRenderer() {
    for (GpuMesh& m : meshes_) {
        const GLuint buffers[] = {m.vertexBuffer, m.indexBuffer, m.finVertexBuffer, m.finIndexBuffer};
        glDeleteBuffers(4, buffers);
        const GLuint arrays[] = {m.vao, m.finVao};
        glDeleteVertexArrays(2, arrays);
    }
    glDeleteVertexArrays(1, &ringVao_);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &skyCells_);
    glDeleteVertexArrays(1, &emptyVao_);
    if (detail_) glDeleteTextures(1, &detail_);
}

// Starts the list of names afresh with "scene" as kind 0, the value objects get when nothing is
// being timed.
void SceneRenderer::setProfiler(FrameProfiler* profiler, KindOf kindOf) {
    profiler_ = profiler;
    kindOf_ = std::move(kindOf);
    kinds_.assign(1, "scene");
}

// Finds the object's kind by name and adds it at first sight, so an index keeps its meaning until
// setProfiler() resets the list. Without a profiler or naming function the result is 0 for all
// objects, and kinds then split no runs.
int SceneRenderer::kindIndex(SceneObject object) {
    if (!profiler_ || !kindOf_) return 0;
    const std::string_view name = kindOf_(object);
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (kinds_[i] == name) return static_cast<int>(i);
    kinds_.emplace_back(name);
    return static_cast<int>(kinds_.size() - 1);
}

// Rebuilds the lists that the planning of one picture works from. The items hold bare pointers to
// renderers, so they are good just as long as the scene keeps those alive.
void SceneRenderer::gather(Scene& scene) {
    items_.clear();
    cameras_.clear();
    shadows_.clear();
    scene.forEachActiveBehaviour([&](Behaviour& b) {
        if (!b.isEnabled()) return;
        if (const auto* renderer = dynamic_cast<const MeshRenderer*>(&b)) {
            if (!renderer->visible) return;
            const auto shape = static_cast<std::size_t>(renderer->mesh);
            // A mesh value with no entry in meshes_ leaves the renderer out. A negative value
            // turns into a huge unsigned one and is caught by the same test.
            if (shape >= meshes_.size()) return;
            const Material& material = renderer->material;
            Item item;
            item.renderer = renderer;
            Instance& i = item.instance;
            i.model = renderer->object().localToWorld();
            const glm::mat3 linear(i.model);
            // Normals need the inverse transpose to stay at right angles to their surface under
            // uneven scaling: a scale of (1, 2, 1) multiplies a normal by (1, 0.5, 1). Lengths
            // change as well, so the result is not a unit vector.
            const glm::mat3 normal = glm::transpose(glm::inverse(linear));
            for (int c = 0; c < 3; ++c) i.normal[c] = normal[c];
            i.color = surfaceColor(material);
            i.patternColor = material.textureColor;
            i.uvTransform = uvTransformOf(material);
            i.surface = {material.specular, material.gloss, material.emission, static_cast<float>(material.texture)};
            item.centre = Vec3(i.model[3]);
            // The sphere is centred on the object's origin, not on the middle of its box, so the
            // mesh's radius has to be measured from its origin too.
            item.radius = meshes_[shape].radius * maxScale(i.model);
            item.layer = renderer->object().layer();
            // An odd number of negative scales turns the mesh inside out: (-1, 1, 1) has
            // determinant -1. With (-1, -1, 1) it is +1, a mere half turn, and the winding stays
            // as it was.
            item.mirrored = glm::determinant(linear) < 0.0f;
            item.translucent = isTranslucent(material);
            item.plain = material.texture == TexturePattern::None;
            item.kind = kindIndex(renderer->object());
            item.box = worldBox(renderer->mesh, i.model);
            items_.push_back(item);
        } else if (const auto* camera = dynamic_cast<const Camera*>(&b)) {
            cameras_.push_back(camera);
        }
    });
    // Lower depths are drawn first, and the first camera supplies the background. Stable, so that
    // cameras of equal depth keep the scene's order and do not swap between pictures.
    std::stable_sort(cameras_.begin(), cameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Shadows wait until the whole scene has been visited, as only then is it known whether there
    // is a camera to see them. This spares a ground query per caster when there is none.
    if (cameras_.empty() || !shadowsOn_) return;
    for (const Item& item : items_)
        if (item.renderer->castShadow) findShadow(scene, item);
}

WorldBox SceneRenderer::worldBox(MeshShape shape, const glm::mat4& model) const {
    // The mesh's box carried into the world, grown to stand square there.
    const GpuMesh& mesh = meshes_[static_cast<std::size_t>(shape)];
    // Working from centre and half size, the centre transforms as a point and the half size needs
    // only the linear part of the matrix.
    const Vec3 localCentre = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
    const Vec3 localHalf = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    const Vec3 centre = Vec3(model * glm::vec4(localCentre, 1.0f));
    const glm::mat3 linear(model);
    // Each world axis adds up what the three local half sides contribute along it, signs dropped.
    // A cube with half sides of 0.5, turned 45 degrees about y, gets 0.707 * 0.5 + 0.707 * 0.5 =
    // 0.707 on x and z.
    const Vec3 half =
        glm::abs(linear[0]) * localHalf.x + glm::abs(linear[1]) * localHalf.y + glm::abs(linear[2]) * localHalf.z;
    return {centre - half, centre + half};
}

// Gives the position to draw from: `eye` itself, or what clearEye() makes of it when opaque things
// stand near the line to the focus. Reads items_, so gather() has to come first, and remembers its
// answer for the camera's next picture.
Vec3 SceneRenderer::clearedEye(const Camera& camera, Vec3 eye) {
    const SceneObject focus = camera.focus;
    // Written as a negated comparison so that a clearance that is not a number also leaves the eye
    // in place. Returning here refreshes no held eye, so prepare() drops the one this camera may
    // have had.
    if (!focus || !(camera.clearance > 0.0f)) return eye;
    // What the camera rides on (the runner it follows) never stands in its way.
    SceneObject own = camera.object();
    while (own.parent()) own = own.parent();
    boxes_.clear();
    // See-through things do not block the view, nor do those on layers this camera does not draw.
    for (const Item& item : items_) {
        if (item.translucent || item.radius < kSmallestBlocker || !camera.admits(item.layer)) continue;
        SceneObject root = item.renderer->object();
        while (root.parent()) root = root.parent();
        if (root == own) continue;
        boxes_.push_back(item.box);
    }
    // A camera whose object moved further than a frame carries it was cut to
    // a new view: its last picture leads nowhere.
    constexpr float kFollowsOn = 2.0f;
    auto held =
        std::find_if(heldEyes_.begin(), heldEyes_.end(), [&](const HeldEye& h) { return h.camera == camera.object(); });
    // Infinity stands for no earlier height to hold to. With the limit of 2, an eye placed 0.3
    // from its last place passes on the old height, and one placed 5 away starts anew. Placed
    // positions are compared, not cleared ones, so the correction itself does not look like a cut.
    const float heldHeight = held != heldEyes_.end() && glm::length(held->placed - eye) < kFollowsOn
                                 ? held->height
                                 : std::numeric_limits<float>::infinity();
    const Vec3 cleared = clearEye(eye, focus.position(), camera.clearance, boxes_, heldHeight);
    // Stamped with the number of the picture being planned, by which prepare() tells the eyes used
    // in it from stale ones.
    const HeldEye now{camera.object(), eye, cleared.y, pictures_};
    if (held == heldEyes_.end()) heldEyes_.push_back(now);
    else *held = now;
    return cleared;
}

// Adds a flat, dark plane on the ground under the caster, wider and fainter the higher the caster
// hangs. Nothing is added where shadowGround() finds no ground or the shadow would be too faint to
// see.
void SceneRenderer::findShadow(Scene& scene, const Item& caster) {
    const Vec3 centre = (caster.box.min + caster.box.max) * 0.5f;
    const Vec3 half = (caster.box.max - caster.box.min) * 0.5f;
    const float bottom = caster.box.min.y;

    Vec3 ground{0.0f};
    if (!physics::shadowGround(scene, caster.renderer->object(), centre, ground)) return;

    // A caster sunk into the ground counts as standing on it; a negative height would shrink the
    // shadow.
    const float height = std::max(0.0f, bottom - ground.y);
    // Full strength is 0.45 on the ground, fading evenly to nothing 5 units up: at a height of 2.5
    // it is 0.45 * 0.5 = 0.225.
    const float strength = 0.45f * std::clamp(1.0f - height / 5.0f, 0.0f, 1.0f);
    if (strength < 0.01f) return;
    // Taken from the wider horizontal side of the caster's box. With a half side of 0.5 at a
    // height of 2.5 it is 2.6 * 0.5 * 1.5 = 1.95.
    const float diameter = 2.6f * std::max(half.x, half.z) * (1.0f + 0.2f * height);
    Shadow s;
    s.instance.model = glm::scale(glm::translate(glm::mat4(1.0f), Vec3(centre.x, ground.y + 0.02f, centre.z)),
                                  Vec3(diameter, 1.0f, diameter));
    s.instance.normal[0] = {1, 0, 0};
    s.instance.normal[1] = {0, 1, 0};
    s.instance.normal[2] = {0, 0, 1};
    s.instance.color = {0.0f, 0.0f, 0.0f, strength};
    s.centre = Vec3(s.instance.model[3]);
    // More than the plane needs, as its corners lie about 0.71 diameters from the centre, so
    // culling does not cut a shadow short.
    s.radius = diameter;
    s.layer = caster.layer;
    shadows_.push_back(s);
}

// Plans one picture into plans_[next_], reusing the memory its vectors hold. Cameras are planned
// in depth order, since the first one alone brings the background and later ones are laid over it.
void SceneRenderer::prepare(Scene& scene, int width, int height) {
    Plan& plan = plans_[next_];
    plan.stats = {};
    // At least one pixel, so that the aspect ratio and the sky's cell sizes do not divide by zero.
    plan.width = std::max(width, 1);
    plan.height = std::max(height, 1);
    gather(scene);
    plan.instances.clear();
    plan.runs.clear();
    // Copied into the plan, so that switching fins on or off later does not alter a picture
    // already planned.
    plan.fins = finsOn_;
    sealedRuns_ = 0;
    plan.viewCount = 0;
    // Leaves viewCount at 0, which draw() answers with a black picture.
    if (cameras_.empty()) return;
    const RenderSettings* found = scene.findExtension<RenderSettings>();
    // The plan keeps its own settings, so drawing does not have to look at the scene. A scene
    // without any gets those built by RenderSettings(scene).
    plan.light.emplace(found ? *found : RenderSettings(scene));
    // The list grows but does not shrink, which keeps the sky lists' memory of earlier pictures.
    // viewCount, not the vector's size, says how many views are valid.
    if (plan.views.size() < cameras_.size()) plan.views.resize(cameras_.size());
    for (const Camera* camera : cameras_) {
        View& view = plan.views[plan.viewCount];
        view.first = plan.viewCount == 0;
        ++plan.viewCount;
        planView(*camera, plan.width, plan.height, view);
    }
    // Cameras not drawn in this picture are gone or cut away; their handles
    // may belong to a scene that no longer exists, so they are never asked.
    std::erase_if(heldEyes_, [&](const HeldEye& held) { return held.picture != pictures_; });
    // Moves on only after the held eyes were compared with the number they were stamped with.
    ++pictures_;
    plan.stats.cameras = static_cast<int>(plan.viewCount);
}

// Issues the plan that prepare() is not writing to. Everything runs on the thread that has the
// OpenGL context.
void SceneRenderer::draw(int width, int height) {
    Plan& plan = plans_[next_ ^ 1];
    // Calls and indices are counted while drawing, so drawing a plan twice does not add them up.
    // The other counts come from prepare() and stay.
    plan.stats.calls = 0;
    plan.stats.indices = 0;
    glViewport(0, 0, std::max(width, 1), std::max(height, 1));
    // Clearing obeys the write masks, so a mask left closed by other drawing would keep the old
    // depth or colours.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (plan.viewCount == 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    if (!plan.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // Grows to at least twice the size, so a slowly growing scene does not allocate anew at
        // each picture: 101 instances after a capacity of 100 make it 200. The capacity counts
        // instances, not bytes.
        if (plan.instances.size() > instanceCapacity_) {
            instanceCapacity_ = std::max(plan.instances.size(), instanceCapacity_ * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(plan.instances.size() * sizeof(Instance)),
                        plan.instances.data());
    }
    for (std::size_t i = 0; i < plan.viewCount; ++i) drawView(plan.views[i]);
    glBindVertexArray(0);
}

void SceneRenderer::addRun(MeshShape mesh, bool mirrored, bool shadow, int kind, const Instance& instance, bool plain,
                           glm::ivec4 scissor) {
    Plan& plan = plans_[next_];
    // A new run starts when a property that needs different state or another draw call changes, or
    // when the last run belongs to an earlier part. With sealedRuns_ at 3 and three runs present,
    // the next instance opens run 3 even if run 2 matches it.
    if (plan.runs.size() <= sealedRuns_ || plan.runs.back().mesh != mesh || plan.runs.back().mirrored != mirrored ||
        plan.runs.back().shadow != shadow || plan.runs.back().kind != kind || plan.runs.back().plain != plain ||
        plan.runs.back().scissor != scissor)
        plan.runs.push_back({mesh, mirrored, shadow, plain, kind, plan.instances.size(), 0, scissor});
    // Appended straight after its run is chosen, which keeps a run's instances next to one another
    // from `first` on. Adding instances elsewhere in between would break that.
    plan.instances.push_back(instance);
    ++plan.runs.back().count;
}

// Sets what is the same for a whole view. The program stays in use and is noted in bound_, which
// later lets drawRun() and drawFins() skip needless switches.
void SceneRenderer::setFrameUniforms(const ShaderProgram& program, const View& view) {
    Plan& plan = plans_[next_ ^ 1];
    const RenderSettings& settings = *plan.light;
    program.use();
    bound_ = &program;
    glUniformMatrix4fv(program.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
    const Vec3 light = settings.lightDirection;
    glUniform3f(program.uniform("uLightDir"), light.x, light.y, light.z);
    setRgb(program.uniform("uLightColor"), settings.lightColor);
    setRgb(program.uniform("uAmbient"), settings.ambient);
    // Without hemisphere lighting both ends get the same colour, so the ambient light does not
    // depend on which way a surface faces.
    setRgb(program.uniform("uGroundAmbient"), settings.hemisphere ? settings.groundAmbient : settings.ambient);
    setRgb(program.uniform("uRim"), settings.rim);
    glUniform1f(program.uniform("uOcclusion"), settings.occlusion);
    glUniform3f(program.uniform("uCameraPos"), view.eye.x, view.eye.y, view.eye.z);
    // The shader is handed the on switch, the start and one over the length: fog from 20 to 120
    // gives 1 / 100 = 0.01. The floor of 0.001 keeps an end at or before the start from dividing
    // by zero or less.
    glUniform3f(program.uniform("uFog"), settings.fog ? 1.0f : 0.0f, settings.fogStart,
                1.0f / std::max(settings.fogEnd - settings.fogStart, 1e-3f));
    setRgb(program.uniform("uFogColor"), settings.fogColor);
}

// Plans one camera: its matrices, the objects it sees, the sky's cells and the runs. The sky comes
// before the runs, because working out its cells also finds which parts of large planes are
// hidden.
void SceneRenderer::planView(const Camera& camera, int width, int height, View& view) {
    Plan& plan = plans_[next_];
    const SceneObject eye = camera.object();
    // Odd camera values are replaced instead of breaking the matrices: a field of view of 200
    // becomes 179, and one that is not finite becomes 60. The clip distances get the same care,
    // with a far plane not beyond the near one set to 1000 times its distance.
    const float fov = std::isfinite(camera.fieldOfView) ? std::clamp(camera.fieldOfView, 1.0f, 179.0f) : 60.0f;
    const float nearClip = camera.nearClip > 1e-4f && std::isfinite(camera.nearClip) ? camera.nearClip : 0.3f;
    const float farClip =
        camera.farClip > nearClip * 1.001f && std::isfinite(camera.farClip) ? camera.farClip : nearClip * 1000.0f;
    // Left-handed with depths from -1 to 1, which is why sortSkyCells() finds the near and far
    // points at -1 and 1.
    const glm::mat4 projection = glm::perspectiveLH_NO(
        glm::radians(fov), static_cast<float>(width) / static_cast<float>(height), nearClip, farClip);
    const Vec3 placed = eye.position();
    // If this differs from the placed position the camera has a focus, as clearedEye() returns the
    // eye unchanged without one. So the focus is asked for its position below only when it exists.
    const Vec3 eyePosition = clearedEye(camera, placed);
    // A moved eye turns to its focus again; an eye left in place keeps the
    // object's own turn.
    const Quat turn = eyePosition == placed || glm::length(camera.focus.position() - eyePosition) < 1e-4f
                          ? eye.rotation()
                          : math::lookRotation(camera.focus.position() - eyePosition);
    // The inverse of a turn and a move, undone in reverse order. The conjugate inverts a unit
    // quaternion, and the object's scale is left out, so a scaled camera object does not distort
    // the view.
    const glm::mat4 toView = glm::mat4_cast(glm::conjugate(turn)) * glm::translate(glm::mat4(1.0f), -eyePosition);
    view.viewProj = projection * toView;
    view.eye = eyePosition;
    // A sky is drawn after the opaque objects, only where they left the
    // far plane showing, so it needs no colour cleared under it.
    view.sky = view.first && camera.skyGradient;
    view.clearColor = camera.clearColor;
    view.skyTop = camera.skyTop;
    view.skyBottom = camera.skyBottom;
    view.skySun = camera.skySun;
    view.skyClouds = camera.skyClouds;
    view.skyHills = camera.skyHills;
    if (view.sky) {
        // The sun stands where the light comes from, lowered to the camera's sun elevation.
        const Vec3 toLight = -plan.light->lightDirection;
        const Vec2 flat(toLight.x, toLight.z);
        const float flatLength = glm::length(flat);
        // The sun may stand lower than the light but not higher: light from 60 degrees up with a
        // limit of 20 puts it at 20, while light from 10 degrees stays at 10.
        const float maxElevation = glm::radians(std::clamp(camera.sunElevation, 0.0f, 90.0f));
        const float elevation = std::min(std::atan2(toLight.y, flatLength), maxElevation);
        // Light from straight above has no heading, so +z is taken instead of dividing by zero.
        const Vec2 heading = flatLength > 1e-5f ? flat / flatLength : Vec2(0.0f, 1.0f);
        view.sunDirection = {heading.x * std::cos(elevation), std::sin(elevation), heading.y * std::cos(elevation)};
        view.inverseViewProj = glm::inverse(view.viewProj);
    }

    const Frustum frustum(view.viewProj);
    const Vec3 viewAxis = turn * math::kForward;
    // Both lists point into items_, which must not grow while they are in use, and belong to this
    // view alone: the depths written below are replaced when the next camera is planned.
    opaque_.clear();
    translucent_.clear();
    for (Item& item : items_) {
        if (!camera.admits(item.layer) || !frustum.touches(item.centre, item.radius)) continue;
        // Distance along the view direction, not from the eye. It can be negative for a large
        // object whose origin is behind the camera but which reaches into view.
        item.depth = glm::dot(item.centre - eyePosition, viewAxis);
        (item.translucent ? translucent_ : opaque_).push_back(&item);
    }
    // Cleared even without a sky, or an earlier view's rectangles would clip this one's planes.
    planeReach_.clear();
    if (view.sky) {
        // The cells' edges fall between the rasteriser's blocks of 4 x 4
        // pixels, so that no block on them is shaded twice.
        const auto cellPixels = [](int size, int cells) { return 4 * ((size + 4 * cells - 1) / (4 * cells)); };
        view.skyCellPixels = glm::ivec2(cellPixels(width, kSkyColumns), cellPixels(height, kSkyRows));
        // The same cell in clip units, which run from -1 to 1: 80 pixels of 1280 are 80 / 1280 * 2
        // = 0.125. As cells are rounded up, the last column and row may reach past the screen.
        view.skyCell = Vec2(view.skyCellPixels) / Vec2(static_cast<float>(width), static_cast<float>(height)) * 2.0f;
        // Boxes and planes (the ground, seen from either side) big enough on
        // the screen to hide a whole cell of the sky.
        const float cellSize = std::max(view.skyCell.x, view.skyCell.y);
        skyCovers_.clear();
        for (const Item* item : opaque_) {
            // Each cover takes one bit of a 64-bit mask in sortSkyCells(), so kMostSkyCovers must
            // not exceed 64.
            if (skyCovers_.size() == kMostSkyCovers) break;
            const MeshShape mesh = item->renderer->mesh;
            // Skips what lies wholly before the near plane or looks smaller than a cell. Radius
            // times projection[1][1] over depth is the size on the screen: with a 90 degree view,
            // radius 2 at depth 10 gives 0.2, above a cell of 0.125. The division is multiplied
            // out, with the depth kept at the near distance or more.
            if ((mesh == MeshShape::Box || mesh == MeshShape::Plane) && item->depth + item->radius > nearClip &&
                item->radius * projection[1][1] > cellSize * std::max(item->depth, nearClip))
                skyCovers_.push_back({glm::inverse(item->instance.model), item, mesh == MeshShape::Plane});
        }
        sortSkyCells(view, camera.skySun.a > 0.0f, camera.skyHills.a > 0.0f);
        plan.stats.skyCells += static_cast<int>(view.skyVertices.size() / 6);
    }
    // Opaque objects go by mesh, so that each mesh is one draw call, near to
    // far within it; see-through ones go far to near so that each blends over
    // what lies behind it.
    // (The timing mode draws each kind apart, so kinds come first.)
    // Plain materials have a program of their own that reads no pattern.
    std::sort(opaque_.begin(), opaque_.end(), [](const Item* a, const Item* b) {
        // The same properties that split runs in addRun(), in an order that brings equal ones
        // together. Near to far at the end lets the depth test drop hidden pixels before they are
        // shaded.
        if (a->kind != b->kind) return a->kind < b->kind;
        if (a->plain != b->plain) return a->plain;
        if (a->renderer->mesh != b->renderer->mesh) return a->renderer->mesh < b->renderer->mesh;
        if (a->mirrored != b->mirrored) return b->mirrored;
        return a->depth < b->depth;
    });
    std::sort(translucent_.begin(), translucent_.end(), [](const Item* a, const Item* b) {
        if (a->kind != b->kind) return a->kind < b->kind;
        return a->depth > b->depth;
    });

    // Each part of each view starts runs of its own.
    view.firstRun = sealedRuns_ = plan.runs.size();
    // firstRun to shadowRun are the opaque runs, shadowRun to translucentRun the shadows, and from
    // there to endRun the see-through ones. drawView() draws these ranges with different state.
    for (const Item* item : opaque_) {
        const auto reach =
            std::find_if(planeReach_.begin(), planeReach_.end(), [&](const PlaneReach& r) { return r.item == item; });
        if (reach == planeReach_.end()) {
            addRun(item->renderer->mesh, item->mirrored, false, item->kind, item->instance, item->plain);
            continue;
        }
        ++plan.stats.clippedPlanes;
        // An empty rectangle means the plane is hidden everywhere, so it gets no run at all. It
        // still counts among the clipped planes.
        if (reach->pixels.z > 0 && reach->pixels.w > 0)
            addRun(item->renderer->mesh, item->mirrored, false, item->kind, item->instance, item->plain, reach->pixels);
    }
    view.shadowRun = sealedRuns_ = plan.runs.size();
    for (const Shadow& s : shadows_) {
        if (!camera.admits(s.layer) || !frustum.touches(s.centre, s.radius)) continue;
        addRun(MeshShape::Plane, false, true, 0, s.instance, false);
        ++plan.stats.shadows;
    }
    view.translucentRun = sealedRuns_ = plan.runs.size();
    // Passed as not plain whatever their material, because drawView() draws them with the mesh
    // program alone. Plain and patterned neighbours can then share a run without upsetting the far
    // to near order.
    for (const Item* item : translucent_)
        addRun(item->renderer->mesh, item->mirrored, false, item->kind, item->instance, false);
    view.endRun = plan.runs.size();
    plan.stats.drawn += static_cast<int>(opaque_.size() + translucent_.size());
}

// Draws one planned view in a fixed order: opaque objects fill the depth buffer, and the later
// passes test against it. Depth writes must be on again at the end, as the next view's depth clear
// depends on them.
void SceneRenderer::drawView(const View& view) {
    if (view.first && !view.sky) {
        const ColorRGBA& c = view.clearColor;
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // A later view keeps the colours below it and starts with fresh depth, so it lies over the
        // earlier ones.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    // Made at the first picture of the 3D view, which the title's first
    // pictures (under its opaque fade) do not wait for.
    if (!detail_) {
        detail_ = makeDetailTexture(detailTexels_.get());
        detailTexels_ = {};  // the texture has them now
    }
    glActiveTexture(GL_TEXTURE0 + kDetailUnit);
    glBindTexture(GL_TEXTURE_2D_ARRAY, detail_);
    glActiveTexture(GL_TEXTURE0);
    // Both programs get the view's values up front, as drawRuns() changes between them and sets
    // nothing but the two-sided switch.
    setFrameUniforms(plainProgram_, view);
    setFrameUniforms(meshProgram_, view);
    drawRuns(view.firstRun, view.shadowRun);
    // A software rasteriser starts on the opaque objects while this thread
    // works out the fins' vertices and the interface's, instead of after the
    // picture is whole: a third more pictures a second there, at the same CPU.
    glFlush();
    if (view.sky) drawSky(view);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Over the sky, which they fade into at an outline.
    if (plans_[next_ ^ 1].fins) drawFins(view);
    // No shadows and nothing see-through: the state is put back here as at the normal end.
    if (view.endRun == view.shadowRun) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        return;
    }

    if (view.translucentRun > view.shadowRun) {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Leaves the shadow program in use, which drawRun() relies on, since it chooses no program
        // for shadow runs.
        setFrameUniforms(shadowProgram_, view);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pulls the shadows slightly towards the viewer in depth, beyond their small lift, so that
        // they win against the ground they lie on.
        glPolygonOffset(-1.0f, -2.0f);
        if (profiler_) profiler_->section("shadows");
        drawRuns(view.shadowRun, view.translucentRun);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // See-through objects' own soft edges need no fins.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The view's uniforms were set on this program before the opaque pass and are still there, so
    // it only has to be put in use.
    meshProgram_.use();
    bound_ = &meshProgram_;
    drawRuns(view.translucentRun, view.endRun);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Decides which sky cells are drawn and by which program. A line of sight per cell corner is
// tested against the covers; cells hidden by one cover are dropped, and the rest are split by
// whether hills or the sun may show in them.
void SceneRenderer::sortSkyCells(View& view, bool sun, bool hills) {
    const std::vector<SkyCover>& covers = skyCovers_;
    const glm::mat4& inverseViewProj = view.inverseViewProj;
    const Vec3 sunDirection = view.sunDirection;
    // As the sky's vertex shader finds them.
    constexpr int kCorners = kSkyCorners;
    std::array<Vec3, kCorners> corners;
    // Which of the covers each corner's line of sight runs into, and where.
    std::array<std::uint64_t, kCorners> coveredBy{};
    coverEntries_.assign(static_cast<std::size_t>(kCorners) * covers.size(), -1.0f);
    for (int row = 0; row <= kSkyRows; ++row)
        for (int column = 0; column <= kSkyColumns; ++column) {
            // Held to the screen's edge, since the last cells may run past it: a column edge at
            // 1.048 becomes 1.
            const Vec2 p =
                glm::min(Vec2(static_cast<float>(column), static_cast<float>(row)) * view.skyCell - 1.0f, Vec2(1.0f));
            // The two ends of the corner's line of sight, on the near and far planes. They need
            // dividing by w after the inverse projection.
            const glm::vec4 nearPoint = inverseViewProj * glm::vec4(p, -1.0f, 1.0f);
            const glm::vec4 farPoint = inverseViewProj * glm::vec4(p, 1.0f, 1.0f);
            const std::size_t at = skyCorner(row, column);
            const Vec3 from = Vec3(nearPoint) / nearPoint.w, to = Vec3(farPoint) / farPoint.w;
            corners[at] = glm::normalize(to - from);
            for (std::size_t b = 0; b < covers.size(); ++b) {
                const glm::mat4& toUnit = covers[b].toUnit;
                // The line is moved into the cover's own space, where the cover is an upright unit
                // box or flat square. Such a transform keeps shares along a line, so entries of
                // differently scaled covers can be compared in findPlaneReach().
                const float entry = unitBoxEntry(Vec3(toUnit * glm::vec4(from, 1.0f)),
                                                 Vec3(toUnit * glm::vec4(to, 1.0f)), covers[b].plane ? 0.0f : 0.5f);
                coverEntries_[at * covers.size() + b] = entry;
                if (entry >= 0.0f) coveredBy[at] |= std::uint64_t{1} << b;
            }
        }
    findPlaneReach(view, coveredBy);
    // The ridges rise at most twice their base (0.05) above the horizon, plus
    // their soft edge; the sun's disc ends some 0.055 from its centre.
    constexpr float kHighestRidge = 0.1f + 0.003f;
    constexpr float kSunReach = 0.06f;
    std::vector<std::uint16_t>& vertices = view.skyVertices;
    vertices.resize(kSkyVertices);
    // Detailed cells are written upwards from the front and plain ones downwards from the back, so
    // kSkyVertices has to hold six indices for each cell.
    std::size_t detailed = 0, plain = vertices.size();
    for (int cell = 0; cell < kSkyColumns * kSkyRows; ++cell) {
        const int row = cell / kSkyColumns, column = cell % kSkyColumns;
        const auto cornerAt = [&](int r, int c) { return skyCorner(row + r, column + c); };
        const auto corner = [&](int r, int c) { return corners[cornerAt(r, c)]; };
        const Vec3 four[4] = {corner(0, 0), corner(0, 1), corner(1, 0), corner(1, 1)};
        // A box's outline on the screen is convex: all four corners within
        // one box's, and so is the whole cell, which no pixel of sky shows in.
        const auto coveredCorner = [&](int r, int c) { return coveredBy[cornerAt(r, c)]; };
        // One and the same cover must hide all four corners. Masks 011, 001, 101 and 001 share bit
        // 0, so the cell goes; 01, 01, 10 and 10 share none, and sky may show between the two
        // covers.
        if ((coveredCorner(0, 0) & coveredCorner(0, 1) & coveredCorner(1, 0) & coveredCorner(1, 1)) != 0) continue;
        float lowest = four[0].y, highest = four[0].y, nearestSun = -1.0f;
        for (const Vec3& d : four) {
            lowest = std::min(lowest, d.y);
            highest = std::max(highest, d.y);
            nearestSun = std::max(nearestSun, glm::dot(d, sunDirection));
        }
        // Every point of the cell lies within its diagonal of a corner.
        const float span = std::max(std::acos(std::clamp(glm::dot(four[0], four[3]), -1.0f, 1.0f)),
                                    std::acos(std::clamp(glm::dot(four[1], four[2]), -1.0f, 1.0f)));
        // The y of a unit direction is the sine of its height above the horizon, so the cell is
        // kept when its range of y overlaps 0 to 0.103.
        const bool nearHills = hills && highest >= 0.0f && lowest <= kHighestRidge;
        // Angles are compared by cosine, which falls as they grow: a span of 0.1 plus 0.06 asks
        // for at least cos(0.16), about 0.987. The limit at half a turn is there because the
        // cosine rises again beyond it.
        const bool nearSun = sun && nearestSun >= std::cos(std::min(span + kSunReach, 3.14159f));
        // Both kinds of cell fill the list from one end; the first goes up.
        if (nearHills || nearSun) {
            // Six numbers per cell, from which the vertex shader can tell the cell and the corner.
            // They must fit in 16 bits.
            for (int v = 0; v < 6; ++v) vertices[detailed++] = static_cast<std::uint16_t>(cell * 6 + v);
        } else {
            // Filling backwards also reverses the six numbers, and with them the triangles'
            // winding. drawSky() turns face culling off, so this does not matter there.
            for (int v = 0; v < 6; ++v) vertices[--plain] = static_cast<std::uint16_t>(cell * 6 + v);
        }
    }
    // The plain cells to follow the detailed ones, the covered left out.
    vertices.erase(std::move(vertices.begin() + static_cast<std::ptrdiff_t>(plain), vertices.end(),
                             vertices.begin() + static_cast<std::ptrdiff_t>(detailed)),
                   vertices.end());
    // Where the plain cells begin. With 10 cells, 4 detailed and 3 plain, the detailed ones end at
    // 24, the plain ones move from 42 to 24, and 42 indices are left.
    view.skyDetailed = detailed;
}

// For each plane among the covers, finds the smallest rectangle of cells in which it may show, so
// the pixels of a ground hidden behind boxes are not shaded. It uses the entries sortSkyCells()
// has just filled, one row of covers per corner.
void SceneRenderer::findPlaneReach(const View& view, const std::array<std::uint64_t, kSkyCorners>& coveredBy) {
    const std::vector<SkyCover>& covers = skyCovers_;
    std::uint64_t boxes = 0;
    for (std::size_t b = 0; b < covers.size(); ++b)
        if (!covers[b].plane) boxes |= std::uint64_t{1} << b;
    const auto entry = [&](std::size_t corner, std::size_t cover) {
        return coverEntries_[corner * covers.size() + cover];
    };
    const Plan& plan = plans_[next_];
    for (std::size_t p = 0; p < covers.size(); ++p) {
        if (!covers[p].plane) continue;
        // At each corner, the boxes its line of sight meets before the plane
        // (any, where it misses the plane).
        std::array<std::uint64_t, kSkyCorners> hiding{};
        for (std::size_t at = 0; at < hiding.size(); ++at) {
            const float plane = entry(at, p);
            hiding[at] = coveredBy[at] & boxes;
            // A plane this line of sight misses cannot be seen there, so the boxes hit all stay.
            if (plane < 0.0f) continue;
            // Drops boxes met at the plane or behind it: with the plane at 0.4, a box entered at
            // 0.3 stays and one at 0.5 goes. Both are shares of the same line from near to far.
            for (std::size_t b = 0; b < covers.size(); ++b)
                if ((hiding[at] >> b & 1U) != 0 && entry(at, b) >= plane) hiding[at] &= ~(std::uint64_t{1} << b);
        }
        // A box's outline holds the cell, as for the sky, and its nearest
        // side's depth less the plane's, convex over the screen, is below 0
        // at all four corners: so across the whole cell.
        int left = kSkyColumns, right = -1, bottom = kSkyRows, top = -1;
        // The bounds start inside out, so that right < left still holds if no cell shows the
        // plane.
        for (int row = 0; row < kSkyRows; ++row)
            for (int column = 0; column < kSkyColumns; ++column) {
                const auto at = [&](int r, int c) { return skyCorner(row + r, column + c); };
                if ((hiding[at(0, 0)] & hiding[at(0, 1)] & hiding[at(1, 0)] & hiding[at(1, 1)]) != 0) continue;
                left = std::min(left, column);
                right = std::max(right, column);
                bottom = std::min(bottom, row);
                top = std::max(top, row);
            }
        const glm::ivec2 cell = view.skyCellPixels;
        // The rectangle stays empty when the plane is wholly hidden, and planView() then leaves
        // the plane out.
        PlaneReach reach{covers[p].item, glm::ivec4(0)};
        if (right >= left) {
            // Cells count from the lower left, as glScissor does. With cells of 80 by 48 pixels,
            // columns 2 to 4 and rows 0 to 1 give a corner at (160, 0) and a size of 240 by 96.
            const glm::ivec2 low(left * cell.x, bottom * cell.y);
            const glm::ivec2 high(std::min((right + 1) * cell.x, plan.width),
                                  std::min((top + 1) * cell.y, plan.height));
            // A plane that may show across the whole picture gets no entry, so it is drawn
            // unclipped and can share a run with others.
            if (low == glm::ivec2(0) && high == glm::ivec2(plan.width, plan.height)) continue;
            reach.pixels = glm::ivec4(low, high - low);
        }
        planeReach_.push_back(reach);
    }
}

// Draws the cells chosen by sortSkyCells(), the detailed ones first. Comes after the opaque
// objects, whose depths keep hidden sky from being shaded.
void SceneRenderer::drawSky(const View& view) {
    Plan& plan = plans_[next_ ^ 1];
    if (profiler_) profiler_->section("sky");
    // At the far plane, behind everything drawn: only the pixels nothing
    // covers are shaded.
    glEnable(GL_DEPTH_TEST);
    // Sky at the far plane has the very depth the buffer was cleared to, so equal depths have to
    // pass.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    const std::vector<std::uint16_t>& vertices = view.skyVertices;
    const std::size_t detailed = view.skyDetailed;
    const RenderSettings& settings = *plan.light;
    glBindVertexArray(emptyVao_);
    // Goes into the index buffer that emptyVao_ remembers, which is why that vertex array is bound
    // first.
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(std::uint16_t)),
                    vertices.data());
    const auto setRgba = [](GLint at, const ColorRGBA& c) { glUniform4f(at, c.r, c.g, c.b, c.a); };
    for (std::size_t k = 0; k < skyPrograms_.size(); ++k) {
        // Program 0 takes the list up to skyDetailed and program 1 the rest; a part without cells
        // is skipped. The offset handed to the draw call is in bytes, so starting at index 24
        // means byte 48.
        const std::size_t first = k == 0 ? 0 : detailed;
        const std::size_t count = k == 0 ? detailed : vertices.size() - detailed;
        if (count == 0) continue;
        const ShaderProgram& sky = skyPrograms_[k];
        sky.use();
        glUniformMatrix4fv(sky.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(view.inverseViewProj));
        glUniform2f(sky.uniform("uCell"), view.skyCell.x, view.skyCell.y);
        glUniform4f(sky.uniform("uTop"), view.skyTop.r, view.skyTop.g, view.skyTop.b, 1.0f);
        glUniform4f(sky.uniform("uBottom"), view.skyBottom.r, view.skyBottom.g, view.skyBottom.b, 1.0f);
        // Fogged ground ends in the fog's colour, so the sky starts from it.
        setRgb(sky.uniform("uHorizon"), settings.fog ? settings.fogColor : view.skyBottom);
        glUniform3f(sky.uniform("uSunDir"), view.sunDirection.x, view.sunDirection.y, view.sunDirection.z);
        setRgba(sky.uniform("uSun"), view.skySun);
        setRgba(sky.uniform("uClouds"), view.skyClouds);
        setRgba(sky.uniform("uHills"), view.skyHills);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(first * sizeof(std::uint16_t)));
        if (profiler_) profiler_->countDraw();
    }
    glDepthMask(GL_TRUE);
    // The sky programs were put in use without telling bound_, so a known program is bound again
    // to keep the two in step.
    meshProgram_.use();
    bound_ = &meshProgram_;
}

void SceneRenderer::drawRuns(std::size_t first, std::size_t end) {
    Plan& plan = plans_[next_ ^ 1];
    for (std::size_t r = first; r < end; ++r) {
        const Run& run = plan.runs[r];
        // A timed section opens at the first run and wherever the kind changes. Shadow runs are
        // left out, as drawView() opens their section itself.
        if (profiler_ && !run.shadow && (r == first || plan.runs[r - 1].kind != run.kind))
            profiler_->section(kinds_[static_cast<std::size_t>(run.kind)]);
        drawRun(run);
    }
}

// Instanced drawing counts instances from 0, so a run is reached by moving the attribute pointers
// to its first instance. The pointers are stored in the bound vertex array, so the one to draw
// from has to be bound before this call.
void SceneRenderer::pointAtInstances(const Run& run) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const std::size_t base = run.first * sizeof(Instance);
    const auto at = [&](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
    GLuint a = kFirstInstanceAttribute;
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(a++, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, model) + static_cast<std::size_t>(c) * sizeof(glm::vec4)));
    for (int c = 0; c < 3; ++c)
        glVertexAttribPointer(a++, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(Instance, normal) + static_cast<std::size_t>(c) * sizeof(glm::vec3)));
    glVertexAttribPointer(a++, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    glVertexAttribPointer(a++, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, patternColor)));
    glVertexAttribPointer(a++, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, uvTransform)));
    glVertexAttribPointer(a++, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, surface)));
}

// Draws soft edges for this view's opaque runs from the same instances, blended over the finished
// objects and sky. It changes culling and blending without putting them back: drawRun() sets
// culling itself, and drawView() sets the blending it needs.
void SceneRenderer::drawFins(const View& view) {
    Plan& plan = plans_[next_ ^ 1];
    if (profiler_) profiler_->section("edge smoothing");
    glDisable(GL_CULL_FACE);
    // Colours blend as usual, while the alpha already in the picture is kept as it is.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (const ShaderProgram* fins : {&plainFinProgram_, &finProgram_, &plainRingProgram_, &ringProgram_}) {
        setFrameUniforms(*fins, view);
        // The size of one pixel in clip units, which are 2 across the screen: 2 / 1280 =
        // 0.0015625.
        glUniform2f(fins->uniform("uPixel"), 2.0f / static_cast<float>(std::max(viewport[2], 1)),
                    2.0f / static_cast<float>(std::max(viewport[3], 1)));
    }
    for (std::size_t r = view.firstRun; r < view.shadowRun; ++r) {
        const Run& run = plan.runs[r];
        const GpuMesh& mesh = meshes_[static_cast<std::size_t>(run.mesh)];
        const bool round = mesh.roundSlices > 0;
        // Neither a round mesh nor one with fins of its own: there is nothing to smooth.
        if (!round && mesh.finIndexCount == 0) continue;
        const ShaderProgram& program =
            round ? (run.plain ? plainRingProgram_ : ringProgram_) : (run.plain ? plainFinProgram_ : finProgram_);
        if (bound_ != &program) program.use();
        bound_ = &program;
        glUniform1f(program.uniform("uTwoSided"), mesh.doubleSided ? 1.0f : 0.0f);
        glBindVertexArray(round ? ringVao_ : mesh.finVao);
        pointAtInstances(run);
        const auto count = static_cast<GLsizei>(run.count);
        if (round) {
            constexpr float kPi = 3.14159265f;
            // The cosine is how far the middle of a flat side lies from the axis, as a share of
            // the corners' distance: 16 slices give cos(pi / 16), about 0.981.
            glUniform2f(program.uniform("uRound"), static_cast<float>(mesh.roundSlices),
                        std::cos(kPi / static_cast<float>(mesh.roundSlices)));
            glUniform2f(program.uniform("uBaseOcclusion"), mesh.occlusionFloor, mesh.occlusionReach);
            // Two triangles a slice with no vertex buffer behind them, so 16 slices make 96
            // vertices per instance.
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6 * mesh.roundSlices, count);
            plan.stats.indices += 6L * mesh.roundSlices * static_cast<long>(run.count);
        } else {
            glDrawElementsInstanced(GL_TRIANGLES, mesh.finIndexCount, GL_UNSIGNED_SHORT, nullptr, count);
            plan.stats.indices += static_cast<long>(mesh.finIndexCount) * static_cast<long>(run.count);
        }
        ++plan.stats.calls;
        if (profiler_) profiler_->countDraw();
    }
}

// Draws one run with a single instanced call. It sets culling, winding and the two-sided switch
// afresh, so runs can follow one another in any order.
void SceneRenderer::drawRun(const Run& run) {
    Plan& plan = plans_[next_ ^ 1];
    const GpuMesh& mesh = meshes_[static_cast<std::size_t>(run.mesh)];
    glBindVertexArray(mesh.vao);
    if (mesh.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    // Shadow runs keep the program drawView() has bound. For the others this has to come before
    // the uniform below, which goes to the program in use.
    if (!run.shadow) {
        const ShaderProgram& program = run.plain ? plainProgram_ : meshProgram_;
        if (bound_ != &program) program.use();
        bound_ = &program;
    }
    glUniform1f(run.shadow  ? shadowTwoSided_
                : run.plain ? plainTwoSided_
                            : meshTwoSided_,
                mesh.doubleSided ? 1.0f : 0.0f);
    // Meshes face outward by the right-hand rule in a left-handed world, so
    // their front faces turn clockwise on the screen; a mirror turns them over.
    glFrontFace(run.mirrored ? GL_CCW : GL_CW);
    pointAtInstances(run);
    // A width of 0 means the run is not clipped; planView() adds no run for an empty rectangle, so
    // the two cannot be confused. The test is switched off straight after the draw, as it would
    // otherwise limit later draws and clears too.
    if (run.scissor.z > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(run.scissor.x, run.scissor.y, run.scissor.z, run.scissor.w);
    }
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(run.count));
    if (run.scissor.z > 0) glDisable(GL_SCISSOR_TEST);
    plan.stats.indices += static_cast<long>(mesh.indexCount) * static_cast<long>(run.count);
    ++plan.stats.calls;
    if (profiler_) profiler_->countDraw();
}

}  // namespace engine::render
