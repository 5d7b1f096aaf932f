// A window's frame times as recorded: whole tenths of a millisecond, finer
// than its clock can be trusted, so that a replay can write each frame's
// time in one letter (its change from the frame before) and read it back
// to the same bits.
#pragma once

#include <optional>

namespace engine {

constexpr float kFrameTicksPerSecond = 1e4f;
constexpr long kMaxFrameTicks = 2500;  // a quarter of a second, the longest frame a script may give
constexpr long kMaxTicksStep = 30;     // the largest change one letter holds

// The time of `ticks` tenths of a millisecond, as the window's clock is taken.
inline float frameTicksSeconds(long ticks) { return static_cast<float>(ticks) / kFrameTicksPerSecond; }

// 'O' is no change; 'P' one tick longer, 'N' one shorter, and so on: letters,
// digits and a little punctuation, never a space.
inline char frameTicksLetter(long step) { return static_cast<char>('O' + step); }
inline std::optional<long> frameTicksStep(char letter) {
    const long step = static_cast<long>(letter) - 'O';
    if (step < -kMaxTicksStep || step > kMaxTicksStep) return std::nullopt;
    return step;
}

}  // namespace engine
