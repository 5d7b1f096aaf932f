// Holds an interface object to an edge of the screen rather than of the
// portrait canvas: on a phone taller than the canvas the HUD sits under the
// status bar instead of floating below the top, the boost switch at the
// bottom, and either stays clear of a notch, the rounded corners and the
// system bars. `edge` picks the edges: x -1 left, 1 right; y 1 top, -1
// bottom; 0 keeps that axis as laid out. The object's place in the data is
// its place on a screen of the canvas's shape without any of them.
#pragma once

#include "engine/input/Gestures.h"
#include "engine/scene/Scene.h"

class ScreenEdge : public engine::BehaviourOf<ScreenEdge> {
public:
    engine::Vec2 edge{0.0f, 1.0f};

    // How far (canvas pixels) an object held to `edge` moves on this screen.
    static engine::Vec2 shift(engine::Vec2 edge, const engine::device::SafeArea& area);

    void initialize() override;
    void tick() override;

private:
    engine::Vec3 laidOut_{0.0f};
};
