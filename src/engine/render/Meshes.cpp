/*
 * Generates the built-in shapes as vertex and index lists. buildMesh picks one generator per
 * shape, and the generators append to a single MeshData through Builder, which works out each
 * triangle's winding from the normals. Curved surfaces are rows of vertices joined by grid;
 * outlines are cut into triangles and given depth by extrude. The steps after that have a fixed
 * order: rotate, let finish measure the bounds, then let occludeBase shade the foot from those
 * bounds.
 */
#include "engine/render/Meshes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Appends to a mesh it only refers to, so the MeshData has to outlive it. Indices are 16 bits
// wide, which limits a mesh to 65536 vertices; the shapes here need a few hundred at most.
class Builder {
public:
    explicit Builder(MeshData& mesh) : mesh_(mesh) {}

    // Scales the normal to unit length, so callers may pass one of any length but zero, as extrude
    // does with its edge normals.
    std::uint16_t vertex(Vec3 position, Vec3 normal, Vec2 uv) {
        mesh_.vertices.push_back({position, glm::normalize(normal), uv});
        return static_cast<std::uint16_t>(mesh_.vertices.size() - 1);
    }

    // Winds the triangle so that it faces the way its normals point, which
    // keeps every generator below free of winding bookkeeping.
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const MeshVertex& va = mesh_.vertices[a];
        const MeshVertex& vb = mesh_.vertices[b];
        const MeshVertex& vc = mesh_.vertices[c];
        const Vec3 cross = glm::cross(vb.position - va.position, vc.position - va.position);
        // The length of cross is twice the triangle's area, so this drops a doubled area below
        // 1e-7. It comes before the winding test, which means nothing for a zero cross product.
        if (glm::dot(cross, cross) < 1e-14f) return;  // degenerate, as at a sphere's poles
        if (glm::dot(cross, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // The corners must follow one another round the edge, in either direction, because the cut
    // runs from a to c. Each half gets its own winding.
    void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // Connects rows of `columns + 1` vertices each, laid out one row after another.
    void grid(std::uint16_t first, int rows, int columns) {
        // `rows` and `columns` count cells, so rows + 1 rows of vertices must already be stored
        // from `first` on without gaps. With 10 columns the stride is 11, and at(2, 3) is first +
        // 25.
        const int stride = columns + 1;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const auto at = [&](int rr, int cc) { return static_cast<std::uint16_t>(first + rr * stride + cc); };
                quad(at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
            }
        }
    }

private:
    MeshData& mesh_;
};

// Each face has four vertices of its own, 24 in all, because a corner shared by three faces would
// need three normals. For the +x face, corner a is (0.5, -0.5, -0.5) and c2 is (0.5, 0.5, 0.5).
void box(Builder& b) {
    struct Face {
        Vec3 normal, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        const Vec3 centre = f.normal * 0.5f;
        const std::uint16_t a = b.vertex(centre - f.u * 0.5f - f.v * 0.5f, f.normal, {0, 0});
        const std::uint16_t c1 = b.vertex(centre + f.u * 0.5f - f.v * 0.5f, f.normal, {1, 0});
        const std::uint16_t c2 = b.vertex(centre + f.u * 0.5f + f.v * 0.5f, f.normal, {1, 1});
        const std::uint16_t c3 = b.vertex(centre - f.u * 0.5f + f.v * 0.5f, f.normal, {0, 1});
        b.quad(a, c1, c2, c3);
    }
}

// Latitude rows from the south pole up; rows in the southern half are moved
// down by `stretch` and those in the northern half up, which makes a capsule
// out of a sphere (the two equator rows then bound its straight part).
void sphere(Builder& b, float radius, float stretch, int slices, int stacks) {
    std::uint16_t first = 0;
    int rows = 0;
    const auto ring = [&](float latitude, float yOffset, float v) {
        // Runs to `slices` inclusive: the last vertex lies where the first does but has u = 1, so
        // the texture does not run back to 0 across the last slice.
        for (int s = 0; s <= slices; ++s) {
            const float longitude = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
            const Vec3 dir{std::cos(latitude) * std::cos(longitude), std::sin(latitude),
                           std::cos(latitude) * std::sin(longitude)};
            const std::uint16_t index = b.vertex(dir * radius + Vec3(0, yOffset, 0), dir,
                                                 {static_cast<float>(s) / static_cast<float>(slices), v});
            if (rows == 0 && s == 0) first = index;
        }
        ++rows;
    };
    const int half = stacks / 2;
    const float height = 2.0f * radius + 2.0f * stretch;
    for (int i = 0; i <= stacks; ++i) {
        const float latitude = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(stacks);
        // The equator row goes down with the southern half, and its raised twin follows when there
        // is a stretch. `stacks` must be even for a row to fall on the equator. With radius and
        // stretch both 0.5, the two rows lie at y = -0.5 and 0.5, with v = 0.25 and 0.75.
        const float yOffset = i < half ? -stretch : i > half ? stretch : -stretch;
        const float y = radius * std::sin(latitude) + yOffset;
        ring(latitude, yOffset, (y + height / 2) / height);
        if (i == half && stretch > 0.0f)
            ring(latitude, stretch, (radius * std::sin(latitude) + stretch + height / 2) / height);
    }
    // Counting rings instead of using `stacks` takes in the extra equator row: with 12 stacks, a
    // sphere has 13 rings and 12 bands, a capsule 14 and 13.
    b.grid(first, rows - 1, slices);
}

// A cylinder along y from -height/2 to height/2 with flat caps.
void cylinder(Builder& b, float radius, float height, int slices) {
    std::uint16_t first = 0;
    for (int row = 0; row < 2; ++row) {
        for (int s = 0; s <= slices; ++s) {
            const float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
            const Vec3 dir{std::cos(angle), 0.0f, std::sin(angle)};
            const std::uint16_t index =
                b.vertex(dir * radius + Vec3(0, (row == 0 ? -0.5f : 0.5f) * height, 0), dir,
                         {static_cast<float>(s) / static_cast<float>(slices), static_cast<float>(row)});
            if (row == 0 && s == 0) first = index;
        }
    }
    b.grid(first, 1, slices);
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 normal{0.0f, side, 0.0f};
        const std::uint16_t centre = b.vertex({0.0f, side * height / 2, 0.0f}, normal, {0.5f, 0.5f});
        // Holds only because the rim vertices are added straight after the centre.
        const std::uint16_t rim = static_cast<std::uint16_t>(centre + 1);
        for (int s = 0; s <= slices; ++s) {
            const float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
            b.vertex({std::cos(angle) * radius, side * height / 2, std::sin(angle) * radius}, normal,
                     {0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle)});
        }
        // Both caps list their rim in the same direction; the normals make Builder wind them
        // opposite ways.
        for (int s = 0; s < slices; ++s)
            b.triangle(centre, static_cast<std::uint16_t>(rim + s), static_cast<std::uint16_t>(rim + s + 1));
    }
}

// A ring lying in the xz plane around the y axis.
void torus(Builder& b, float major, float minor, int segments, int sides) {
    std::uint16_t first = 0;
    for (int i = 0; i <= segments; ++i) {
        const float u = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 around{std::cos(u), 0.0f, std::sin(u)};
        for (int j = 0; j <= sides; ++j) {
            const float v = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
            // Already of unit length, as its two parts are at right angles. With major 0.375 and
            // minor 0.125, v = 0 gives a point 0.5 from the axis and v = pi one at 0.25.
            const Vec3 normal = around * std::cos(v) + Vec3(0.0f, std::sin(v), 0.0f);
            const std::uint16_t index = b.vertex(around * major + normal * minor, normal,
                                                 {static_cast<float>(i) / static_cast<float>(segments),
                                                  static_cast<float>(j) / static_cast<float>(sides)});
            if (i == 0 && j == 0) first = index;
        }
    }
    b.grid(first, segments, sides);
}

// Shoelace sum, the modulo joining the last point to the first. Positive for a counter-clockwise
// outline and negative for a clockwise one: the unit square taken as (0, 0), (1, 0), (1, 1), (0,
// 1) gives 1.
float signedArea(const std::vector<Vec2>& polygon) {
    float area = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i];
        const Vec2 c = polygon[(i + 1) % polygon.size()];
        area += a.x * c.y - c.x * a.y;
    }
    return area * 0.5f;
}

// Twice the signed area of a, b, c: above zero when c lies to the left of the line from a to b.
float cross2(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Ear clipping of a simple counter-clockwise polygon: the shapes here are
// small and made once.
std::vector<int> triangulate(const std::vector<Vec2>& polygon) {
    std::vector<int> remaining(polygon.size());
    for (std::size_t i = 0; i < polygon.size(); ++i) remaining[i] = static_cast<int>(i);
    std::vector<int> triangles;
    while (remaining.size() > 3) {
        bool clipped = false;
        for (std::size_t i = 0; i < remaining.size() && !clipped; ++i) {
            const int ia = remaining[(i + remaining.size() - 1) % remaining.size()];
            const int ib = remaining[i];
            const int ic = remaining[(i + 1) % remaining.size()];
            const Vec2 a = polygon[ia], p = polygon[ib], c = polygon[ic];
            // Only a corner that turns left can be an ear. The arrow's inner corner (0.15, 0.05)
            // gives about -0.14 between its neighbours in the outline, so it cannot be cut off
            // until clipping has changed those neighbours.
            if (cross2(a, p, c) <= 1e-9f) continue;
            bool inside = false;
            for (int other : remaining) {
                if (other == ia || other == ib || other == ic) continue;
                const Vec2 q = polygon[other];
                // This test needs a counter-clockwise polygon. A point on the triangle's edge
                // counts as inside, so no ear is cut through a touching corner.
                if (cross2(a, p, q) >= 0.0f && cross2(p, c, q) >= 0.0f && cross2(c, a, q) >= 0.0f) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            triangles.insert(triangles.end(), {ia, ib, ic});
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) break;  // not simple after all: keep what was clipped
    }
    // A polygon clipped to the end yields two triangles fewer than it has corners: the arrow's
    // seven give five.
    if (remaining.size() == 3) triangles.insert(triangles.end(), {remaining[0], remaining[1], remaining[2]});
    return triangles;
}

// A flat outline in the xy plane made solid between z = -depth/2 and depth/2.
void extrude(Builder& b, std::vector<Vec2> outline, float depth) {
    // Both triangulate and the edge normals below rely on counter-clockwise order. The heart
    // arrives clockwise and is turned round here, in the function's own copy.
    if (signedArea(outline) < 0.0f) std::reverse(outline.begin(), outline.end());
    Vec2 lo = outline[0], hi = outline[0];
    for (Vec2 p : outline) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Stretches the texture over the outline's bounds; the limit of 1e-6 avoids dividing by zero
    // when the outline has no width or height.
    const auto uvOf = [&](Vec2 p) { return (p - lo) / glm::max(hi - lo, Vec2(1e-6f)); };
    const std::vector<int> caps = triangulate(outline);
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 normal{0.0f, 0.0f, side};
        const std::uint16_t first =
            static_cast<std::uint16_t>(b.vertex({outline[0], side * depth / 2}, normal, uvOf(outline[0])));
        for (std::size_t i = 1; i < outline.size(); ++i)
            b.vertex({outline[i], side * depth / 2}, normal, uvOf(outline[i]));
        for (std::size_t t = 0; t + 2 < caps.size(); t += 3)
            b.triangle(static_cast<std::uint16_t>(first + caps[t]), static_cast<std::uint16_t>(first + caps[t + 1]),
                       static_cast<std::uint16_t>(first + caps[t + 2]));
    }
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vec2 p = outline[i];
        const Vec2 q = outline[(i + 1) % outline.size()];
        const Vec2 edge = q - p;
        if (glm::length(edge) < 1e-6f) continue;
        const Vec3 normal{edge.y, -edge.x, 0.0f};  // outward for a counter-clockwise outline
        const float u0 = static_cast<float>(i) / static_cast<float>(outline.size());
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(outline.size());
        // Each edge has four vertices of its own, so neighbouring sides keep separate normals and
        // look flat. C++ leaves the order of these calls open, which changes where vertices are
        // stored but not which corner gets which index.
        b.quad(b.vertex({p, -depth / 2}, normal, {u0, 0}), b.vertex({q, -depth / 2}, normal, {u1, 0}),
               b.vertex({q, depth / 2}, normal, {u1, 1}), b.vertex({p, depth / 2}, normal, {u0, 1}));
    }
}

std::vector<Vec2> heartOutline(int points) {
    std::vector<Vec2> outline;
    for (int i = 0; i < points; ++i) {
        const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(points);
        const float s = std::sin(t);
        outline.push_back({16.0f * s * s * s,
                           13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t)});
    }
    // The curve's tip and notch repeat points that ear clipping dislikes.
    outline.erase(
        std::unique(outline.begin(), outline.end(), [](Vec2 a, Vec2 c) { return glm::length(a - c) < 1e-4f; }),
        outline.end());
    Vec2 lo = outline[0], hi = outline[0];
    for (Vec2 p : outline) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const Vec2 centre = (lo + hi) * 0.5f;
    // One scale for both axes keeps the proportions and makes the longer side 1. Here that is the
    // width, from -16 to 16, so the scale is 1/32.
    const float scale = 1.0f / std::max(hi.x - lo.x, hi.y - lo.y);
    for (Vec2& p : outline) p = (p - centre) * scale;
    return outline;
}

// Normals can take the same matrix, and the indices can stay as they are, only because a rotation
// keeps angles and handedness. Mirroring would turn the winding against the normals.
void transform(MeshData& mesh, std::size_t from, const glm::mat3& rotation) {
    for (std::size_t i = from; i < mesh.vertices.size(); ++i) {
        mesh.vertices[i].position = rotation * mesh.vertices[i].position;
        mesh.vertices[i].normal = rotation * mesh.vertices[i].normal;
    }
}

// Shapes that stand on something take less ambient light toward their
// base: `floor` at the lowest vertex, rising to 1 at `reach` of the height.
void occludeBase(MeshData& mesh, float floor, float reach) {
    mesh.occlusionFloor = floor;
    mesh.occlusionReach = reach;
    const float bottom = mesh.boundsMin.y, height = std::max(mesh.boundsMax.y - bottom, 1e-6f);
    for (MeshVertex& v : mesh.vertices) {
        const float t = std::clamp((v.position.y - bottom) / (height * reach), 0.0f, 1.0f);
        // t * (2 - t) climbs fast at first and levels off at 1, so full light begins without a
        // crease. With floor 0.7, halfway up the reach gives 0.7 + 0.3 * 0.75 = 0.925.
        v.occlusion = floor + (1.0f - floor) * t * (2.0f - t);
    }
}

// The radius is measured from the origin, not from the middle of the bounds: the box gets about
// 0.866, the distance to its corners. An empty mesh keeps its defaults.
void finish(MeshData& mesh) {
    if (mesh.vertices.empty()) return;
    mesh.boundsMin = mesh.boundsMax = mesh.vertices[0].position;
    for (const MeshVertex& v : mesh.vertices) {
        mesh.boundsMin = glm::min(mesh.boundsMin, v.position);
        mesh.boundsMax = glm::max(mesh.boundsMax, v.position);
        mesh.boundingRadius = std::max(mesh.boundingRadius, glm::length(v.position));
    }
}

}  // namespace

MeshData buildMesh(MeshShape shape) {
    MeshData mesh;
    Builder b(mesh);
    // A quarter turn about x taking y to z (and z to -y); columns as glm reads them.
    const glm::mat3 yToZ{1, 0, 0, 0, 0, 1, 0, -1, 0};
    switch (shape) {
    case MeshShape::Box: box(b); break;
    case MeshShape::Sphere:
        sphere(b, 0.5f, 0.0f, 24, 12);
        mesh.roundSlices = 24;
        break;
    case MeshShape::Capsule: sphere(b, 0.5f, 0.5f, 24, 12); break;
    case MeshShape::Cylinder: cylinder(b, 0.5f, 1.0f, 24); break;
    case MeshShape::Plane:
        mesh.doubleSided = true;
        b.quad(b.vertex({-0.5f, 0, -0.5f}, {0, 1, 0}, {0, 0}), b.vertex({0.5f, 0, -0.5f}, {0, 1, 0}, {1, 0}),
               b.vertex({0.5f, 0, 0.5f}, {0, 1, 0}, {1, 1}), b.vertex({-0.5f, 0, 0.5f}, {0, 1, 0}, {0, 1}));
        break;
    case MeshShape::Quad:
        mesh.doubleSided = true;
        b.quad(b.vertex({-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}), b.vertex({0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}),
               b.vertex({0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}), b.vertex({-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}));
        break;
    case MeshShape::Torus: torus(b, 0.375f, 0.125f, 28, 10); break;
    // A quarter of a sphere's triangles: a figure has a score of joints and ends.
    case MeshShape::Ball:
        sphere(b, 0.5f, 0.0f, 12, 6);
        mesh.roundSlices = 12;
        break;
    case MeshShape::Coin:
        // A disc standing on its edge, facing along z, so it spins well about y.
        cylinder(b, 0.5f, 0.12f, 28);
        transform(mesh, 0, yToZ);
        break;
    case MeshShape::Heart: extrude(b, heartOutline(64), 0.25f); break;
    case MeshShape::Arrow: {
        // Lies flat, pointing forward along z, for guides drawn on the ground.
        const std::vector<Vec2> outline{{-0.15f, -0.5f}, {0.15f, -0.5f}, {0.15f, 0.05f}, {0.4f, 0.05f},
                                        {0.0f, 0.5f},    {-0.4f, 0.05f}, {-0.15f, 0.05f}};
        // The tip at (0, 0.5) in the outline ends up at z = 0.5, and the depth of 0.1 becomes y
        // from -0.05 to 0.05.
        extrude(b, outline, 0.1f);
        // The outline's y becomes z (forward), its depth becomes height.
        transform(mesh, 0, yToZ);
        break;
    }
    }
    finish(mesh);
    // Pickups and guides float or lie flat; the rest stands on the course.
    switch (shape) {
    case MeshShape::Box:
    case MeshShape::Cylinder: occludeBase(mesh, 0.7f, 1.0f); break;
    // Full light is reached at half the height, so nothing darkens from the equator up; a vertex
    // at y = -0.25 gets 0.75 + 0.25 * 0.75, about 0.94.
    case MeshShape::Sphere: occludeBase(mesh, 0.75f, 0.5f); break;
    default: break;
    }
    return mesh;
}

}  // namespace engine::render
