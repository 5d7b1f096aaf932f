#include "engine/app/TraceWriter.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

#include <nlohmann/json.hpp>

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
    const nlohmann::json line = {
        {"frame", frame},       {"time", time::now()}, {"dt", time::delta()},
        {"scale", time::scale()}, {"state", std::move(state)}, {"events", trace::takeEvents()},
    };
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace engine::app
