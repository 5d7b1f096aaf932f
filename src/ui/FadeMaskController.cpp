#include "ui/FadeMaskController.h"

#include "engine/ui/Tweens.h"

void FadeMaskController::initialize() {
    mask = engine::Ref<engine::SpriteWidget>(object().behaviour<engine::SpriteWidget>());
    setMaskAlpha(startAlpha);
}

void FadeMaskController::tick() {
    // Without a sprite there is nothing to wait for; a waiting caller must
    // not be held forever.
    if (!mask) {
        isFadeInProcess = false;
        isFadeOutProcess = false;
        return;
    }
    const float alpha = maskAlpha();
    // Tweens end exactly on their target, so exact comparison is what tells
    // a finished fade from one still on its way.
    if ((isFadeInProcess && alpha == 0.0f) || (isFadeOutProcess && alpha == 1.0f)) {
        isFadeInProcess = false;
        isFadeOutProcess = false;
    }
}

void FadeMaskController::setMaskAlpha(float a) {
    if (mask) mask.object().setAlpha(a);
}

void FadeMaskController::setMaskColor(engine::ColorRGBA c) {
    if (!mask) return;
    mask->color = {c.r, c.g, c.b, 1.0f};
    mask.object().setAlpha(c.a);
}

void FadeMaskController::fadeIn(float time) {
    isFadeInProcess = true;
    if (mask) engine::tweenAlpha(mask.object(), time, 0.0f);
}

void FadeMaskController::fadeOut(float time) {
    isFadeOutProcess = true;
    if (mask) engine::tweenAlpha(mask.object(), time, 1.0f);
}

bool FadeMaskController::isFadeFinish() const { return !isFadeInProcess && !isFadeOutProcess; }

float FadeMaskController::maskAlpha() const { return mask ? mask.object().alpha() : 1.0f; }
