// The switch for the short buzz on a hit and on a lost life. The choice is
// kept with the records ("NoVibration", absent = on; the game hands it to
// the device when it reads them) and handed to the device on every change;
// its label says which way it stands.
// A device that cannot buzz (a desktop) does not show it.
#pragma once

#include "engine/scene/Scene.h"

#include <string_view>

class VibrationSwitch : public engine::BehaviourOf<VibrationSwitch> {
public:
    static constexpr std::string_view kOffKey = "NoVibration";

    void initialize() override;
    bool receive(std::string_view name, engine::SceneObject argument) override;

private:
    // The switch (on = vibrating) was flipped.
    void changed();
    void show(bool on);
};
