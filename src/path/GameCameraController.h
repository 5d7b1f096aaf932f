// The running camera: keeps it facing the runner every frame and lowers it
// for the first second of a slide.
#pragma once

#include "engine/render/Render.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

class GameCameraController : public engine::BehaviourOf<GameCameraController> {
public:
    engine::Ref<engine::Camera> camera;
    engine::SceneObject target;
    engine::Vec3 defaultPosition{0.0f, 3.5f, -4.0f};
    engine::Vec3 slidingPosition{0.0f, 1.0f, -4.0f};
    float slidingTime = 0.0f;

    void tick() override;
    void slidingIn();
    void slidingOut();
};
