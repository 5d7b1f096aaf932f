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
    // Sends on what the stream still holds. False when it or any line before
    // it could not be written.
    bool flush();
    // The system's error number of the first write that failed, 0 while
    // every line went out. A buffered stream reports a lost line a few lines late.
    int error() const { return error_; }

private:
    void noteFailure();

    std::ostream& out_;
    int logListener_ = 0;
    int error_ = 0;
};

}  // namespace engine::app
