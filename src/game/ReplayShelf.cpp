#include "game/ReplayShelf.h"

#include "engine/app/Replay.h"
#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsFile.h"

#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::uintmax_t sizeOf(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

}  // namespace

fs::path ReplayShelf::lastFile(std::string_view mode) const { return folder_ / (std::string(mode) + "-last.replay"); }

fs::path ReplayShelf::bestFile(std::string_view mode) const { return folder_ / (std::string(mode) + "-best.replay"); }

std::optional<int> ReplayShelf::keptScore(const fs::path& file, std::string_view version, bool& damaged) {
    damaged = false;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return std::nullopt;
    const engine::FileText read = engine::readFileText(file, kMaxFileBytes);
    if (!read.ok()) {
        damaged = true;
        engine::log::warn("replays: " + file.string() + " cannot be read (" + read.problem + "); it is left as it is");
        return std::nullopt;
    }
    try {
        const engine::app::Replay replay = engine::app::parseReplay(read.text, file.string());
        if (replay.header.version != version) return std::nullopt;
        const auto found = replay.header.notes.find("score");
        if (found != replay.header.notes.end()) return std::stoi(found->second);
    } catch (const std::exception& e) {
        engine::log::warn(std::string("replays: ") + e.what() + "; it is left as it is");
    }
    damaged = true;
    return std::nullopt;
}

bool ReplayShelf::write(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Debris of a game that died writing; a younger one may be another game's.
    engine::removeStrayTemporaryFiles(file, std::chrono::minutes(1));
    std::uintmax_t others = 0;
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path() != file && entry.path().extension() == ".replay") others += sizeOf(entry.path());
    if (others + text.size() > kMaxTotalBytes) {
        engine::log::warn("replays: " + file.string() + " not kept: the replays beside the save would pass " +
                          std::to_string(kMaxTotalBytes / 1024) + " kB");
        return false;
    }
    std::string error;
    if (engine::replaceSettingsFile(file, text, error)) return true;
    engine::log::warn("replays: " + file.string() + " cannot be written (" + error + ")");
    return false;
}

int ReplayShelf::keep(std::string_view mode, int score, const std::string& text, std::string_view version) {
    if (text.size() > kMaxFileBytes) {
        engine::log::warn("replays: the run of " + std::string(mode) + " is too long to keep (" +
                          std::to_string(text.size() / 1024) + " kB, at most " + std::to_string(kMaxFileBytes / 1024) +
                          " kB)");
        return 0;
    }
    int written = 0;
    bool lastDamaged = false;
    keptScore(lastFile(mode), version, lastDamaged);
    if (!lastDamaged && write(lastFile(mode), text)) ++written;
    bool bestDamaged = false;
    const std::optional<int> best = keptScore(bestFile(mode), version, bestDamaged);
    if (!bestDamaged && (!best || score > *best) && write(bestFile(mode), text)) ++written;
    return written;
}
