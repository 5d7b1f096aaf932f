#include "engine/render/MeshFins.h"

#include <cmath>
#include <map>
#include <tuple>

namespace engine::render {

namespace {

// A mesh's vertices are split where its shading breaks; its edges are found
// by where they lie.
using Place = std::tuple<long, long, long>;

Place placeOf(Vec3 p) {
    constexpr float kGrain = 1e4f;
    return {std::lround(p.x * kGrain), std::lround(p.y * kGrain), std::lround(p.z * kGrain)};
}

struct HalfEdge {
    std::uint16_t from, to, inside;  // the near face's corners, in its winding
    Vec3 faceNormal;
};

}  // namespace

MeshFins buildFins(const MeshData& mesh) {
    MeshFins fins;
    if (mesh.roundSlices > 0) return fins;  // drawn by the round outline instead
    const std::vector<MeshVertex>& v = mesh.vertices;
    std::vector<HalfEdge> halves;
    std::map<std::pair<Place, Place>, std::size_t> byPlaces;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint16_t corner[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        const Vec3 cross =
            glm::cross(v[corner[1]].position - v[corner[0]].position, v[corner[2]].position - v[corner[0]].position);
        if (glm::dot(cross, cross) < 1e-14f) continue;
        for (int e = 0; e < 3; ++e) {
            const HalfEdge half{corner[e], corner[(e + 1) % 3], corner[(e + 2) % 3], glm::normalize(cross)};
            byPlaces.emplace(std::pair{placeOf(v[half.from].position), placeOf(v[half.to].position)}, halves.size());
            halves.push_back(half);
        }
    }
    for (std::size_t h = 0; h < halves.size(); ++h) {
        const HalfEdge& half = halves[h];
        const auto twin = byPlaces.find({placeOf(v[half.to].position), placeOf(v[half.from].position)});
        // An edge no other face shares is an outline wherever its face is seen.
        Vec3 farNormal = -half.faceNormal;
        bool crease = true;
        if (twin != byPlaces.end()) {
            const HalfEdge& other = halves[twin->second];
            farNormal = other.faceNormal;
            const auto same = [](Vec3 a, Vec3 b) { return glm::dot(a, b) > 0.9999f; };
            crease = !same(v[half.from].normal, v[other.to].normal) || !same(v[half.to].normal, v[other.from].normal);
            if (!crease && same(half.faceNormal, farNormal)) continue;  // never an outline
            // A smooth edge's one fin serves whichever of its faces is seen.
            if (!crease && twin->second < h) continue;
        }
        const auto base = static_cast<std::uint16_t>(fins.vertices.size());
        for (int outer = 0; outer < 2; ++outer) {
            for (int end = 0; end < 2; ++end) {
                const MeshVertex& here = v[end == 0 ? half.from : half.to];
                const MeshVertex& there = v[end == 0 ? half.to : half.from];
                const int flags = (crease ? kFinCrease : 0) + (end == 1 ? kFinSecondEnd : 0) + (outer ? kFinOuter : 0);
                FinVertex f;
                f.positionFarX = glm::vec4(here.position, farNormal.x);
                f.normalFarY = glm::vec4(here.normal, farNormal.y);
                f.uvFarZFlags = glm::vec4(here.uv, farNormal.z, static_cast<float>(flags));
                f.otherOcclusion = glm::vec4(there.position, here.occlusion);
                f.inside = v[half.inside].position;
                fins.vertices.push_back(f);
            }
        }
        // On the edge: base, base + 1; a pixel out: base + 2, base + 3.
        fins.indices.insert(fins.indices.end(),
                            {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                             static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1),
                             static_cast<std::uint16_t>(base + 3)});
    }
    return fins;
}

}  // namespace engine::render
