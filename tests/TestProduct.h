// The identity whole-program tests run under: the game's names, so messages
// and folders read as the real program's.
#pragma once

#include "engine/app/App.h"
#include "platform/headless/HeadlessRun.h"

inline engine::app::ProductIdentity testProduct() {
    engine::app::ProductIdentity product;
    product.name = "swiperun";
    product.title = "Swipe Runner";
    product.saveFolder = "swiperun";
    product.assetsVariable = "SWIPERUN_ASSETS";
    product.screen = {540, 960};
    return product;
}

// Headless only: these tests never open a window.
inline const engine::app::Drivers kTestDrivers{platform::runHeadless, nullptr};
