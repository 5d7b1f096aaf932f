/*
 * Renders an effect in one pass: the oscillator gives the wave at a pitch worked out anew for each
 * sample, the envelope scales it, and toPcm turns the finished floats into 16-bit samples. That
 * last scaling has to wait for the whole clip, because it needs the loudest sample. Synth itself
 * keeps no state between calls.
 */
#include "engine/audio/Synth.h"

#include "engine/audio/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// The decay and release fall along a curve: a straight line in amplitude
// sounds as if the note stops short.
float fall(float from, float to, float x) {
    // Squaring the remaining part makes the drop steep at first and gentle at the end: halfway
    // from 1 to 0 the level is 0.25, not 0.5.
    const float remaining = 1.0f - std::clamp(x, 0.0f, 1.0f);
    return to + (from - to) * remaining * remaining;
}

}  // namespace

float Synth::envelopeLevel(const Envelope& e, float held, float t) {
    if (t < 0.0f) return 0.0f;
    const float attack = std::max(e.attack, kMinAttack);
    const float release = std::max(e.release, kMinRelease);
    auto heldLevel = [&](float at) {
        if (at < attack) return at / attack;
        // With a decay of zero this test fails, so the division never sees a zero.
        if (at < attack + e.decay) return fall(1.0f, e.sustain, (at - attack) / e.decay);
        return e.sustain;
    };
    if (t < held) return heldLevel(t);
    return fall(heldLevel(held), 0.0f, (t - held) / release);
}

float Synth::ringTime(const Envelope& e, float held) { return held + std::max(e.release, kMinRelease); }

std::size_t Synth::effectLength(const SoundEffect& effect) {
    return static_cast<std::size_t>(std::lround(ringTime(effect.envelope, effect.duration) * kSampleRate));
}

std::vector<std::int16_t> Synth::renderEffect(const SoundEffect& effect) {
    const std::size_t length = effectLength(effect);
    std::vector<float> samples(length);
    std::uint32_t seed = 2166136261u;  // FNV-1a of the name: each noise clip its own grain
    for (char c : effect.name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    Oscillator oscillator(effect.waveform, effect.duty, seed);
    for (std::size_t i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float vibrato = effect.vibratoDepth * std::sin(2.0f * std::numbers::pi_v<float> * effect.vibratoRate * t);
        const float semitones = effect.slide * t + vibrato;
        // Twelve semitones double the pitch, so 440 Hz with a slide of 12 reaches 880 Hz after one
        // second. The upper bound stays below half the sample rate, 22050 Hz.
        const float frequency = std::clamp(effect.frequency * std::exp2(semitones / 12.0f), 20.0f, 20000.0f);
        samples[i] = oscillator.next(frequency, kSampleRate) * envelopeLevel(effect.envelope, effect.duration, t);
    }
    return toPcm(samples, effect.volume);
}

std::vector<std::int16_t> Synth::toPcm(const std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    // All-zero input gets a scale of 0 rather than a division by zero.
    const float scale = loudest > 0.0f ? std::clamp(peak, 0.0f, 1.0f) * 32767.0f / loudest : 0.0f;
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp(std::lround(samples[i] * scale), -32767L, 32767L));
    return pcm;
}

}  // namespace engine
