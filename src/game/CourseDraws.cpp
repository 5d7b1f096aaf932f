/*
 * Draws a whole number from a half-open range, using either the shared generator or a 64-bit state
 * of its own.
 */
#include "game/CourseDraws.h"

#include "engine/core/Random.h"

int CourseDraws::next(int min, int max) {
    if (!own_) return engine::randomInt(min, max);
    // Returns before the state moves, so an empty range uses up no draw, and the modulo below
    // never divides by zero.
    if (max <= min) return min;
    // SplitMix64: integer steps only, so every build draws the same course.
    state_ += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(z % span));
}
