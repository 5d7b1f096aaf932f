/*
 * Renders a piece in two steps: fix the buffer length, then add each note's samples into a float
 * mix that becomes 16-bit samples at the end. Both steps turn beats into sample positions through
 * sampleAt(), so lengths and note starts agree. Track instrument indices are used unchecked and
 * must be valid.
 */
#include "engine/audio/MusicSequencer.h"

#include "engine/audio/Oscillator.h"
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

double trackBeats(const MusicTrack& track) {
    double beats = 0.0;
    for (const MusicNote& note : track.notes) beats += note.beats;
    return beats;
}

// Rounds a position, not a duration, so errors do not add up. At 100.5 samples per beat, beats 1
// and 2 fall on samples 101 and 201.
std::size_t sampleAt(double beat, double samplesPerBeat) {
    return static_cast<std::size_t>(std::llround(beat * samplesPerBeat));
}

}  // namespace

// Twelve semitones double the pitch: 69 gives 440 Hz, 81 gives 880 Hz.
float MusicSequencer::noteFrequency(int midi) { return 440.0f * std::exp2(static_cast<float>(midi - 69) / 12.0f); }

std::size_t MusicSequencer::loopLength(const MusicPiece& piece) {
    double beats = 0.0;
    for (const MusicTrack& track : piece.tracks) beats = std::max(beats, trackBeats(track));
    return sampleAt(beats, secondsPerBeat(piece) * Synth::kSampleRate);
}

std::vector<std::int16_t> MusicSequencer::render(const MusicPiece& piece) {
    const double samplesPerBeat = secondsPerBeat(piece) * Synth::kSampleRate;
    const std::size_t loop = loopLength(piece);

    std::size_t length = loop;
    // Without a loop the last ring needs room after the final beat. The ring formula must match
    // the mixing pass below, or tails would wrap onto the start.
    if (!piece.loop) {
        for (const MusicTrack& track : piece.tracks) {
            const Envelope& envelope = piece.instruments[track.instrument].envelope;
            double beat = 0.0;
            for (const MusicNote& note : track.notes) {
                const std::size_t start = sampleAt(beat, samplesPerBeat);
                beat += note.beats;
                if (note.midi == MusicNote::kRest) continue;
                const float held = static_cast<float>((sampleAt(beat, samplesPerBeat) - start)) / Synth::kSampleRate;
                const auto ring =
                    static_cast<std::size_t>(std::ceil(Synth::ringTime(envelope, held) * Synth::kSampleRate));
                length = std::max(length, start + ring);
            }
        }
    }
    std::vector<float> mix(length, 0.0f);
    // Also keeps the modulo below from dividing by zero.
    if (length == 0) return {};

    std::uint32_t seed = 1;
    for (const MusicTrack& track : piece.tracks) {
        const Instrument& instrument = piece.instruments[track.instrument];
        double beat = 0.0;
        for (const MusicNote& note : track.notes) {
            const std::size_t start = sampleAt(beat, samplesPerBeat);
            beat += note.beats;
            if (note.midi == MusicNote::kRest) continue;
            // Held to the start of the next note, on the same rounding, so
            // notes neither overlap nor leave gaps by a sample.
            const float held = static_cast<float>(sampleAt(beat, samplesPerBeat) - start) / Synth::kSampleRate;
            const auto ring =
                static_cast<std::size_t>(std::ceil(Synth::ringTime(instrument.envelope, held) * Synth::kSampleRate));
            const float frequency = noteFrequency(note.midi);
            // A new seed per note varies the noise between notes, yet repeats it on each render.
            Oscillator oscillator(instrument.waveform, instrument.duty, ++seed);
            for (std::size_t i = 0; i < ring; ++i) {
                const float t = static_cast<float>(i) / Synth::kSampleRate;
                const float level = Synth::envelopeLevel(instrument.envelope, held, t);
                const float sample = oscillator.next(frequency, Synth::kSampleRate) * level * instrument.volume;
                // With a loop of 1000 samples, a note starting at 900 and ringing for 300 puts its
                // last 200 samples on 0 to 199.
                mix[(start + i) % length] += sample;
            }
        }
    }
    return Synth::toPcm(mix, kPeak);
}

}  // namespace engine
