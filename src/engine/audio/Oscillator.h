// The tone source of one voice: a waveform running at whatever pitch it is
// given sample by sample, so slides and vibrato bend it without jumps. Edges
// of the square and saw waves are smoothed to keep high notes free of
// aliasing whistles.
#pragma once

#include "engine/audio/SoundBank.h"

#include <cstdint>

namespace engine {

class Oscillator {
public:
    // The seed makes noise repeatable: a clip sounds the same on every load.
    Oscillator(Waveform waveform, float duty, std::uint32_t seed = 1);

    // The next sample, from -1 to 1 (before the envelope), at the given pitch.
    float next(float frequency, float sampleRate);

private:
    float randomLevel();

    Waveform waveform_;
    float duty_;
    double phase_ = 0.0;
    std::uint32_t noiseState_;
    float noiseFrom_ = 0.0f;
    float noiseTo_ = 0.0f;
};

}  // namespace engine
