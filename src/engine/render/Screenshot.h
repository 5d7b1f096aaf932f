// Pictures of the game as PNG files: a frame read back from GL, or a
// picture drawn off-screen, written where the player or a script asked.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace engine::render {

// `rgba` holds rows top first, 4 bytes a pixel; the file gets RGB (what the
// window shows has no transparency) unless `keepAlpha` (an icon with its
// rounded corners). False with the reason in `error`.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height, std::string& error,
              bool keepAlpha = false);

// "PRODUCT-YYYYMMDD-HHMMSS.png" for a moment in local time.
std::string screenshotFileName(std::time_t when, const std::string& product);

}  // namespace engine::render
