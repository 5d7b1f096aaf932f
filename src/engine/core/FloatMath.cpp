#include "engine/core/FloatMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::fmath {

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kQuarterPi = 0.78539816339744830962;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoOverPi = 0.63661977236758134308;
// pi/2 split in two: the first 33 bits, so that n times it is exact for the
// quadrant counts below, and the rest.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
// Up to here n * kHalfPiHigh stays exact; beyond, an exact fmod by 2 pi first
// (no float argument of the game comes near).
constexpr double kDirectReduction = 524288.0;

// sin r for |r| <= pi/4: its series to r^17, the next term below 1e-19.
double sinSeries(double r) {
    const double z = r * r;
    return r + r * z *
                   (-1.0 / 6.0 +
                    z * (1.0 / 120.0 +
                         z * (-1.0 / 5040.0 + z * (1.0 / 362880.0 + z * (-1.0 / 39916800.0 +
                                                                         z * (1.0 / 6227020800.0 +
                                                                              z * (-1.0 / 1307674368000.0 +
                                                                                   z * (1.0 / 355687428096000.0))))))));
}

// cos r for |r| <= pi/4: its series to r^18.
double cosSeries(double r) {
    const double z = r * r;
    return 1.0 + z * (-1.0 / 2.0 +
                      z * (1.0 / 24.0 +
                           z * (-1.0 / 720.0 +
                                z * (1.0 / 40320.0 +
                                     z * (-1.0 / 3628800.0 +
                                          z * (1.0 / 479001600.0 +
                                               z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0 +
                                                                                z * (-1.0 / 6402373705728000.0)))))))));
}

struct Reduced {
    double r;      // x - quadrant * pi/2, |r| <= about pi/4
    int quadrant;  // 0 to 3
};

Reduced reduce(double x) {
    if (std::fabs(x) >= kDirectReduction) x = std::fmod(x, 2.0 * kPi);
    // Rounded to the nearest whole number by adding and taking away 1.5 * 2^52:
    // plain arithmetic, where a call to nearbyint would cost more than the rest.
    constexpr double kRound = 6755399441055744.0;
    const double n = (x * kTwoOverPi + kRound) - kRound;
    const auto count = static_cast<std::int64_t>(n);
    return {(x - n * kHalfPiHigh) - n * kHalfPiLow, static_cast<int>(count & 3)};
}

// atan t for |t| <= tan(pi/16): its series to t^27, the next term below 1e-20.
constexpr int kAtanTerms = 13;
struct AtanCoefficients {
    double c[kAtanTerms + 1];  // c[k] = (-1)^k / (2k + 1)
};
constexpr AtanCoefficients kAtan = [] {
    AtanCoefficients a{};
    for (int k = 0; k <= kAtanTerms; ++k) a.c[k] = ((k & 1) ? -1.0 : 1.0) / (2.0 * k + 1.0);
    return a;
}();

double atanSeries(double t) {
    const double z = t * t;
    double sum = kAtan.c[kAtanTerms];
    for (int k = kAtanTerms - 1; k >= 0; --k) sum = kAtan.c[k] + z * sum;
    return t * sum;
}

// atan of any double, from the series on a reduced argument.
double atanOf(double t) {
    const bool negative = std::signbit(t);
    t = std::fabs(t);
    const bool inverted = t > 1.0;
    if (inverted) t = 1.0 / t;
    double result = 0.0;
    constexpr double kTanEighthPi = 0.41421356237309504880;
    if (t > kTanEighthPi) {
        t = (t - 1.0) / (t + 1.0);
        result = kQuarterPi;
    }
    // Halves the angle (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))): the series
    // then needs half the terms.
    result += 2.0 * atanSeries(t / (1.0 + std::sqrt(1.0 + t * t)));
    if (inverted) result = kHalfPi - result;
    return negative ? -result : result;
}

// atan2 in double for finite or infinite y and x, as C's atan2 takes them.
double atan2Of(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (y == 0.0) return std::signbit(x) ? std::copysign(kPi, y) : y;
    if (x == 0.0) return std::copysign(kHalfPi, y);
    if (std::isinf(x)) {
        const double angle = std::isinf(y) ? kQuarterPi : 0.0;
        return std::copysign(std::signbit(x) ? kPi - angle : angle, y);
    }
    if (std::isinf(y)) return std::copysign(kHalfPi, y);
    // Float quotients fit a double whole: neither overflows nor underflows.
    const double angle = atanOf(std::fabs(y) / std::fabs(x));
    return std::copysign(std::signbit(x) ? kPi - angle : angle, y);
}

}  // namespace

float sin(float x) {
    if (!std::isfinite(x)) return x - x;
    if (x == 0.0f) return x;
    const Reduced a = reduce(x);
    const double value = (a.quadrant & 1) ? cosSeries(a.r) : sinSeries(a.r);
    return static_cast<float>(a.quadrant & 2 ? -value : value);
}

float cos(float x) {
    if (!std::isfinite(x)) return x - x;
    // What the series gives for 0, without working it out: a turn about one
    // axis of three (a spinning coin) asks for two.
    if (x == 0.0f) return 1.0f;
    const Reduced a = reduce(x);
    const double value = (a.quadrant & 1) ? -sinSeries(a.r) : cosSeries(a.r);
    return static_cast<float>(a.quadrant & 2 ? -value : value);
}

float tan(float x) {
    if (!std::isfinite(x)) return x - x;
    if (x == 0.0f) return x;
    const Reduced a = reduce(x);
    const double s = sinSeries(a.r);
    const double c = cosSeries(a.r);
    return static_cast<float>((a.quadrant & 1) ? -c / s : s / c);
}

float asin(float x) {
    if (!(std::fabs(x) <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0.0f) return x;
    const double d = x;
    return static_cast<float>(atan2Of(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float acos(float x) {
    if (!(std::fabs(x) <= 1.0f)) return std::numeric_limits<float>::quiet_NaN();
    const double d = x;
    return static_cast<float>(atan2Of(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float atan(float x) {
    if (std::isnan(x)) return x;
    if (x == 0.0f) return x;
    if (std::isinf(x)) return static_cast<float>(std::copysign(kHalfPi, static_cast<double>(x)));
    return static_cast<float>(atanOf(x));
}

float atan2(float y, float x) { return static_cast<float>(atan2Of(y, x)); }

}  // namespace engine::fmath
