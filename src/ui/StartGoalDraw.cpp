/*
 * Runs the banner as a hold counted down in tick(), followed by a fade tween.
 */
#include "ui/StartGoalDraw.h"

#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/ui/Tweens.h"

void StartGoalDraw::initialize() {
    label = engine::Ref<engine::TextLabel>(object().behaviour<engine::TextLabel>());
    flag = false;
    engine::tweenAlpha(object(), 0.0f, 0.0f);
}

void StartGoalDraw::startDraw(const std::string& text) {
    flag = true;
    workF = 0.5f;
    shownFrame = engine::time::frameCount();
    if (label) label->text = text;
    engine::trace::event({{"banner", text}});
    engine::tweenAlpha(object(), 0.0f, 1.0f);
    // The zero-length tween puts the scale back to 1 before the swell, since an earlier banner
    // leaves it enlarged.
    engine::tweenScale(object(), 0.0f, {1.0f, 1.0f, 1.0f});
    engine::tweenScale(object(), 1.5f, {1.5f, 1.5f, 1.5f});
}

void StartGoalDraw::tick() {
    if (!flag || shownFrame == engine::time::frameCount()) return;
    workF -= engine::time::delta();
    if (workF <= 0.0f) {
        workF = 0.0f;
        flag = false;
        // The 0.5 s hold and this 1 s fade together match the 1.5 s swell.
        engine::tweenAlpha(object(), 1.0f, 0.0f);
    }
}
