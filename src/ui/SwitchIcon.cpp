#include "ui/SwitchIcon.h"

void SwitchIcon::show() {
    auto* sprite = object().behaviour<engine::SpriteWidget>();
    const auto* toggle = object().behaviour<engine::ToggleButton>();
    if (sprite && toggle) sprite->shape = toggle->getValue() ? on : off;
}
