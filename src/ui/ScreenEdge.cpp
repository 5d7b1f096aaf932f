/*
 * Recomputes the object's place on every tick from the safe area, so a changed screen is followed.
 */
#include "ui/ScreenEdge.h"

#include "engine/ui/Canvas.h"

#include <algorithm>

engine::Vec2 ScreenEdge::shift(engine::Vec2 edge, const engine::device::SafeArea& area) {
    // Written as a negated comparison so that NaN sizes also give no shift.
    if (!(area.screen.x >= 1.0f && area.screen.y >= 1.0f)) return engine::Vec2(0.0f);
    const engine::CanvasFit fit = engine::CanvasFit::forScreen(area.screen);
    // The usable half-extents of the screen in canvas pixels, from its middle.
    const engine::Vec2 half = fit.screen * 0.5f / fit.scale;
    const auto inset = [&](float pixels) { return std::max(0.0f, pixels) / fit.scale; };
    // If the screen reaches 60 canvas pixels past the canvas and the inset takes 40, the shift is
    // 20 outward; a larger inset can turn it inward.
    const float right = half.x - inset(area.right) - engine::CanvasFit::kWidth * 0.5f;
    const float left = -half.x + inset(area.left) + engine::CanvasFit::kWidth * 0.5f;
    const float top = half.y - inset(area.top) - engine::CanvasFit::kHeight * 0.5f;
    const float bottom = -half.y + inset(area.bottom) + engine::CanvasFit::kHeight * 0.5f;
    return {edge.x > 0.0f ? right : edge.x < 0.0f ? left : 0.0f, edge.y > 0.0f ? top : edge.y < 0.0f ? bottom : 0.0f};
}

void ScreenEdge::initialize() {
    laidOut_ = object().localPosition();
    tick();
}

void ScreenEdge::tick() {
    const engine::Vec2 by = shift(edge, engine::device::safeArea());
    // Added to the laid-out place, not the current one, so shifts do not add up.
    const engine::Vec3 wanted = laidOut_ + engine::Vec3(by, 0.0f);
    if (object().localPosition() != wanted) object().setLocalPosition(wanted);
}
