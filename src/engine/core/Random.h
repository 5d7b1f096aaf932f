// One shared generator for the whole game. Only the runner seeds it, so a
// headless run with a given seed plays out the same way every time.
#pragma once

#include <cstdint>

namespace engine {

// Uniform integer with min <= result < max; gives min when max <= min.
int randomInt(int min, int max);
// Uniform float in [0, 1).
float randomValue();
void seedRandom(std::uint64_t seed);
// The generator's numbers used since it was seeded, and skipping ahead by
// some: a replay goes on from where the recorded run's input began.
std::uint64_t randomDrawn();
void skipRandom(std::uint64_t count);

}  // namespace engine
