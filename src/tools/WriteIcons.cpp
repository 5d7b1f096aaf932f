// Writes the window's icon as the PNG files of an icon theme, so that the
// menu shows the picture the window does:
//   swiperun_icons DIR SIZE...   writes DIR/SIZExSIZE/apps/swiperun.png
#include "engine/render/Icons.h"
#include "engine/render/Screenshot.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

// Needs a folder and at least one size. Returns 2 for bad arguments and 1 when a picture can't be
// written. Sizes are checked one at a time, so with "48 4" the 48-pixel icon is already written
// when 4 is refused.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: swiperun_icons DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view text = argv[i];
        int size = 0;
        // The whole argument must be the number: "48px" parses as 48 but stops at the "p", so end
        // falls short of the text's end and it is refused.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
        if (ec != std::errc() || end != text.data() + text.size() || size < 8 || size > 1024) {
            std::fprintf(stderr, "swiperun_icons: expected a size from 8 to 1024 pixels, got '%s'\n", argv[i]);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = dir / name / "apps";
        std::error_code made;
        // The error_code overload keeps a failure from throwing, and a folder that already exists
        // is no error.
        std::filesystem::create_directories(folder, made);
        const engine::render::RgbaImage icon = engine::render::windowIcon(size);
        std::string error;
        if (!engine::render::writePng((folder / "swiperun.png").string(), icon.pixels, size, size, error, true)) {
            std::fprintf(stderr, "swiperun_icons: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
