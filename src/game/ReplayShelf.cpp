/*
 * Decides whether a finished run's replay replaces the files kept for its mode, and writes it. A
 * run passes a size check, takes the shelf's lock, and is then tried as the last run and as the
 * best, each on its own: what is there is read, the total is checked, the file is replaced.
 * Refusals and file errors end as log warnings and a smaller count, so the caller needs no error
 * handling for them.
 */
#include "game/ReplayShelf.h"

#include "engine/app/Replay.h"
#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsFile.h"

#include <chrono>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// On an error file_size gives the largest possible value, which would wrap the sum in fits; a file
// that vanished or cannot be measured counts as zero instead.
std::uintmax_t sizeOf(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
}

}  // namespace

fs::path ReplayShelf::lastFile(std::string_view mode) const { return folder_ / (std::string(mode) + "-last.replay"); }

fs::path ReplayShelf::bestFile(std::string_view mode) const { return folder_ / (std::string(mode) + "-best.replay"); }

// An empty result has two meanings, told apart by `damaged`: false means the file may be replaced
// (missing, or another version's), true means keep must leave it alone.
std::optional<int> ReplayShelf::keptScore(const fs::path& file, std::string_view version, bool& damaged) {
    damaged = false;
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling link counts as a file that is
    // there.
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
    // Reached after a parse error, a score that is no number, or a header without a score.
    damaged = true;
    return std::nullopt;
}

// The file about to be replaced is left out of the sum, since its old size goes away. With 400 kB
// in the other replays, 80 kB still fits and 81 kB does not.
bool ReplayShelf::fits(const fs::path& file, std::size_t size) const {
    std::error_code ec;
    std::uintmax_t others = 0;
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path() != file && entry.path().extension() == ".replay") others += sizeOf(entry.path());
    if (others + size <= kMaxTotalBytes) return true;
    engine::log::warn("replays: " + file.string() + " not kept: the replays beside the save would pass " +
                      std::to_string(kMaxTotalBytes / 1024) + " kB");
    return false;
}

// Both callers, keep and keepIf, hold the shelf's lock here.
bool ReplayShelf::write(const fs::path& file, const std::string& text) {
    // Debris of a game that died writing; a younger one may be another game's.
    engine::removeStrayTemporaryFiles(file, std::chrono::minutes(1));
    std::string error;
    if (engine::replaceSettingsFile(file, text, error)) return true;
    engine::log::warn("replays: " + file.string() + " cannot be written (" + error + ")");
    return false;
}

namespace {

// Long enough for another game's writes on a slow disk, short enough not to
// stall the result window noticeably.
constexpr std::chrono::milliseconds kLockPatience(200);

// The lock file lies beside the shelf's folder, not in it, so the shelf
// holds the replays alone.
bool lockShelf(const fs::path& folder, std::optional<engine::SettingsLock>& lock) {
    // A failure to make the folder is not reported here; the outcome rests on the lock alone.
    std::error_code ec;
    fs::create_directories(folder, ec);
    lock.emplace(folder, kLockPatience);
    if (lock->locked()) return true;
    engine::log::warn("replays: nothing kept in " + folder.string() + " (" + lock->error() +
                      "); what is kept there stays as it is");
    return false;
}

}  // namespace

// The lock lasts until the return, so it covers both the question and the write.
bool ReplayShelf::keepIf(const fs::path& file, const std::string& text, const std::function<bool()>& wanted) {
    std::optional<engine::SettingsLock> lock;
    if (!lockShelf(folder_, lock)) return false;
    return wanted() && write(file, text);
}

int ReplayShelf::keep(std::string_view mode, int score, const std::string& text, std::string_view version,
                      const std::function<bool()>& leads) {
    if (text.size() > kMaxFileBytes) {
        engine::log::warn("replays: the run of " + std::string(mode) + " is too long to keep (" +
                          std::to_string(text.size() / 1024) + " kB, at most " + std::to_string(kMaxFileBytes / 1024) +
                          " kB)");
        return 0;
    }
    // Another game on the same folder reads and writes the best in between
    // otherwise, and a worse run could replace the better one it just kept.
    std::optional<engine::SettingsLock> lock;
    if (!lockShelf(folder_, lock)) return 0;
    int written = 0;
    bool lastDamaged = false;
    // The score is not needed for the last run; the call only finds out whether the old file is
    // damaged.
    keptScore(lastFile(mode), version, lastDamaged);
    if (!lastDamaged && fits(lastFile(mode), text.size()) && write(lastFile(mode), text)) ++written;
    bool bestDamaged = false;
    const std::optional<int> best = keptScore(bestFile(mode), version, bestDamaged);
    // A tie keeps the older replay: with 500 kept, 500 changes nothing and 501 replaces it.
    const bool better = leads ? leads() : !best || score > *best;
    // The total is measured again, now with the last run just written. A last run that was refused
    // does not stop the best from being tried.
    if (!bestDamaged && better && fits(bestFile(mode), text.size()) && write(bestFile(mode), text)) ++written;
    return written;
}
