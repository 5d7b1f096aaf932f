// Who the program is: its command and folder name, the window's title and
// the phone screen it is made for. main.cpp hands it to the engine; the
// self-playing pilot and the benchmarks play on the same screen.
#pragma once

#include "engine/app/ProductIdentity.h"

inline engine::app::ProductIdentity swipeRunner() {
    engine::app::ProductIdentity product;
    product.name = "swiperun";
    product.title = "Swipe Runner";
    product.saveFolder = "swiperun";
    product.assetsVariable = "SWIPERUN_ASSETS";
    product.screen = {540, 960};
    return product;
}
