// The named sounds of the game: effect clips and music pieces described by
// synthesis parameters, read from one definitions file and checked when it
// is read, so that a bad value never reaches the synthesiser.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// Attack, decay and release in seconds; sustain is a level from 0 to 1.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
};

struct SoundEffect {
    std::string name;
    Waveform waveform = Waveform::Square;
    float frequency = 440.0f;  // Hz at the start
    float slide = 0.0f;        // pitch change in semitones per second
    float duration = 0.2f;     // seconds before the release
    Envelope envelope;
    float volume = 0.5f;        // 0..1
    float duty = 0.5f;          // pulse width of the square wave, 0.05..0.95
    float vibratoDepth = 0.0f;  // semitones
    float vibratoRate = 0.0f;   // Hz
};

struct Instrument {
    std::string name;
    Waveform waveform = Waveform::Square;
    Envelope envelope;
    float volume = 0.3f;
    float duty = 0.5f;
};

struct MusicNote {
    static constexpr int kRest = -1;
    int midi = kRest;  // 60 is middle C (C4)
    float beats = 1.0f;
};

// One voice of a piece: an instrument playing a list of patterns in turn.
struct MusicTrack {
    int instrument = 0;
    std::vector<MusicNote> notes;  // the patterns laid end to end
};

struct MusicPiece {
    std::string name;
    float tempo = 120.0f;  // beats per minute
    bool loop = true;
    std::vector<Instrument> instruments;
    std::vector<MusicTrack> tracks;
};

class SoundBank {
public:
    // Reads and checks a definitions file. Throws DataError naming the file,
    // the JSON path and what was expected there.
    static SoundBank load(const std::string& file);
    static SoundBank fromText(const std::string& text, const std::string& file);

    const SoundEffect* effect(std::string_view name) const;
    const MusicPiece* music(std::string_view name) const;
    const std::vector<SoundEffect>& effects() const { return effects_; }
    const std::vector<MusicPiece>& pieces() const { return pieces_; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::vector<SoundEffect> effects_;
    std::vector<MusicPiece> pieces_;
};

}  // namespace engine
