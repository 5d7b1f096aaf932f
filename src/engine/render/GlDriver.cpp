#include "engine/render/GlDriver.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <link.h>

#include <cstddef>
#include <string_view>
#endif

namespace engine::render {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

void keepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            constexpr std::string_view kDriverEnd = "_dri.so";
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            // Already loaded, so RTLD_NOLOAD only marks it as never to be unloaded.
            if (path.size() > kDriverEnd.size() && path.substr(path.size() - kDriverEnd.size()) == kDriverEnd)
                static_cast<void>(dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE));
            return 0;
        },
        nullptr);
}

#else

void keepGlDriversLoaded() {}

#endif

}  // namespace engine::render
