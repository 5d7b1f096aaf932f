#include "engine/app/AssetSearch.h"

#include <cstdlib>
#include <system_error>

// The build compiles in the folder to fall back on (empty for none) and, where
// the program has a file of its own to look beside, SWIPERUN_ASSETS_BESIDE_PROGRAM:
// the page has none, and finds its packed assets in the compiled-in folder.
#ifndef SWIPERUN_ASSET_DIR
#define SWIPERUN_ASSET_DIR ""
#endif

namespace engine::app {

namespace {

bool holds(const std::filesystem::path& root, const std::filesystem::path& marker) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return false;
    return marker.is_absolute() || std::filesystem::is_regular_file(root / marker, ec);
}

// A named folder that is no data folder is a mistake to report, not a hint to pass over.
std::string refusal(const std::string& source, const std::filesystem::path& root, const std::filesystem::path& marker,
                    const std::string& product) {
    std::error_code ec;
    const std::string what = !std::filesystem::exists(root, ec)         ? "does not exist"
                             : !std::filesystem::is_directory(root, ec) ? "is not a folder"
                                                                        : "holds no " + marker.string();
    return source + ": '" + root.string() + "' " + what + "; expected the game's data folder (share/" + product + ")";
}

}  // namespace

std::optional<AssetLocation> AssetSearch::locate(std::string& error) const {
    error.clear();
    if (!flag.empty()) {
        if (holds(flag, marker)) return AssetLocation{flag, "--assets"};
        error = refusal("--assets", flag, marker, product);
        return std::nullopt;
    }
    if (!environment.empty()) {
        if (holds(environment, marker)) return AssetLocation{environment, variable};
        error = refusal(variable, environment, marker, product);
        return std::nullopt;
    }
    std::string looked;
    if (!executable.empty() && !besideProgram.empty()) {
        const std::filesystem::path installed = (executable.parent_path() / besideProgram).lexically_normal();
        if (holds(installed, marker)) return AssetLocation{installed, "installed"};
        looked = " " + installed.string() + " (beside the program)";
    }
    if (!builtIn.empty()) {
        if (holds(builtIn, marker)) return AssetLocation{builtIn, "built in"};
        looked += (looked.empty() ? " " : " and ") + builtIn.string() + " (the build's source tree)";
    }
    error = "no game data found: looked for " + marker.string() + " in" + (looked.empty() ? " nothing" : looked) +
            "; pass --assets DIR or set " + variable;
    return std::nullopt;
}

AssetSearch AssetSearch::forThisProgram(std::string flag, std::filesystem::path marker,
                                        const ProductIdentity& product) {
    AssetSearch search;
    search.product = product.name;
    search.flag = std::move(flag);
    search.variable = product.assetsVariable;
    if (const char* set = product.assetsVariable.empty() ? nullptr : std::getenv(product.assetsVariable.c_str()))
        search.environment = set;
#ifdef SWIPERUN_ASSETS_BESIDE_PROGRAM
    std::error_code ec;
    search.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    search.besideProgram = SWIPERUN_ASSETS_BESIDE_PROGRAM;
#endif
    search.builtIn = SWIPERUN_ASSET_DIR;
    search.marker = std::move(marker);
    return search;
}

}  // namespace engine::app
