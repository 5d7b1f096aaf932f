// The strips that smooth a mesh's edges on screen. A software rasteriser
// pays for every pixel a full-screen smoothing pass visits, and for a copy
// of the picture for it to read; a fin pays only along the edges. Each fin
// lies on an edge of one face (the near face) and reaches a pixel outward
// from it, over what the face's pixels meet there; it is drawn in the near
// face's colour, fading out across its width, so a hard stair of pixels
// turns into a blend. Its vertex shader shows it only where the edge is an
// outline on the screen (the near face turned to the eye, the face across
// the edge away from it) or, for an edge where the shading breaks (a box's
// corner), wherever the near face is seen.
#pragma once

#include "engine/render/Meshes.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace engine::render {

// Four per fin: both ends of the edge, on it and a pixel out. Packed in
// five attributes, as a mesh's instances take eleven of the sixteen a
// vertex may have.
struct FinVertex {
    glm::vec4 positionFarX{0.0f};    // this end; the far face's normal's x
    glm::vec4 normalFarY{0.0f};      // the near face's shading normal here; the far normal's y
    glm::vec4 uvFarZFlags{0.0f};     // the near face's uv here; the far normal's z; kFin... flags
    glm::vec4 otherOcclusion{0.0f};  // the edge's other end; the occlusion here
    Vec3 inside{0.0f};               // the near face's third corner
};

// Flags, summed in uvFarZFlags.w.
// The shading breaks across the edge: a fin for each face, shown where its
// face is seen. Without, one fin shown where just one of the faces is.
constexpr int kFinCrease = 1;
constexpr int kFinSecondEnd = 2;  // the edge runs from `other` to here
constexpr int kFinOuter = 4;      // the vertex a pixel out

struct MeshFins {
    std::vector<FinVertex> vertices;
    std::vector<std::uint16_t> indices;  // two triangles a fin
};

// The fins of every edge that can show: none where two faces lie in one
// plane with one shading (a box side's diagonal), two where the shading
// breaks (one laid over each face), one on a smooth edge or an edge no
// other face shares; none for a round shape (MeshData::roundSlices).
MeshFins buildFins(const MeshData& mesh);

}  // namespace engine::render
