// The interface as the trace shows it under "ui": what the player sees of the
// HUD, the fade mask, the banner, the result window, the stage windows, the
// navigation guide, the follow camera and the control the keyboard focus is
// on. The key names are read by tools and tests outside the game; README.md
// ("Trace") lists them.
#pragma once

#include <nlohmann/json_fwd.hpp>

class GameController;

// Writes the parts into `ui`. Gathered through the game controller's
// references rather than from each behaviour, so that every key is there in
// every frame, also while the window or panel that holds it is switched off;
// a part the scene lacks is null.
void contributeInterfaceState(const GameController& game, nlohmann::json& ui);
