// The built-in meshes, generated in code: triangles with outward normals and
// texture coordinates. Every shape fits the unit cube centred on its object
// except the capsule, which is 2 tall and 1 wide like a default capsule collider.
#pragma once

#include "engine/render/Render.h"

#include <cstdint>
#include <vector>

namespace engine::render {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
    // Ambient light that reaches the vertex, 0 to 1: baked darker low on a
    // shape, where it meets the ground or what it stands on.
    float occlusion = 1.0f;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Triangles, three indices each. Seen from the side the normal points
    // to, cross(b - a, c - a) points along the normal too.
    std::vector<std::uint16_t> indices;
    // Flat shapes are seen from both sides.
    bool doubleSided = false;
    // Radius of a sphere about the object's origin that holds every vertex.
    float boundingRadius = 0.0f;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
    // A sphere of radius 0.5 cut into this many slices round its axis (0
    // for other shapes), whose outline is the round one less its facets.
    int roundSlices = 0;
    // The ambient light baked low on the shape: `floor` at its foot,
    // rising to full over `reach` of its height (1, 1 for none).
    float occlusionFloor = 1.0f, occlusionReach = 1.0f;
};

MeshData buildMesh(MeshShape shape);

constexpr int kMeshShapeCount = static_cast<int>(MeshShape::Ball) + 1;

}  // namespace engine::render
