#include "ui/NaviAreaController.h"

#include "engine/render/Render.h"

void NaviAreaController::onTriggerEnter(const engine::ContactReport& report) { tint(report, kInsideColor); }

void NaviAreaController::onTriggerExit(const engine::ContactReport& report) { tint(report, kOutsideColor); }

void NaviAreaController::tint(const engine::ContactReport& report, engine::ColorRGBA color) const {
    if (!report.other || report.other.tag() != "Player") return;
    // The renderer's own material: areas sharing a look are tinted one by one.
    if (auto* renderer = object().behaviour<engine::MeshRenderer>()) renderer->material.setColor("_TintColor", color);
}
