#include "engine/render/Meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;
using namespace engine::render;

namespace {

const char* nameOf(MeshShape shape) {
    static const char* names[] = {"box",   "sphere", "cylinder", "capsule", "plane", "torus",
                                  "heart", "coin",   "arrow",    "quad",    "ball"};
    return names[static_cast<int>(shape)];
}

// The renderer culls by winding, so a triangle wound against its normals
// would vanish (or show its inside): every one must face the way its
// vertices' normals point, and every index must name a vertex.
TEST(MeshesTest, EveryTriangleFacesAlongItsNormals) {
    for (int s = 0; s < kMeshShapeCount; ++s) {
        const auto shape = static_cast<MeshShape>(s);
        const MeshData mesh = buildMesh(shape);
        ASSERT_FALSE(mesh.indices.empty()) << nameOf(shape);
        ASSERT_EQ(mesh.indices.size() % 3, 0u) << nameOf(shape);
        int against = 0;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            for (int k = 0; k < 3; ++k) ASSERT_LT(mesh.indices[t + k], mesh.vertices.size()) << nameOf(shape);
            const MeshVertex& a = mesh.vertices[mesh.indices[t]];
            const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
            const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
            const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::dot(face, a.normal + b.normal + c.normal) <= 0.0f) ++against;
        }
        EXPECT_EQ(against, 0) << nameOf(shape);
        for (const MeshVertex& v : mesh.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << nameOf(shape);
    }
}

// Closed shapes have outward normals: from the middle, each vertex's normal
// points away (the torus and the flat shapes aside, which have no inside).
TEST(MeshesTest, ClosedShapesFaceOutward) {
    for (MeshShape shape : {MeshShape::Box, MeshShape::Sphere, MeshShape::Cylinder, MeshShape::Capsule, MeshShape::Coin,
                            MeshShape::Heart, MeshShape::Ball}) {
        const MeshData mesh = buildMesh(shape);
        for (const MeshVertex& v : mesh.vertices) EXPECT_GE(glm::dot(v.position, v.normal), -1e-4f) << nameOf(shape);
    }
}

TEST(MeshesTest, ShapesFitTheirDocumentedSizes) {
    struct Case {
        MeshShape shape;
        Vec3 size;
    };
    const Case cases[] = {
        {MeshShape::Box, {1, 1, 1}},          {MeshShape::Sphere, {1, 1, 1}},
        {MeshShape::Cylinder, {1, 1, 1}},     {MeshShape::Capsule, {1, 2, 1}},
        {MeshShape::Plane, {1, 0, 1}},        {MeshShape::Quad, {1, 1, 0}},
        {MeshShape::Torus, {1, 0.25f, 1}},    {MeshShape::Coin, {1, 1, 0.12f}},
        {MeshShape::Heart, {1, 0.9f, 0.25f}},  // a heart is a little wider than tall
        {MeshShape::Arrow, {0.8f, 0.1f, 1}},  {MeshShape::Ball, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const MeshData mesh = buildMesh(c.shape);
        const Vec3 size = mesh.boundsMax - mesh.boundsMin;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(size[axis], c.size[axis], 0.02f) << nameOf(c.shape) << " axis " << axis;
        const Vec3 middle = (mesh.boundsMax + mesh.boundsMin) * 0.5f;
        EXPECT_LT(glm::length(middle), 0.02f) << nameOf(c.shape) << " is centred on its object";
        for (const MeshVertex& v : mesh.vertices) EXPECT_LE(glm::length(v.position), mesh.boundingRadius + 1e-5f);
    }
}

TEST(MeshesTest, ArrowPointsForwardAndFlatShapesShowBothSides) {
    const MeshData arrow = buildMesh(MeshShape::Arrow);
    // The head is the wide end: the widest vertices lie ahead of the middle.
    float widest = 0.0f, widestZ = 0.0f;
    for (const MeshVertex& v : arrow.vertices) {
        if (std::abs(v.position.x) > widest) {
            widest = std::abs(v.position.x);
            widestZ = v.position.z;
        }
    }
    EXPECT_GT(widestZ, 0.0f);
    EXPECT_NEAR(arrow.boundsMax.z, 0.5f, 1e-4f);
    EXPECT_TRUE(buildMesh(MeshShape::Plane).doubleSided);
    EXPECT_TRUE(buildMesh(MeshShape::Quad).doubleSided);
    EXPECT_FALSE(buildMesh(MeshShape::Box).doubleSided);
}

}  // namespace

// Shapes that stand on the course take less ambient light toward their
// feet; the ones that float (pickups) or lie flat (guides) are lit evenly.
TEST(MeshesTest, OcclusionDarkensOnlyTheFeetOfStandingShapes) {
    for (int s = 0; s < kMeshShapeCount; ++s) {
        const auto shape = static_cast<MeshShape>(s);
        const MeshData mesh = buildMesh(shape);
        const bool stands = shape == MeshShape::Box || shape == MeshShape::Cylinder || shape == MeshShape::Sphere;
        float lowest = 1.0f, atBottom = 1.0f, atTop = 0.0f;
        for (const MeshVertex& v : mesh.vertices) {
            ASSERT_GE(v.occlusion, 0.0f) << nameOf(shape);
            ASSERT_LE(v.occlusion, 1.0f) << nameOf(shape);
            lowest = std::min(lowest, v.occlusion);
            if (v.position.y <= mesh.boundsMin.y + 1e-4f) atBottom = std::min(atBottom, v.occlusion);
            if (v.position.y >= mesh.boundsMax.y - 1e-4f) atTop = std::max(atTop, v.occlusion);
        }
        if (stands) {
            EXPECT_LT(atBottom, 0.8f) << nameOf(shape) << " is darker where it stands";
            EXPECT_GT(atBottom, 0.4f) << nameOf(shape) << " but not black";
            EXPECT_FLOAT_EQ(atTop, 1.0f) << nameOf(shape) << " is fully lit on top";
        } else {
            EXPECT_FLOAT_EQ(lowest, 1.0f) << nameOf(shape);
        }
    }
}
