/*
 * Keeps one process-wide asset folder, which setAssetRoot replaces and outsideAssetRoot reads anew
 * on each call.
 */
#include "engine/core/AssetRoot.h"

#include <system_error>
#include <utility>

namespace engine {

namespace {

std::filesystem::path& rootSetting() {
    static std::filesystem::path root = SWIPERUN_ASSET_DIR;
    return root;
}

}  // namespace

const std::filesystem::path& assetRoot() { return rootSetting(); }
void setAssetRoot(std::filesystem::path root) { rootSetting() = std::move(root); }

std::optional<std::filesystem::path> outsideAssetRoot(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(assetRoot(), ec);
    if (ec) return std::nullopt;  // no asset folder: reading the file fails anyway
    const std::filesystem::path real = std::filesystem::weakly_canonical(file, ec);
    if (ec) return std::nullopt;
    // Both paths are resolved by now, so comparing their parts is enough: from /a/assets,
    // /a/other/x gives ../other/x, whose leading ".." marks it as outside.
    const std::filesystem::path inside = real.lexically_relative(root);
    if (!inside.empty() && *inside.begin() != "..") return std::nullopt;
    return real;
}

}  // namespace engine
