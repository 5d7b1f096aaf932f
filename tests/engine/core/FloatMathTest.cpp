// The simulation's float trigonometry: C's results at the edges, the rounded
// double result everywhere else, and the C library's names leading to it, so
// that glm and the physics library compute as the game does in every build.
#include "engine/core/FloatMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

using namespace engine;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPi = std::numbers::pi_v<float>;

// Distance in representable floats; both finite and of one sign here.
std::int64_t ulps(float a, float b) {
    return std::abs(static_cast<std::int64_t>(std::bit_cast<std::int32_t>(a)) -
                    static_cast<std::int64_t>(std::bit_cast<std::int32_t>(b)));
}

struct Unary {
    const char* name;
    float (*own)(float);
    double (*exact)(double);
    float (*cName)(float);  // the C library's name, which the program defines
    float from, to;
};

// Through a volatile pointer the compiler cannot fold or inline the call.
float (*volatile const cSin)(float) = ::sinf;
float (*volatile const cCos)(float) = ::cosf;
float (*volatile const cTan)(float) = ::tanf;
float (*volatile const cAsin)(float) = ::asinf;
float (*volatile const cAcos)(float) = ::acosf;
float (*volatile const cAtan)(float) = ::atanf;
float (*volatile const cAtan2)(float, float) = ::atan2f;

const Unary kUnary[] = {
    {"sin", fmath::sin, ::sin, cSin, -40.0f, 40.0f},   {"cos", fmath::cos, ::cos, cCos, -40.0f, 40.0f},
    {"tan", fmath::tan, ::tan, cTan, -1.55f, 1.55f},   {"asin", fmath::asin, ::asin, cAsin, -1.0f, 1.0f},
    {"acos", fmath::acos, ::acos, cAcos, -1.0f, 1.0f}, {"atan", fmath::atan, ::atan, cAtan, -60.0f, 60.0f},
};

}  // namespace

TEST(FloatMath, EachIsTheDoubleResultRoundedToAFloat) {
    constexpr int kSteps = 200000;
    for (const Unary& f : kUnary) {
        SCOPED_TRACE(f.name);
        for (int i = 0; i <= kSteps; ++i) {
            const float x = f.from + (f.to - f.from) * static_cast<float>(i) / kSteps;
            const float own = f.own(x);
            ASSERT_LE(ulps(own, static_cast<float>(f.exact(x))), 1) << "at " << x;
            // The C library's name gives the same bits, or glm and the
            // physics library would compute otherwise than the game.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(f.cName(x)), std::bit_cast<std::uint32_t>(own)) << "at " << x;
        }
    }
    for (int i = -300; i <= 300; ++i)
        for (int j = -300; j <= 300; j += 7) {
            const float y = static_cast<float>(i) * 0.037f;
            const float x = static_cast<float>(j) * 0.041f;
            const float own = fmath::atan2(y, x);
            ASSERT_LE(ulps(own, static_cast<float>(std::atan2(double{y}, double{x}))), 1) << y << ", " << x;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(cAtan2(y, x)), std::bit_cast<std::uint32_t>(own)) << y << ", " << x;
        }
}

TEST(FloatMath, FarArgumentsStayPeriodic) {
    // Past the direct reduction the argument is brought back by 2 pi first.
    for (const float x : {600000.0f, -1.0e7f, 3.0e30f}) {
        const float s = fmath::sin(x);
        const float c = fmath::cos(x);
        EXPECT_NEAR(s * s + c * c, 1.0f, 1e-6f) << x;
    }
    EXPECT_NEAR(fmath::sin(600000.0f), static_cast<float>(std::sin(600000.0)), 1e-6f);
}

TEST(FloatMath, EdgesAreThoseOfC) {
    struct Case {
        const char* what;
        float got;
        float expected;  // NaN: any NaN
    };
    const Case cases[] = {
        {"sin(-0)", fmath::sin(-0.0f), -0.0f},
        {"sin(inf)", fmath::sin(kInf), kNaN},
        {"cos(nan)", fmath::cos(kNaN), kNaN},
        {"cos(0)", fmath::cos(0.0f), 1.0f},
        {"tan(-0)", fmath::tan(-0.0f), -0.0f},
        {"asin(1)", fmath::asin(1.0f), kPi / 2},
        {"asin(-1)", fmath::asin(-1.0f), -kPi / 2},
        {"asin(-0)", fmath::asin(-0.0f), -0.0f},
        {"asin(1.5)", fmath::asin(1.5f), kNaN},
        {"acos(1)", fmath::acos(1.0f), 0.0f},
        {"acos(-1)", fmath::acos(-1.0f), kPi},
        {"acos(0)", fmath::acos(0.0f), kPi / 2},
        {"acos(-2)", fmath::acos(-2.0f), kNaN},
        {"atan(-inf)", fmath::atan(-kInf), -kPi / 2},
        {"atan(-0)", fmath::atan(-0.0f), -0.0f},
        {"atan2(0, -0)", fmath::atan2(0.0f, -0.0f), kPi},
        {"atan2(-0, -0)", fmath::atan2(-0.0f, -0.0f), -kPi},
        {"atan2(-0, 1)", fmath::atan2(-0.0f, 1.0f), -0.0f},
        {"atan2(0, -1)", fmath::atan2(0.0f, -1.0f), kPi},
        {"atan2(-1, 0)", fmath::atan2(-1.0f, 0.0f), -kPi / 2},
        {"atan2(1, -inf)", fmath::atan2(1.0f, -kInf), kPi},
        {"atan2(-1, inf)", fmath::atan2(-1.0f, kInf), -0.0f},
        {"atan2(inf, inf)", fmath::atan2(kInf, kInf), kPi / 4},
        {"atan2(-inf, -inf)", fmath::atan2(-kInf, -kInf), -3 * kPi / 4},
        {"atan2(inf, 3)", fmath::atan2(kInf, 3.0f), kPi / 2},
        {"atan2(nan, 1)", fmath::atan2(kNaN, 1.0f), kNaN},
        {"atan2(1e-30, 1e30)", fmath::atan2(1e-30f, 1e30f), 0.0f},
        {"atan2(1e30, 1e-30)", fmath::atan2(1e30f, 1e-30f), kPi / 2},
    };
    for (const Case& c : cases) {
        if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(c.got)) << c.what << " gave " << c.got;
        else
            EXPECT_EQ(std::bit_cast<std::uint32_t>(c.got), std::bit_cast<std::uint32_t>(c.expected))
                << c.what << " gave " << c.got << ", not " << c.expected;
    }
}
