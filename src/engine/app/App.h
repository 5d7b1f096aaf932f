// The program's entry: the command line, the scene, and the frame loop of a
// headless run (the windowed loop joins it later).
#pragma once

#include <string>
#include <vector>

namespace engine::app {

// The screen a headless run pretends to have: a phone in portrait.
constexpr float kScreenWidth = 540.0f;
constexpr float kScreenHeight = 960.0f;

// Runs the program and returns its exit code: 0 done, 2 bad arguments,
// script or data, 1 anything unexpected.
int runProgram(const std::vector<std::string>& args, const std::string& defaultScene);

}  // namespace engine::app
