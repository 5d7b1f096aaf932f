/*
 * Sends each log line to standard error, if the echo setting lets its level through, and then to
 * the listeners in the order they were added. Listeners, next id and echo setting share one static
 * state, built on first use.
 */
#include "engine/core/Log.h"

#include "engine/core/Text.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine::log {

namespace {
struct Registered {
    int id;
    Listener listener;
};
struct State {
    std::vector<Registered> listeners;
    int nextId = 1;
    Echo echo = Echo::Warnings;
};
State& state() {
    static State instance;
    return instance;
}

void emit(Level level, std::string_view line) {
    State& s = state();
    if (s.echo == Echo::Everything || (s.echo == Echo::Warnings && level == Level::Warning)) {
        // Lines quote names from the data; the terminal must not obey them.
        const std::string safe = safeForMessage(line);
        std::fprintf(stderr, "%s%s\n", level == Level::Warning ? "warning: " : "", safe.c_str());
    }
    // Listeners get the line as logged, without prefix or cleaning, whatever the echo setting.
    for (const Registered& r : s.listeners) r.listener(level, line);
}
}  // namespace

void info(std::string_view line) { emit(Level::Info, line); }
void warn(std::string_view line) { emit(Level::Warning, line); }

int addListener(Listener listener) {
    State& s = state();
    s.listeners.push_back({s.nextId, std::move(listener)});
    // Ids count up from 1, so a removed listener's id is not handed out again.
    return s.nextId++;
}

void removeListener(int id) {
    auto& list = state().listeners;
    std::erase_if(list, [id](const Registered& r) { return r.id == id; });
}

void setEcho(Echo echo) { state().echo = echo; }

}  // namespace engine::log
