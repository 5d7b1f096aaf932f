/*
 * Prepares the process for its GL driver from both sides of context creation: the rasteriser's
 * thread count goes into the environment before, and loaded driver libraries are pinned after.
 */
#include "engine/render/GlDriver.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <string_view>
#endif

namespace engine::render {

int softwareRasteriserThreads(long picturePixels, unsigned cores) {
    // The division rounds up: 150,000 pixels ask for 3 threads. The core count wins over the
    // minimum of two, so a single core gets 1.
    const long wanted =
        std::max(2L, (std::max(picturePixels, 1L) + kPixelsPerRasteriserThread - 1) / kPixelsPerRasteriserThread);
    return static_cast<int>(std::max(1L, std::min(wanted, static_cast<long>(cores))));
}

void sizeSoftwareRasteriser(long picturePixels) {
#ifndef __EMSCRIPTEN__
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell; the driver's own choice is then left
    // alone.
    if (cores == 0 || std::getenv("LP_NUM_THREADS")) return;
    const std::string threads = std::to_string(softwareRasteriserThreads(picturePixels, cores));
    setenv("LP_NUM_THREADS", threads.c_str(), 0);
#else
    static_cast<void>(picturePixels);
#endif
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

void keepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            constexpr std::string_view kDriverEnd = "_dri.so";
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            // Already loaded, so RTLD_NOLOAD only marks it as never to be unloaded.
            if (path.size() > kDriverEnd.size() && path.substr(path.size() - kDriverEnd.size()) == kDriverEnd)
                static_cast<void>(dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE));
            // Zero continues the walk to the next library; any other value would end it.
            return 0;
        },
        nullptr);
}

#else

void keepGlDriversLoaded() {}

#endif

}  // namespace engine::render
