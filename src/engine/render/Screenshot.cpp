/*
 * Turns RGBA pixels into a PNG file and builds time-stamped file names. The encoder passes its
 * output to a callback that gathers it in a vector, and the disk is touched only once that vector
 * is complete. The two public functions share no state.
 */
#include "engine/render/Screenshot.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine::render {

namespace {

void appendToFile(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height, std::string& error,
              bool keepAlpha) {
    // The sign tests come first because a negative size cast to size_t would turn huge; the cast
    // keeps the product out of int range limits. A 2 x 2 picture must hold exactly 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        error = path + ": no picture to write";
        return false;
    }
    const int channels = keepAlpha ? 4 : 3;
    std::vector<std::uint8_t> rgb;
    if (!keepAlpha) {
        rgb.resize(static_cast<std::size_t>(width) * height * 3);
        // Drops each fourth byte: pixel 1 moves from bytes 4-6 to bytes 3-5.
        for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
            rgb[j] = rgba[i];
            rgb[j + 1] = rgba[i + 1];
            rgb[j + 2] = rgba[i + 2];
        }
    }
    const std::uint8_t* pixels = keepAlpha ? rgba.data() : rgb.data();
    // Encoded in memory first, so that a failed write is told apart from a
    // failed encoding and no half-written file is left behind unnoticed.
    std::vector<unsigned char> encoded;
    if (!stbi_write_png_to_func(appendToFile, &encoded, width, height, channels, pixels, width * channels)) {
        error = path + ": the picture could not be encoded as PNG";
        return false;
    }
    // Opening empties a file already at this path, so every earlier failure leaves it untouched.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot write the screenshot (" + std::strerror(errno) + ")";
        return false;
    }
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    // Closing flushes buffered bytes, so a full disk may show only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = path + ": the screenshot could not be written completely";
        std::remove(path.c_str());
        return false;
    }
    return true;
}

std::string screenshotFileName(std::time_t when, const std::string& product) {
    std::tm local{};
    localtime_r(&when, &local);
    // The suffix takes 20 characters and a terminator for a four-digit year. Names made within the
    // same second are equal.
    char moment[32];
    std::strftime(moment, sizeof moment, "-%Y%m%d-%H%M%S.png", &local);
    return product + moment;
}

}  // namespace engine::render
