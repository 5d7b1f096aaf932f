// The program whole-program engine tests run as: a product of their own, on
// the phone screen the drivers' tests expect.
#pragma once

#include "engine/app/App.h"
#include "platform/headless/HeadlessRun.h"

inline engine::app::ProductIdentity testProduct() {
    return {.name = "enginetest",
            .title = "Engine Test",
            .saveFolder = "enginetest",
            .assetsVariable = "ENGINETEST_ASSETS",
            .screen = {540, 960},
            .version = "0"};
}

// Headless only: these tests never open a window.
inline const engine::app::Drivers kTestDrivers{platform::runHeadless, nullptr};
