// The C library's float trigonometry, replaced by engine::fmath's for the whole
// program: the physics library (Debian's shared one on the desktop, compiled
// from source in the page) and glm call these names, and the program's own
// definitions come before the C library's. This file must see no C library
// header: their declarations of these names differ between the libraries, and
// the build compiles it without the precompiled headers.
#include "engine/core/FloatMath.h"

// NOLINTBEGIN(readability-identifier-naming, misc-use-internal-linkage)
extern "C" {

float sinf(float x) { return engine::fmath::sin(x); }
float cosf(float x) { return engine::fmath::cos(x); }
float tanf(float x) { return engine::fmath::tan(x); }
float asinf(float x) { return engine::fmath::asin(x); }
float acosf(float x) { return engine::fmath::acos(x); }
float atanf(float x) { return engine::fmath::atan(x); }
float atan2f(float y, float x) { return engine::fmath::atan2(y, x); }
// Compilers fold a sinf and a cosf of one argument into a single sincosf.
void sincosf(float x, float* s, float* c) {
    *s = engine::fmath::sin(x);
    *c = engine::fmath::cos(x);
}
}
// NOLINTEND(readability-identifier-naming, misc-use-internal-linkage)
