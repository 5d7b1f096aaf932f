// Writes the trace: one JSON object per frame, one line each, at the end of
// the frame: {"frame":F,"time":T,"dt":D,"scale":S,"state":{...},"events":[...]}.
#pragma once

#include "engine/scene/Scene.h"

#include <ostream>

namespace engine::app {

class TraceWriter {
public:
    // Switches trace recording on and listens to the debug log while it lives.
    explicit TraceWriter(std::ostream& out);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void writeFrame(long frame, const Scene& scene);

private:
    std::ostream& out_;
    int logListener_ = 0;
};

}  // namespace engine::app
