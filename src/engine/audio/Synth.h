// Turns the effect definitions into sound: 16-bit mono samples at a fixed
// rate, peak-normalised to the clip's volume so that no clip ever clips and
// loudness is set by the data alone. The sequencer shares its envelope.
#pragma once

#include "engine/audio/SoundBank.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Synth {
public:
    static constexpr int kSampleRate = 44100;

    // Level from 0 to 1 at `t` seconds after the key went down, the key being
    // released at `held` seconds. The release falls from wherever the attack
    // or decay had got to, so a short note never jumps.
    static float envelopeLevel(const Envelope& envelope, float held, float t);
    // Seconds from key down until the envelope has died away.
    static float ringTime(const Envelope& envelope, float held);

    // The clip lasts its duration plus the release.
    static std::size_t effectLength(const SoundEffect& effect);
    static std::vector<std::int16_t> renderEffect(const SoundEffect& effect);

    // Scales so that the loudest sample reaches `peak` (0..1 of full scale);
    // silence stays silence.
    static std::vector<std::int16_t> toPcm(const std::vector<float>& samples, float peak);

private:
    // Below these an onset or a cut clicks.
    static constexpr float kMinAttack = 0.001f;
    static constexpr float kMinRelease = 0.002f;
};

}  // namespace engine
