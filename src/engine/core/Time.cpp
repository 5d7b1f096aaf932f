/*
 * Keeps one frame clock for the process: beginFrame adds the frame's scaled and real time to two
 * totals, which the getters read.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine::time {

namespace {
struct Clock {
    float delta = 0.0f;
    float unscaledDelta = 0.0f;
    // Summed as double, since a float total would soon round short frames away.
    double now = 0.0;
    double realNow = 0.0;
    float scale = 1.0f;
    // The first beginFrame makes this 0.
    long frame = -1;
};
Clock clock;
}  // namespace

float delta() { return clock.delta; }
float unscaledDelta() { return clock.unscaledDelta; }
float now() { return static_cast<float>(clock.now); }
float realNow() { return static_cast<float>(clock.realNow); }
float scale() { return clock.scale; }
void setScale(float scale) { clock.scale = std::max(0.0f, scale); }
long frameCount() { return clock.frame; }

void beginFrame(float realSeconds) {
    clock.unscaledDelta = std::max(0.0f, realSeconds);
    clock.delta = clock.unscaledDelta * clock.scale;
    clock.now += clock.delta;
    clock.realNow += clock.unscaledDelta;
    ++clock.frame;
}

void reset() { clock = Clock{}; }

}  // namespace engine::time
