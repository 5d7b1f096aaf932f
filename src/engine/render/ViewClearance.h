// Where a camera that watches a focus point is drawn from, so that what
// stands near it does not fill the picture: the eye keeps `clearance` from
// every box, and the line from the focus to the eye stays open.
//
// Boxes whose underside hangs over both the focus and the eye's height (a
// low bar the focus passes under) lower the eye under them, gradually as the
// box comes between the two; any other box that the line runs through, or
// that the eye stands within `clearance` of, pulls the eye in along that line
// to just before it (a line merely passing near a box leaves the view open).
// Pure geometry on world-aligned boxes, so the drawing alone changes: the
// camera's object stays where it was put.
#pragma once

#include "engine/core/Math.h"

#include <limits>
#include <span>

namespace engine::render {

struct WorldBox {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
};

// `heldHeight` is the height the camera's previous picture was drawn from,
// where that picture led on to this one (infinity where none did). A box that
// held the eye down under it then goes on doing so, only as far as its gentle
// slope behind the eye allows, even once the camera's own height has risen
// past the box's underside: the eye comes out from under a bar without a jump.
Vec3 clearEye(Vec3 eye, Vec3 focus, float clearance, std::span<const WorldBox> boxes,
              float heldHeight = std::numeric_limits<float>::infinity());

}  // namespace engine::render
