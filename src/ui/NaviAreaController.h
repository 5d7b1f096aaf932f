// A guide area of the course: tinted yellow while the runner is inside its
// trigger volume and green once the runner has left it.
#pragma once

#include "engine/scene/Scene.h"

class NaviAreaController : public engine::BehaviourOf<NaviAreaController> {
public:
    static constexpr engine::ColorRGBA kInsideColor{1.0f, 1.0f, 0.17f, 0.14f};
    static constexpr engine::ColorRGBA kOutsideColor{0.0f, 1.0f, 0.17f, 0.14f};

    void onTriggerEnter(const engine::ContactReport& report) override;
    void onTriggerExit(const engine::ContactReport& report) override;

private:
    void tint(const engine::ContactReport& report, engine::ColorRGBA color) const;
};
