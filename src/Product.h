// Who the program is: its command and folder name, the window's title and
// the phone screen it is made for. main.cpp hands it to the engine; the
// self-playing pilot and the benchmarks play on the same screen.
#pragma once

#include "engine/app/ProductIdentity.h"

inline engine::app::ProductIdentity swipeRunner() {
    return {.name = "swiperun",
            .title = "Swipe Runner",
            .saveFolder = "swiperun",
            .assetsVariable = "SWIPERUN_ASSETS",
            .screen = {540, 960},
            .version = {}};  // main.cpp gives the version the build was made with
}
