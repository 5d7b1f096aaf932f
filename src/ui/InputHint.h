// A label that names the controls the player has at hand: its own text is
// the keyboard's (the desktop's, whose mouse swipes too); a touch screen
// alone shows `touch`, a touch screen with keys `both`. It follows the
// device as it changes, so a keyboard plugged into a tablet shows its keys
// from the next frame on.
#pragma once

#include "engine/input/Gestures.h"
#include "engine/scene/Scene.h"

#include <string>

class InputHint : public engine::BehaviourOf<InputHint> {
public:
    std::string touch;
    std::string both;  // empty: the keyboard's text serves both

    // The text for the inputs at hand.
    static const std::string& pick(engine::device::InputKinds kinds, const std::string& keys, const std::string& touch,
                                   const std::string& both);

    void initialize() override;
    // Also when shown: a page of the tutorial coming up shows the right
    // words in its first frame.
    void onEnabled() override;
    void tick() override;
    // The trace's "hints": each shown hint's text under its object's name.
    void contributeState(nlohmann::json& state) const override;

private:
    void show();

    std::string keys_;
    bool read_ = false;
};
