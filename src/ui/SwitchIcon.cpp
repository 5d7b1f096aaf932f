/*
 * Copies the toggle's value into the sprite beside it on the same object; without both, show()
 * changes nothing.
 */
#include "ui/SwitchIcon.h"

#include "engine/scene/TypeRegistry.h"

#include <nlohmann/json.hpp>

void SwitchIcon::show() {
    auto* sprite = object().behaviour<engine::SpriteWidget>();
    const auto* toggle = object().behaviour<engine::ToggleButton>();
    if (sprite && toggle) sprite->shape = toggle->getValue() ? on : off;
}

// Needs no toggle: the sprite's current shape is what gets reported.
void SwitchIcon::contributeState(nlohmann::json& state) const {
    if (const auto* sprite = object().behaviour<engine::SpriteWidget>())
        state["icons"][object().name()] = engine::EnumNames<engine::SpriteShape>::name(sprite->shape);
}
