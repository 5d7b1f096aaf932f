#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 instance{std::random_device{}()};
    return instance;
}
}  // namespace

int randomInt(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> pick(min, max - 1);
    return pick(generator());
}

float randomValue() {
    std::uniform_real_distribution<float> pick(0.0f, 1.0f);
    return pick(generator());
}

void seedRandom(std::uint64_t seed) { generator().seed(seed); }

}  // namespace engine
