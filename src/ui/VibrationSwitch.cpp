#include "ui/VibrationSwitch.h"

#include "engine/core/SettingsStore.h"
#include "engine/input/Gestures.h"
#include "engine/ui/Widgets.h"

void VibrationSwitch::initialize() {
    // The game handed the stored choice to the device when it read the save.
    const bool on = engine::device::vibrationOn();
    // Quietly: the switch tells its bindings, this one among them, of changes only.
    if (auto* toggle = object().behaviour<engine::ToggleButton>()) toggle->value = on;
    show(on);
    if (!engine::device::canVibrate()) object().setActive(false);
}

bool VibrationSwitch::receive(std::string_view name, engine::SceneObject argument) {
    (void)argument;
    return dispatch(this, name, {{"changed", &VibrationSwitch::changed}});
}

void VibrationSwitch::changed() {
    const auto* toggle = object().behaviour<engine::ToggleButton>();
    const bool on = !toggle || toggle->getValue();
    engine::device::setVibrationOn(on);
    engine::settings::setInt(kOffKey, on ? 0 : 1);
    show(on);
}

void VibrationSwitch::show(bool on) {
    if (auto* label = object().behaviourInChildren<engine::TextLabel>(true))
        label->text = on ? "vibration on" : "vibration off";
}
