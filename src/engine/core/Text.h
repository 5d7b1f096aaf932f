// Values in their plain text form, as log lines and captions show them.
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace engine {

std::string toText(bool value);  // "true" / "false"
std::string toText(int value);
std::string toText(float value);  // shortest form that reads back the same: 0.5, 3, 1e-05
// The double that the float's shortest form reads as, so that JSON written
// from it shows 1/60 as 0.016666668 rather than the float's long double
// expansion, and reads back as the same float.
double shortestDouble(float value);
std::string toText(Vec2 value);  // "(1.0, -2.5)": one decimal each
std::string toText(Vec3 value);  // "(1.0, -2.5, 0.0)"
// The same text added to `out`: a line built often can reuse its buffer.
void appendText(std::string& out, Vec2 value);

// Text from data or the command line, fit to quote in a message on a
// terminal: control bytes (NUL, escape sequences, C1 controls) and bytes that
// are not UTF-8 become \xNN or \u00NN, a backslash becomes \\; the rest is kept.
std::string safeForMessage(std::string_view text);

}  // namespace engine
