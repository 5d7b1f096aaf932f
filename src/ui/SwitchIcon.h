// The picture of an on/off switch follows its value: the pause switch shows
// a play sign while the game is paused, whoever paused it (a tap, the pause
// key, the page going to the background).
#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"

class SwitchIcon : public engine::BehaviourOf<SwitchIcon> {
public:
    engine::SpriteShape off = engine::SpriteShape::Pause;
    engine::SpriteShape on = engine::SpriteShape::Play;

    void initialize() override { show(); }
    void tick() override { show(); }
    // The trace's "icons": the shape shown, under the switch's name.
    void contributeState(nlohmann::json& state) const override;

private:
    void show();
};
