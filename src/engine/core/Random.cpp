#include "engine/core/Random.h"

#include <cmath>
#include <random>

namespace engine {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 instance{std::random_device{}()};
    return instance;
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
    Wide product = multiply(generator()(), range);
    if (product.low < range) {
        const std::uint64_t threshold = (0 - range) % range;
        while (product.low < threshold) product = multiply(generator()(), range);
    }
    return static_cast<int>(min + static_cast<std::int64_t>(product.high));
}

float randomValue() {
    // 64 random bits rounded to a float and scaled by 2^-64, kept below 1.
    const float value = static_cast<float>(generator()()) / 18446744073709551616.0f;
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

void seedRandom(std::uint64_t seed) { generator().seed(seed); }

}  // namespace engine
