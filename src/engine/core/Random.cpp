#include "engine/core/Random.h"

#include <cmath>
#include <random>

namespace engine {

namespace {
struct Source {
    std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t drawn = 0;  // so that a replay can tell how far the generator had gone
};

Source& source() {
    static Source instance;
    return instance;
}

std::uint64_t draw() {
    Source& s = source();
    ++s.drawn;
    return s.engine();
}

struct Wide {
    std::uint64_t high;
    std::uint64_t low;
};

// a * b in full: 128 bits from four 32-bit halves.
Wide multiply(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xffffffffu;
    const std::uint64_t lowLow = (a & kHalf) * (b & kHalf);
    const std::uint64_t lowHigh = (a & kHalf) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & kHalf);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kHalf) + (highLow & kHalf);
    return {(a >> 32) * (b >> 32) + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kHalf)};
}
}  // namespace

// The standard distributions are each library's own algorithm: the page's
// library would draw other courses from a seed than the desktop's. Both draws
// are written out here, as the desktop's library makes them, so a seed gives
// the same run in every build and the runs it gave before.

int randomInt(int min, int max) {
    if (max <= min) return min;
    // The engine's 64 bits times the range: the high half is the pick. The few
    // low halves under 2^64 mod range would favour some picks and are drawn again.
    const auto range = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    Wide product = multiply(draw(), range);
    if (product.low < range) {
        const std::uint64_t threshold = (0 - range) % range;
        while (product.low < threshold) product = multiply(draw(), range);
    }
    return static_cast<int>(min + static_cast<std::int64_t>(product.high));
}

float randomValue() {
    // 64 random bits rounded to a float and scaled by 2^-64, kept below 1.
    const float value = static_cast<float>(draw()) / 18446744073709551616.0f;
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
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
