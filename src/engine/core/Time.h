// The frame clock: scaled time for everything that pauses, real time for the
// interface. The frame loop advances it; behaviours only read it.
#pragma once

namespace engine::time {

float delta();          // scaled frame time, 0 while the time scale is 0
float unscaledDelta();  // real frame time
float now();            // scaled clock since the start
float realNow();        // real clock since the start
float scale();
void setScale(float scale);
long frameCount();

// Frame loop only: starts a frame lasting `realSeconds` of real time.
void beginFrame(float realSeconds);
// Tests and the runner: back to the state of a fresh start.
void reset();

}  // namespace engine::time
