// The short banner text ("start!", "goal!!") that swells and fades away.
// It holds for half a second of game time, then fades on real time.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"

#include <string>

class StartGoalDraw : public engine::BehaviourOf<StartGoalDraw> {
public:
    void initialize() override;
    void tick() override;

    void startDraw(const std::string& text);

private:
    bool flag = false;
    engine::Ref<engine::TextLabel> label;
    float workF = 0.0f;
    // The frame of the last startDraw: a caller that ticks before the banner
    // shows it after that frame's time has passed, so the hold counts from
    // the next frame and the fade ends together with the swell.
    long shownFrame = -1;
};
