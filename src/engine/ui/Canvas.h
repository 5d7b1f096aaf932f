// The interface's virtual portrait canvas, 640 x 1136 with the origin in the
// middle and y up, fitted whole into the window (the shorter side decides
// the scale; what lies past the canvas still shows). Also the order in which
// interface objects are drawn, and the control a pointer lands on.
#pragma once

#include "engine/scene/Scene.h"

#include <functional>

namespace engine {

struct CanvasFit {
    static constexpr float kWidth = 640.0f;
    static constexpr float kHeight = 1136.0f;

    Vec2 screen{kWidth, kHeight};  // pixels
    float scale = 1.0f;            // screen pixels per canvas pixel

    static CanvasFit forScreen(Vec2 screenSize);
    // A screen point (pixels from the bottom left, y up) on the canvas.
    Vec2 toCanvas(Vec2 screenPoint) const;
    // A canvas point in screen pixels from the bottom left.
    Vec2 toScreen(Vec2 canvasPoint) const;
};

// Active objects in drawing order: each parent before its children,
// siblings in order, top-level objects in scene order. Later ones are drawn
// over earlier ones.
void forEachInDrawOrder(const Scene& scene, const std::function<void(SceneObject)>& visit);

// The topmost active Button or ToggleButton whose hit area (its hitSize
// centred on its object, turned and scaled with it) holds the canvas point;
// empty when none does.
SceneObject controlAt(const Scene& scene, Vec2 canvasPoint);

// Calls click() on the object's enabled Button or ToggleButton; false when
// it has none or is no longer active.
bool clickObject(SceneObject control);

}  // namespace engine
