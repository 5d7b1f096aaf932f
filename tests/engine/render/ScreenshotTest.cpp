/*
 * Writes small pictures to PNG and reads them back with a separate decoder, so the writer is not
 * checked against itself. Failed writes must return false with a message, and file names must
 * follow the local time they are given.
 */
#include "engine/render/Screenshot.h"

#include "StbImage.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine::render;

namespace {

TEST(ScreenshotTest, PngHoldsThePictureTopRowFirst) {
    const int width = 3, height = 2;
    // Top row red, green, blue; bottom row white, black, grey; alpha dropped.
    const std::vector<std::uint8_t> rgba{255, 0,   0,   10, 0, 255, 0, 20,  0,   0,   255, 30,
                                         255, 255, 255, 0,  0, 0,   0, 255, 128, 128, 128, 255};
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "shot.png";
    std::string error;
    ASSERT_TRUE(writePng(path.string(), rgba, width, height, error)) << error;
    int w = 0, h = 0, channels = 0;
    // The last argument, 0, asks for the channels the file really has, so the 3 below shows that
    // alpha was not stored.
    unsigned char* decoded = stbi_load(path.string().c_str(), &w, &h, &channels, 0);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(channels, 3);
    // Copied before the decoder's buffer is freed: 3 * 2 * 3 = 18 bytes.
    const std::vector<std::uint8_t> rgb(decoded, decoded + w * h * 3);
    stbi_image_free(decoded);
    EXPECT_EQ(rgb, (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128}));
    std::filesystem::remove(path);
}

TEST(ScreenshotTest, FailuresAreToldNotHidden) {
    std::string error;
    const std::vector<std::uint8_t> pixel{1, 2, 3, 4};
    EXPECT_FALSE(writePng("/nonexistent-folder/shot.png", pixel, 1, 1, error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
    error.clear();
    // A 2 by 2 picture needs 16 bytes, and only 4 are given.
    EXPECT_FALSE(writePng(testing::TempDir() + "/short.png", pixel, 2, 2, error)) << "too few pixels";
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(testing::TempDir() + "/short.png"));
}

TEST(ScreenshotTest, FileNamesSortByTime) {
    std::tm moment{};
    // std::tm counts years from 1900 and months from 0, so month 2 comes out as 03.
    moment.tm_year = 2025 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 7;
    moment.tm_hour = 9;
    moment.tm_min = 5;
    moment.tm_sec = 3;
    // Lets mktime work out daylight saving, which keeps the hour at 09 in any time zone.
    moment.tm_isdst = -1;
    EXPECT_EQ(screenshotFileName(std::mktime(&moment), "swiperun"), "swiperun-20250307-090503.png");
}

}  // namespace
