// The program's entry: the command line, the data folder, and the hand-over
// to the driver that shows the run (headless, a window, a page).
#pragma once

#include "engine/app/ProductIdentity.h"
#include "engine/app/RunSession.h"

#include <string>
#include <vector>

namespace engine::app {

// A way to show a run: it makes its RunSession from the setup and returns
// the exit code.
using Driver = int (*)(const RunSetup& setup);

// The drivers a program is built with: --headless picks the first, every
// other run the second. A missing one is reported, not run.
struct Drivers {
    Driver headless = nullptr;
    Driver windowed = nullptr;
};

// Runs the program and returns its exit code: 0 done, 2 bad arguments,
// script or data, 1 anything unexpected. `defaultScene` is relative to the
// data folder, which is found first (AssetSearch) and becomes the loader's
// asset root; the data folder must hold it.
int runProgram(const std::vector<std::string>& args, const ProductIdentity& product, const std::string& defaultScene,
               const Drivers& drivers, const ProgramHooks& hooks = {});

}  // namespace engine::app
