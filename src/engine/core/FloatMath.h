// The float trigonometry of the simulation, the same to the last bit in every
// build. The C libraries' own (the desktop's and the page's) part in the last
// bit for many arguments, and a run recorded in one build must play the same
// in the other. Each is evaluated in double from plain arithmetic, then rounded
// once, so it is also the correctly rounded result for all but a vanishing few
// arguments. FloatMathSymbols.cpp puts them in place of the C library's sinf,
// cosf, ..., so that glm and the physics library use them too.
#pragma once

namespace engine::fmath {

float sin(float x);
float cos(float x);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
float atan2(float y, float x);

}  // namespace engine::fmath
