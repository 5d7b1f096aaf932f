#include "engine/render/ViewClearance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::render {

namespace {

// How fast the eye may rise again once a box it was lowered under lies
// behind it: two metres up per metre on, steep enough to stay ahead of an
// eye that is being raised, gentle enough not to jump.
constexpr float kRiseBehind = 2.0f;

// The highest the eye may be for `box` hanging over the stretch between focus
// and eye; infinity where the box does not bear on it.
float heightUnder(const WorldBox& box, Vec3 eye, Vec3 focus, float clearance) {
    const float limit = box.min.y - clearance;
    const glm::vec2 from{focus.x, focus.z};
    const glm::vec2 along = glm::vec2{eye.x, eye.z} - from;
    const float length = glm::length(along);
    const glm::vec2 dir = length > 1e-4f ? along / length : glm::vec2{0.0f, 1.0f};
    const glm::vec2 side{-dir.y, dir.x};
    float s0 = std::numeric_limits<float>::max(), s1 = -s0, l0 = s0, l1 = -s0;
    for (int corner = 0; corner < 4; ++corner) {
        const glm::vec2 p{(corner & 1) ? box.max.x + clearance : box.min.x - clearance,
                          (corner & 2) ? box.max.z + clearance : box.min.z - clearance};
        const float s = glm::dot(p - from, dir), l = glm::dot(p - from, side);
        s0 = std::min(s0, s);
        s1 = std::max(s1, s);
        l0 = std::min(l0, l);
        l1 = std::max(l1, l);
    }
    const float far = std::numeric_limits<float>::infinity();
    if (l0 > 0.0f || l1 < 0.0f || s1 <= 0.0f) return far;
    if (s0 > length) return limit + kRiseBehind * (s0 - length);
    if (s1 >= length) return limit;
    // The box lies between: the line from the focus passes under it.
    return focus.y + (limit - focus.y) * length / s1;
}

bool inside(Vec3 p, Vec3 lo, Vec3 hi) { return glm::all(glm::greaterThan(p, lo)) && glm::all(glm::lessThan(p, hi)); }

// Where the segment from `from` to `to` first enters the box from `lo` to
// `hi`, as a fraction of the way; above 1 when it does not.
float crossing(Vec3 lo, Vec3 hi, Vec3 from, Vec3 to) {
    const Vec3 d = to - from;
    float enter = 0.0f, leave = 1.0f;
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-7f) {
            if (from[a] <= lo[a] || from[a] >= hi[a]) return 2.0f;
            continue;
        }
        float t0 = (lo[a] - from[a]) / d[a], t1 = (hi[a] - from[a]) / d[a];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return 2.0f;
    }
    return enter;
}

// How far along the segment from `from` to `to` the eye must stop for
// `box`: where the segment enters the box grown by `clearance`, when the
// segment runs through the box itself or ends within the clearance; above 1
// otherwise. What the focus stands in never moves the eye, and a line that
// only passes near a box hides nothing: a thin band on the floor under a bar
// would otherwise pull an eye lowered under the bar up against the runner.
float entry(const WorldBox& box, Vec3 from, Vec3 to, float clearance) {
    const Vec3 lo = box.min - Vec3(clearance), hi = box.max + Vec3(clearance);
    if (inside(from, lo, hi)) return 2.0f;
    if (!inside(to, lo, hi) && crossing(box.min, box.max, from, to) > 1.0f) return 2.0f;
    return crossing(lo, hi, from, to);
}

}  // namespace

Vec3 clearEye(Vec3 eye, Vec3 focus, float clearance, std::span<const WorldBox> boxes, float heldHeight) {
    if (!(clearance > 0.0f)) return eye;
    const bool wasHeldDown = heldHeight < eye.y - 1e-3f;
    auto overhead = [&](const WorldBox& box) {
        const float b = box.min.y;
        if (!(b - clearance > focus.y) || !(b < eye.y + clearance)) return false;
        if (b >= eye.y - clearance) return true;
        // The camera has risen past the underside, but the eye was drawn
        // under the box a picture ago: it stays under it until it is clear.
        if (!wasHeldDown) return false;
        const float under = heightUnder(box, eye, focus, clearance);
        return std::isfinite(under) && heldHeight <= under + clearance;
    };
    Vec3 result = eye;
    for (const WorldBox& box : boxes)
        if (overhead(box)) result.y = std::min(result.y, heightUnder(box, eye, focus, clearance));
    float nearest = 1.0f;
    for (const WorldBox& box : boxes)
        if (!overhead(box)) nearest = std::min(nearest, entry(box, focus, result, clearance));
    return focus + (result - focus) * nearest;
}

}  // namespace engine::render
