#include "engine/render/OffscreenContext.h"

#include <gtest/gtest.h>

#include <link.h>

#include <cstddef>
#include <string>
#include <string_view>

using namespace engine;

namespace {

bool mesaDriverLoaded() {
    return dl_iterate_phdr(
               [](dl_phdr_info* info, std::size_t, void*) {
                   const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
                   return path.ends_with("_dri.so") ? 1 : 0;
               },
               nullptr) != 0;
}

// Closing the last display would unload Mesa's driver, and what its tables
// hold would then show up as lost at the leak check on exit.
TEST(GlDriverTest, TheDriverStaysLoadedAfterTheLastContextCloses) {
    {
        std::string whyNot;
        const auto context = render::OffscreenContext::create(whyNot);
        if (!context) GTEST_SKIP() << "no EGL display: " << whyNot;
        if (!mesaDriverLoaded()) GTEST_SKIP() << "the EGL display is not Mesa's";
    }
    ASSERT_FALSE(render::OffscreenContext::displayOpen());
    EXPECT_TRUE(mesaDriverLoaded());
}

}  // namespace
