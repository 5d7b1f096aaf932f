// The program's entry: the command line, the scene, and the frame loop of a
// headless run (the windowed loop joins it later).
#pragma once

#include "engine/scene/Scene.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::app {

// The screen a headless run pretends to have: a phone in portrait.
constexpr float kScreenWidth = 540.0f;
constexpr float kScreenHeight = 960.0f;

// What the game adds to the program without the engine knowing the game.
struct ProgramHooks {
    // Takes the game's own flags out of the list and returns the rest; throws
    // UsageError for a bad one.
    std::function<std::vector<std::string>(const std::vector<std::string>&)> takeArgs;
    std::string usage;    // lines appended to the help text
    std::string version;  // what --version prints, "swiperun 1.2.3"
    // Once the scene is loaded, before the first frame.
    std::function<void(Scene&)> sceneLoaded;
    // Every frame in the input step, after scripted input: `frame` counts from 0.
    std::function<void(Scene&, long frame)> input;
};

// Runs the program and returns its exit code: 0 done, 2 bad arguments,
// script or data, 1 anything unexpected. `defaultScene` is relative to the
// data folder, which is found first (AssetSearch) and becomes the loader's
// asset root; the data folder must hold it.
int runProgram(const std::vector<std::string>& args, const std::string& defaultScene,
               const ProgramHooks& hooks = {});

}  // namespace engine::app
