#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {

struct Source {
    std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t drawn = 0;
};

Source& source() {
    static Source instance;
    return instance;
}

// The engine's own numbers, counted, so that a replay can tell how far the
// generator had gone when its input began.
struct Counted {
    using result_type = std::mt19937_64::result_type;
    static constexpr result_type min() { return std::mt19937_64::min(); }
    static constexpr result_type max() { return std::mt19937_64::max(); }
    result_type operator()() {
        ++s.drawn;
        return s.engine();
    }
    Source& s;
};

}  // namespace

int randomInt(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> pick(min, max - 1);
    Counted counted{source()};
    return pick(counted);
}

float randomValue() {
    std::uniform_real_distribution<float> pick(0.0f, 1.0f);
    Counted counted{source()};
    return pick(counted);
}

void seedRandom(std::uint64_t seed) {
    source().engine.seed(seed);
    source().drawn = 0;
}

std::uint64_t randomDrawn() { return source().drawn; }

void skipRandom(std::uint64_t count) {
    source().engine.discard(count);
    source().drawn += count;
}

}  // namespace engine
