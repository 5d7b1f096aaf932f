/*
 * Maps between window pixels and the centred canvas, walks active objects in drawing order, and
 * finds and clicks controls. A pointer position goes through toCanvas, then controlAt picks the
 * control that clickObject can press. Hit testing relies on the drawing walk, so what is drawn
 * last is also what is hit first.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/InputRecorder.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace engine {

CanvasFit CanvasFit::forScreen(Vec2 screenSize) {
    CanvasFit fit;
    // At least one pixel a side keeps the scale above zero, as toCanvas divides by it.
    fit.screen = glm::max(screenSize, Vec2(1.0f));
    // A 1280 x 1136 window gives min(2, 1) = 1, so its right edge lies at canvas x = 640, past the
    // canvas edge at 320.
    fit.scale = std::min(fit.screen.x / kWidth, fit.screen.y / kHeight);
    return fit;
}

Vec2 CanvasFit::toCanvas(Vec2 screenPoint) const { return (screenPoint - screen * 0.5f) / scale; }

Vec2 CanvasFit::toScreen(Vec2 canvasPoint) const { return canvasPoint * scale + screen * 0.5f; }

namespace {

void visitActive(SceneObject object, const std::function<void(SceneObject)>& visit) {
    // An inactive object hides its whole subtree, whatever its children's own flags say.
    if (!object.activeSelf()) return;
    visit(object);
    for (std::size_t i = 0; i < object.childCount(); ++i) visitActive(object.childAt(i), visit);
}

template <class Control>
Control* enabledControl(SceneObject object) {
    auto* control = object.behaviour<Control>();
    return control && control->isEnabled() ? control : nullptr;
}

bool holds(SceneObject object, Vec2 hitSize, Vec2 canvasPoint) {
    const glm::mat4 m = object.localToWorld();
    // The object's own plane, as the canvas sees it.
    const glm::mat2 linear{Vec2(m[0]), Vec2(m[1])};
    const float det = glm::determinant(linear);
    // An object scaled flat has no inverse and cannot be hit; the negated test also rejects NaN.
    if (!(std::abs(det) > 1e-9f)) return false;
    // The point is taken into the object's own units: at scale 0.5, a point 30 to the side becomes
    // 60 and misses a hitSize 100 wide.
    const Vec2 local = glm::inverse(linear) * (canvasPoint - Vec2(m[3]));
    return std::abs(local.x) <= hitSize.x * 0.5f && std::abs(local.y) <= hitSize.y * 0.5f;
}

}  // namespace

void forEachInDrawOrder(const Scene& scene, const std::function<void(SceneObject)>& visit) {
    for (SceneObject root : scene.rootObjects())
        if (root.activeInHierarchy()) visitActive(root, visit);
}

SceneObject controlAt(const Scene& scene, Vec2 canvasPoint) {
    SceneObject topmost;
    forEachInDrawOrder(scene, [&](SceneObject object) {
        if (const auto* button = enabledControl<Button>(object)) {
            // Later hits overwrite earlier ones, leaving the one drawn on top.
            if (holds(object, button->hitSize, canvasPoint)) topmost = object;
        } else if (const auto* toggle = enabledControl<ToggleButton>(object)) {
            if (holds(object, toggle->hitSize, canvasPoint)) topmost = object;
        }
    });
    return topmost;
}

bool clickObject(SceneObject control) {
    if (!control || !control.activeInHierarchy()) return false;
    auto* button = enabledControl<Button>(control);
    // A disabled Button counts as absent, so an enabled ToggleButton on the same object is used
    // instead.
    auto* toggle = button ? nullptr : enabledControl<ToggleButton>(control);
    if (!button && !toggle) return false;
    // A replay presses it by name, as a script does.
    if (InputRecorder* recorder = activeInputRecorder()) recorder->click(control.name());
    if (button) button->click();
    else toggle->click();
    return true;
}

}  // namespace engine
