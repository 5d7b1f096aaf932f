// Events of the current frame for the headless trace. Recording is off unless
// the runner switches it on, so a windowed game pays nothing for it.
#pragma once

#include <nlohmann/json.hpp>

namespace engine::trace {

bool enabled();
void setEnabled(bool on);
// Appends an event to this frame's list when recording is on.
void event(nlohmann::json event);
// Hands over this frame's events and starts a new list.
nlohmann::json takeEvents();

}  // namespace engine::trace
