// Plays a piece's note patterns into one buffer of samples. A looping piece
// comes out exactly one loop long, with the ring of its last notes folded
// back onto the start, so the loop point cannot be heard.
#pragma once

#include "engine/audio/SoundBank.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class MusicSequencer {
public:
    // The loudest moment of a piece, as a share of full scale. Below the
    // effects' peaks so that they stand out over the music.
    static constexpr float kPeak = 0.7f;

    static double secondsPerBeat(const MusicPiece& piece) { return 60.0 / piece.tempo; }
    // Samples in one pass through the longest track.
    static std::size_t loopLength(const MusicPiece& piece);
    // One loop for a looping piece; otherwise the whole piece and its last ring.
    static std::vector<std::int16_t> render(const MusicPiece& piece);

    static float noteFrequency(int midi);
};

}  // namespace engine
