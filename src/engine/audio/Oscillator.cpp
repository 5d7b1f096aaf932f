#include "engine/audio/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Correction near a jump of the waveform at phase 0 (t: phase, dt: phase step).
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

Oscillator::Oscillator(Waveform waveform, float duty, std::uint32_t seed)
    : waveform_(waveform), duty_(std::clamp(duty, 0.05f, 0.95f)), noiseState_(seed ? seed : 1u) {
    if (waveform_ == Waveform::Noise) {
        noiseFrom_ = randomLevel();
        noiseTo_ = randomLevel();
    }
}

float Oscillator::randomLevel() {
    // xorshift32: the game's shared generator must not be disturbed by sound.
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    return static_cast<float>(noiseState_) / 2147483648.0f - 1.0f;
}

float Oscillator::next(float frequency, float sampleRate) {
    const double dt = std::clamp(static_cast<double>(frequency) / sampleRate, 0.0, 0.5);
    const double t = phase_;
    double out = 0.0;
    switch (waveform_) {
    case Waveform::Sine: out = std::sin(2.0 * std::numbers::pi * t); break;
    case Waveform::Triangle: out = 1.0 - 4.0 * std::abs(t - 0.5); break;
    case Waveform::Saw: out = 2.0 * t - 1.0 - polyBlep(t, dt); break;
    case Waveform::Square: {
        const double d = duty_;
        out = (t < d ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(std::fmod(t + 1.0 - d, 1.0), dt);
        // A narrow pulse sits off centre; centring it leaves more headroom.
        out -= 2.0 * d - 1.0;
        break;
    }
    case Waveform::Noise: {
        // Fresh random levels twice per period, joined by straight lines:
        // a low "frequency" rumbles, a high one hisses.
        out = noiseFrom_ + (noiseTo_ - noiseFrom_) * t;
        phase_ += std::min(2.0 * dt, 1.0);
        while (phase_ >= 1.0) {
            phase_ -= 1.0;
            noiseFrom_ = noiseTo_;
            noiseTo_ = randomLevel();
        }
        return static_cast<float>(out);
    }
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<float>(out);
}

}  // namespace engine
