#include "engine/render/GlDriver.h"
#include "engine/render/OffscreenContext.h"

#include <gtest/gtest.h>

#include <link.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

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

TEST(GlDriverTest, TheSoftwareRasteriserGetsThreadsForThePicturesPixels) {
    const struct {
        long pixels;
        unsigned cores;
        int threads;
    } cases[] = {
        {540L * 960, 15, 10},  // the phone-sized window
        {540L * 960, 4, 4},    // never more than the cores
        {1920L * 1080, 15, 15},
        {1920L * 1080, 64, 40},
        {100, 15, 2},  // at least two
        {0, 15, 2},
        {540L * 960, 1, 1},  // a single core
    };
    for (const auto& c : cases)
        EXPECT_EQ(render::softwareRasteriserThreads(c.pixels, c.cores), c.threads)
            << c.pixels << " pixels on " << c.cores << " cores";
}

// The player's own count stands; without one, the picture's is asked for.
TEST(GlDriverTest, APlayersRasteriserThreadCountStands) {
    const char* set = std::getenv("LP_NUM_THREADS");
    const std::optional<std::string> kept = set ? std::optional<std::string>(set) : std::nullopt;
    setenv("LP_NUM_THREADS", "3", 1);
    render::sizeSoftwareRasteriser(1920L * 1080);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3");
    unsetenv("LP_NUM_THREADS");
    render::sizeSoftwareRasteriser(540L * 960);
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores > 0) {
        ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
        EXPECT_EQ(std::getenv("LP_NUM_THREADS"), std::to_string(render::softwareRasteriserThreads(540L * 960, cores)));
    }
    if (kept) setenv("LP_NUM_THREADS", kept->c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
}

}  // namespace
