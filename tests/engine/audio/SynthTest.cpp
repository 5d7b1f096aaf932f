/*
 * Measures the samples that Synth and MusicSequencer produce, without a sound device. Helpers
 * reduce a clip to its peak, its RMS level and its number of zero crossings, which stand for
 * loudness and pitch, and the tests compare these with values worked out by hand. Simple tones and
 * one-part pieces built here pin down the rules, and the game's own definitions are then rendered
 * to see that they are audible and keep within range. The last suite checks that definitions
 * beyond the synthesis limits are refused when read.
 */
#include "engine/audio/AudioService.h"
#include "engine/audio/MusicSequencer.h"
#include "engine/audio/Synth.h"
#include "engine/scene/TypeRegistry.h"
#include "support/DataErrorAt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A double, so that products with fractions of a second are not cut to whole numbers early. The
// exact lengths below rest on 44100 samples a second.
constexpr double kRate = Synth::kSampleRate;

// Covers from up to but not including to, cut to the clip's length; an empty range gives 0.
// Widened to int, even -32768 has an absolute value that fits.
int peakOf(const std::vector<std::int16_t>& pcm, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, pcm.size()); ++i) peak = std::max(peak, std::abs(int(pcm[i])));
    return peak;
}

// A lone spike raises the peak but hardly this value, which is why tests compare the two to tell a
// sound from a click.
double rmsOf(const std::vector<std::int16_t>& pcm) {
    double sum = 0.0;
    for (std::int16_t s : pcm) sum += double(s) * s;
    return pcm.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(pcm.size()));
}

// Counts sign changes between neighbouring samples, taking zero as positive. A plain wave crosses
// twice a cycle, so 440 Hz gives about 880 a second.
int crossings(const std::vector<std::int16_t>& pcm, double fromSeconds, double toSeconds) {
    const auto from = std::size_t(fromSeconds * kRate), to = std::min(pcm.size(), std::size_t(toSeconds * kRate));
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i) count += (pcm[i] >= 0) != (pcm[i - 1] >= 0) ? 1 : 0;
    return count;
}

// One second at full level, no shaping beyond a click-free start and end.
SoundEffect steadyTone(Waveform waveform, float frequency) {
    SoundEffect e;
    e.name = "tone";
    e.waveform = waveform;
    e.frequency = frequency;
    e.duration = 1.0f;
    e.volume = 0.5f;
    // No attack or decay, full sustain and no release, so the level stays even and nothing rings
    // on after the duration.
    e.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
    return e;
}

}  // namespace

// A clip lasts its duration plus its release. Its last ten samples must stay under 2 per cent of
// full scale, about 655, or the cut to silence would be heard as a click.
TEST(SynthTest, GameClipsAreAudibleLastTheirLengthAndNeverClip) {
    AudioService::instance().reset();
    const SoundBank& bank = AudioService::instance().bank();
    ASSERT_EQ(bank.effects().size(), 23u) << "the sixteen slots' clips and seven answers to actions";
    for (const SoundEffect& effect : bank.effects()) {
        SCOPED_TRACE(effect.name);
        const std::vector<std::int16_t> pcm = Synth::renderEffect(effect);
        const double seconds = effect.duration + effect.envelope.release;
        EXPECT_NEAR(double(pcm.size()), seconds * kRate, 1.0);
        // Peak-normalised to the clip's volume: loud enough, never at the rails.
        EXPECT_NEAR(peakOf(pcm), effect.volume * 32767.0, 1.0);
        EXPECT_GT(rmsOf(pcm), 0.1 * peakOf(pcm)) << "more than a click";
        EXPECT_LT(peakOf(pcm, pcm.size() - 10), 0.02 * 32767) << "ends without a click";
    }
}

namespace {

struct ToneCase {
    const char* name;
    Waveform waveform;
    float frequency;
    float duty;
    float slide;
    double crossingsPerSecond;
    double positiveShare;  // negative: not checked
};

class ToneTest : public ::testing::TestWithParam<ToneCase> {};

}  // namespace

// The allowance is 2 per cent, so 880 crossings pass from 862.4 to 897.6. The falling slide is
// worked out like the rising one: 2 * 440 * (1 - 1/2) / ln 2 is also 634.8.
TEST_P(ToneTest, PitchAndShape) {
    const ToneCase& c = GetParam();
    SoundEffect e = steadyTone(c.waveform, c.frequency);
    e.duty = c.duty;
    e.slide = c.slide;
    const std::vector<std::int16_t> pcm = Synth::renderEffect(e);
    EXPECT_NEAR(crossings(pcm, 0.0, 1.0), c.crossingsPerSecond, c.crossingsPerSecond * 0.02);
    if (c.positiveShare >= 0.0) {
        const std::size_t held = std::size_t(kRate);
        const auto positive = std::count_if(pcm.begin(), pcm.begin() + held, [](std::int16_t s) { return s > 0; });
        EXPECT_NEAR(double(positive) / held, c.positiveShare, 0.02);
    }
}

// A slide of 12 semitones per second doubles the pitch over the second:
// 2 * 220 * (2 - 1) / ln 2 crossings.
INSTANTIATE_TEST_SUITE_P(Waveforms, ToneTest,
                         ::testing::Values(ToneCase{"Sine", Waveform::Sine, 440, 0.5f, 0, 880, 0.5},
                                           ToneCase{"Triangle", Waveform::Triangle, 440, 0.5f, 0, 880, 0.5},
                                           ToneCase{"Saw", Waveform::Saw, 330, 0.5f, 0, 660, 0.5},
                                           ToneCase{"Square", Waveform::Square, 440, 0.5f, 0, 880, 0.5},
                                           ToneCase{"NarrowPulse", Waveform::Square, 220, 0.25f, 0, 440, 0.25},
                                           ToneCase{"WidePulse", Waveform::Square, 220, 0.75f, 0, 440, 0.75},
                                           ToneCase{"SlideUpAnOctave", Waveform::Sine, 220, 0.5f, 12, 634.8, -1},
                                           ToneCase{"SlideDownAnOctave", Waveform::Triangle, 440, 0.5f, -12, 634.8,
                                                    -1}),
                         [](const ::testing::TestParamInfo<ToneCase>& test) { return std::string(test.param.name); });

TEST(SynthTest, VibratoSwingsThePitchBothWays) {
    SoundEffect e = steadyTone(Waveform::Sine, 440);
    e.vibratoDepth = 2.0f;  // semitones
    e.vibratoRate = 2.0f;   // the pitch is up for the first quarter second, down for the next
    const std::vector<std::int16_t> pcm = Synth::renderEffect(e);
    // Half a sine swing averages 2/pi of its top, here 1.27 semitones up and then as much down.
    // The two quarter seconds thus lie 2.55 semitones apart, and 2^(2.55/12) is about 1.16.
    const double up = crossings(pcm, 0.0, 0.25), down = crossings(pcm, 0.25, 0.5);
    // Two semitones at the top of the swing: about 1.16 times as many crossings.
    EXPECT_GT(up / down, 1.10);
    EXPECT_LT(up / down, 1.22);
}

TEST(SynthTest, NoiseGrainFollowsItsFrequencyAndRepeats) {
    SoundEffect rumble = steadyTone(Waveform::Noise, 200), hiss = steadyTone(Waveform::Noise, 4000);
    const std::vector<std::int16_t> low = Synth::renderEffect(rumble), high = Synth::renderEffect(hiss);
    // Noise has no steady pitch, so the test asks for a clear difference only: the frequencies are
    // 20 times apart, the crossings need to be more than 5 times.
    EXPECT_GT(crossings(high, 0, 1), 5 * crossings(low, 0, 1));
    EXPECT_GT(rmsOf(low), 0.1 * peakOf(low));
    // The noise must start from the same state for each render; a generator running on from the
    // previous clip would fail here.
    EXPECT_EQ(Synth::renderEffect(rumble), low) << "a clip sounds the same on every load";
}

namespace {

// Both times are in seconds from the note's start: held is when it is let go, t is when the level
// is read.
struct EnvelopeCase {
    float held;
    float t;
    float level;
};

}  // namespace

TEST(SynthTest, EnvelopeShape) {
    // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.4 s. At 0.2 s the decay is half
    // done, so the level is 0.5 + 0.5 * 0.25 = 0.625. Held for 1 s, the release is half done at
    // 1.2 s: 0.5 * 0.25 = 0.125.
    const Envelope e{0.1f, 0.2f, 0.5f, 0.4f};
    // Decay and release follow a curve: half-way down a fall, a quarter of it remains.
    const EnvelopeCase cases[] = {
        {1.0f, -0.1f, 0.0f},
        {1.0f, 0.0f, 0.0f},
        {1.0f, 0.05f, 0.5f},
        {1.0f, 0.1f, 1.0f},
        {1.0f, 0.2f, 0.625f},
        {1.0f, 0.3f, 0.5f},
        {1.0f, 0.9f, 0.5f},
        {1.0f, 1.2f, 0.125f},
        {1.0f, 1.4f, 0.0f},
        {1.0f, 3.0f, 0.0f},
        // Let go during the attack: the release falls from where the attack had got to.
        {0.05f, 0.05f, 0.5f},
        {0.05f, 0.25f, 0.125f},
        {0.05f, 0.45f, 0.0f},
    };
    for (const EnvelopeCase& c : cases)
        EXPECT_NEAR(Synth::envelopeLevel(e, c.held, c.t), c.level, 1e-4) << "held " << c.held << " at " << c.t;
    EXPECT_FLOAT_EQ(Synth::ringTime(e, 1.0f), 1.4f);
}

namespace {

// The track plays instrument 0, the one sine. At this tempo beats equal seconds, and the 0.2 s
// release rings for 8820 samples.
MusicPiece onePartPiece(const std::vector<MusicNote>& notes, bool loop) {
    MusicPiece piece;
    piece.name = "test";
    piece.tempo = 60.0f;  // one beat a second
    piece.loop = loop;
    Instrument sine;
    sine.waveform = Waveform::Sine;
    sine.envelope = {0.0f, 0.0f, 1.0f, 0.2f};
    piece.instruments = {sine};
    piece.tracks = {{0, notes}};
    return piece;
}

}  // namespace

// At 120 beats a minute a beat is 22050 samples, so the 3-beat track sets the length at 66150 and
// the 2-beat one waits for it. A looping render keeps that length because the ring is folded into
// the start; without the loop it is added at the end.
TEST(MusicSequencerTest, LoopLastsTheLongestTrackAtItsTempo) {
    MusicPiece piece = onePartPiece({{60, 1.0f}, {62, 0.5f}, {MusicNote::kRest, 0.5f}}, true);
    piece.tempo = 120.0f;
    piece.tracks.push_back({0, {{48, 2.0f}, {55, 1.0f}}});  // 3 beats: the longer track
    EXPECT_EQ(MusicSequencer::loopLength(piece), 66150u);   // 3 beats of half a second
    EXPECT_EQ(MusicSequencer::render(piece).size(), 66150u);

    piece.loop = false;  // the last note rings out after the end
    EXPECT_EQ(MusicSequencer::render(piece).size(), 66150u + 8820u);
}

TEST(MusicSequencerTest, NotesSoundOnTheirBeatsAndTheLoopWrapsTheirRing) {
    // A rest for the first second, then A4 for a second; the release rings 0.2 s.
    const std::vector<MusicNote> notes = {{MusicNote::kRest, 1.0f}, {69, 1.0f}};
    const std::vector<std::int16_t> looping = MusicSequencer::render(onePartPiece(notes, true));
    ASSERT_EQ(looping.size(), 88200u);
    EXPECT_NEAR(peakOf(looping), MusicSequencer::kPeak * 32767, 1.0);
    EXPECT_GT(peakOf(looping, 0, 4410), 1000) << "the ring of the last note opens the next pass";
    EXPECT_EQ(peakOf(looping, 8820, 44100), 0) << "the rest is silent once the ring has died";
    // The window stays 0.05 s clear of both ends of the note; 0.9 s at 880 crossings a second
    // makes 792.
    EXPECT_NEAR(crossings(looping, 1.05, 1.95), 0.9 * 880, 10) << "A4 is 440 Hz";

    const std::vector<std::int16_t> once = MusicSequencer::render(onePartPiece(notes, false));
    EXPECT_EQ(peakOf(once, 0, 44100), 0) << "a piece that does not loop starts with its rest";
    EXPECT_GT(peakOf(once, 88200), 1000) << "and ends with the ring";
}

TEST(MusicSequencerTest, GameMusicIsAudibleAndNeverClips) {
    AudioService::instance().reset();
    for (const MusicPiece& piece : AudioService::instance().bank().pieces()) {
        SCOPED_TRACE(piece.name);
        const std::vector<std::int16_t> pcm = MusicSequencer::render(piece);
        // Holds for pieces that loop; one that does not would be longer by the ring of its last
        // note.
        EXPECT_EQ(pcm.size(), MusicSequencer::loopLength(piece));
        EXPECT_NEAR(peakOf(pcm), MusicSequencer::kPeak * 32767, 1.0);
        EXPECT_GT(rmsOf(pcm), 0.1 * peakOf(pcm));
    }
}

namespace {

struct BadDefinition {
    const char* name;
    const char* text;
    const char* path;
};

class SynthesisLimitTest : public ::testing::TestWithParam<BadDefinition> {};

}  // namespace

TEST_P(SynthesisLimitTest, IsADataErrorWithFileAndPath) {
    EXPECT_TRUE(testsupport::failsWithDataError([this] { SoundBank::fromText(GetParam().text, "limits.json"); },
                                                {.file = "limits.json", .path = GetParam().path}));
}

// The two long cases fail for different reasons. In TrackTooLong the second track, index 1, is too
// long by its beats alone. In NotesRingTooLong the track is short, 130 beats at 400 a minute being
// 19.5 s, but the releases add up to 130 * 10 = 1300 s of sound, and the error points at the
// tracks as a whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynthesisLimitTest,
    ::testing::Values(
        BadDefinition{"SlideTooSteep", R"({"effects": {"x": {"slide": -300}}})", "/effects/x/slide"},
        BadDefinition{"VibratoTooDeep", R"({"effects": {"x": {"vibrato": {"depth": 13}}}})",
                      "/effects/x/vibrato/depth"},
        BadDefinition{"NegativeRelease", R"({"effects": {"x": {"envelope": {"release": -0.1}}}})",
                      "/effects/x/envelope/release"},
        BadDefinition{"InstrumentTooLoud",
                      R"({"music": {"m": {"instruments": {"i": {"volume": 2}}, "patterns": {"a": "C4"},
                                          "tracks": [{"instrument": "i", "play": ["a"]}]}}})",
                      "/music/m/instruments/i/volume"},
        // 64 beats at 20 per minute last 192 s; twice over is more than five minutes.
        BadDefinition{"TrackTooLong",
                      R"({"music": {"m": {"tempo": 20, "instruments": {"i": {}}, "patterns": {"a": "-:64", "b": "C4"},
                                          "tracks": [{"instrument": "i", "play": ["b"]},
                                                     {"instrument": "i", "play": ["a", "a"]}]}}})",
                      "/music/m/tracks/1/play"},
        // 130 short notes, each ringing on for ten seconds.
        BadDefinition{"NotesRingTooLong",
                      R"({"music": {"m": {"tempo": 400,
                                          "instruments": {"i": {"envelope": {"release": 10}}},
                                          "patterns": {"a": "C4 D4 E4 F4 G4 A4 B4 C5 D5 E5 F5 G5 A5"},
                                          "tracks": [{"instrument": "i", "play": ["a", "a", "a", "a", "a",
                                                                                  "a", "a", "a", "a", "a"]}]}}})",
                      "/music/m/tracks"}),
    [](const ::testing::TestParamInfo<BadDefinition>& test) { return std::string(test.param.name); });
