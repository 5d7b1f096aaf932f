// A sprite over the whole view that hides the scene between runs. Fading
// works on the mask object's interface alpha, so "the mask's alpha" below is
// always that value: tweens, setMaskAlpha and setMaskColor all meet there.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"

class FadeMaskController : public engine::BehaviourOf<FadeMaskController> {
public:
    float startAlpha = 1.0f;
    engine::Ref<engine::SpriteWidget> mask;

    void initialize() override;
    void tick() override;

    void setMaskAlpha(float a);
    // The colour goes to the sprite; its alpha channel becomes the mask's
    // alpha, so a later fade runs on from it.
    void setMaskColor(engine::ColorRGBA c);
    void fadeIn(float time);
    void fadeOut(float time);
    bool isFadeFinish() const;

    // Opaque when the scene gave the mask no sprite.
    float maskAlpha() const;

private:
    bool isFadeInProcess = false;
    bool isFadeOutProcess = false;
};
