/*
 * Gathers JSON events in one shared list while recording is on.
 */
#include "engine/core/Trace.h"

#include <utility>

namespace engine::trace {

namespace {
struct State {
    bool on = false;
    nlohmann::json events = nlohmann::json::array();
};
State& state() {
    static State instance;
    return instance;
}
}  // namespace

bool enabled() { return state().on; }
void setEnabled(bool on) { state().on = on; }

void event(nlohmann::json e) {
    if (state().on) state().events.push_back(std::move(e));
}

nlohmann::json takeEvents() {
    nlohmann::json taken = std::move(state().events);
    // The moved-from value is null; a new array lets a frame without events still give [].
    state().events = nlohmann::json::array();
    return taken;
}

}  // namespace engine::trace
