#include "engine/app/TraceWriter.h"

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <string>

namespace engine::app {

TraceWriter::TraceWriter(std::ostream& out) : out_(out) {
    trace::setEnabled(true);
    trace::takeEvents();
    logListener_ = log::addListener([](log::Level level, std::string_view line) {
        trace::event({{level == log::Level::Warning ? "warn" : "log", std::string(line)}});
    });
}

TraceWriter::~TraceWriter() {
    log::removeListener(logListener_);
    trace::setEnabled(false);
    out_.flush();
}

void TraceWriter::writeFrame(long frame, const Scene& scene) {
    nlohmann::json state = nlohmann::json::object();
    scene.forEachActiveBehaviour([&state](Behaviour& b) { b.contributeState(state); });
    // Ordered, so every line reads frame, time, dt, scale, state, events.
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["time"] = shortestDouble(time::now());
    line["dt"] = shortestDouble(time::delta());
    line["scale"] = shortestDouble(time::scale());
    // A copy: an ordered_json cannot take over a json's storage.
    line["state"] = state;
    line["events"] = trace::takeEvents();
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    noteFailure();
}

bool TraceWriter::flush() {
    out_.flush();
    noteFailure();
    return error_ == 0;
}

void TraceWriter::noteFailure() {
    // Read at once: errno still tells why the stream's last write failed.
    if (!out_ && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

}  // namespace engine::app
