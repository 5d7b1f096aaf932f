#include "engine/render/MeshFins.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;
using namespace engine::render;

namespace {

struct Count {
    int creases = 0, smooth = 0;
};

Count countFins(const MeshFins& fins) {
    Count count;
    for (std::size_t f = 0; f + 3 < fins.vertices.size(); f += 4) {
        const int flags = static_cast<int>(std::lround(fins.vertices[f].uvFarZFlags.w));
        ((flags & kFinCrease) != 0 ? count.creases : count.smooth) += 1;
    }
    return count;
}

// The shader tells an outline by the two faces' normals; the near one it
// works out from the fin's corners, turned by the end it stands at.
Vec3 nearFace(const FinVertex& v) {
    const Vec3 here(v.positionFarX), there(v.otherOcclusion);
    const int flags = static_cast<int>(std::lround(v.uvFarZFlags.w));
    return glm::cross(there - here, v.inside - here) * ((flags & kFinSecondEnd) != 0 ? -1.0f : 1.0f);
}

// Which edges get fins: a box's twelve corners each break its shading (a
// fin laid over either face) and its sides' diagonals get none; a
// cylinder's rims break it and its side's edges are smooth (one fin each,
// for whichever face is seen); a flat shape's rim is shared by no other
// face; round shapes get theirs round the outline instead.
TEST(MeshFinsTest, FinsWhereAnEdgeCanShow) {
    struct Case {
        MeshShape shape;
        int creases, smooth;
    };
    for (const Case& c : {Case{MeshShape::Box, 24, 0}, Case{MeshShape::Cylinder, 2 * 2 * 24, 24},
                          Case{MeshShape::Quad, 4, 0}, Case{MeshShape::Sphere, 0, 0}, Case{MeshShape::Ball, 0, 0}}) {
        const MeshFins fins = buildFins(buildMesh(c.shape));
        const Count count = countFins(fins);
        EXPECT_EQ(count.creases, c.creases) << static_cast<int>(c.shape);
        EXPECT_EQ(count.smooth, c.smooth) << static_cast<int>(c.shape);
        EXPECT_EQ(fins.indices.size(), fins.vertices.size() / 4 * 6) << static_cast<int>(c.shape);
    }
}

// Every fin of a shape that bulges out from its centre must find its near
// face turned outward at both ends, or the shader would show outlines
// where there are none and hide those there are; the far face of an edge
// is the face across it.
TEST(MeshFinsTest, EachFinKnowsBothFacesOfItsEdge) {
    for (MeshShape shape : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Coin}) {
        const MeshFins fins = buildFins(buildMesh(shape));
        ASSERT_FALSE(fins.vertices.empty());
        for (std::size_t i = 0; i < fins.vertices.size(); ++i) {
            const FinVertex& v = fins.vertices[i];
            const Vec3 middle = (Vec3(v.positionFarX) + Vec3(v.otherOcclusion) + v.inside) / 3.0f;
            const Vec3 near = nearFace(v);
            ASSERT_GT(glm::dot(near, middle), 0.0f) << static_cast<int>(shape) << " vertex " << i;
            const Vec3 far(v.positionFarX.w, v.normalFarY.w, v.uvFarZFlags.z);
            const Vec3 edgeMiddle = (Vec3(v.positionFarX) + Vec3(v.otherOcclusion)) * 0.5f;
            ASSERT_GT(glm::dot(far, edgeMiddle), 0.0f) << static_cast<int>(shape) << " vertex " << i;
            ASSERT_LT(glm::dot(glm::normalize(near), far), 0.9999f) << "the same face twice: vertex " << i;
        }
    }
}

}  // namespace
