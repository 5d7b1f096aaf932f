// The replays kept beside the save, in its folder's replays/: the last run
// and the best run of each mode, one file each under a fixed name, so their
// number is bounded, and all of them together stay under a few hundred
// kilobytes. Each is written whole beside the old one and renamed over it,
// like the save. A kept file that is damaged or too large is never replaced
// nor removed: a warning says so and the game goes on. Games sharing the
// save folder take turns through a lock beside the shelf, so a best is only
// ever replaced by a run that beats what is kept at that moment.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class ReplayShelf {
public:
    // A replay longer than this is not kept (about twenty minutes of a
    // window's frames); all the kept ones together stay under kMaxTotalBytes.
    static constexpr std::size_t kMaxFileBytes = 192u * 1024u;
    static constexpr std::size_t kMaxTotalBytes = 480u * 1024u;

    explicit ReplayShelf(const std::filesystem::path& saveFolder) : folder_(saveFolder / "replays") {}

    // Keeps `text` as the last run of `mode`, and as its best when `score`
    // beats the kept best (or none is kept that this version can play); or,
    // given `leads`, when it says so instead (a best that belongs to a day
    // and the records of the save). Returns the files written; problems are
    // warnings in the log.
    int keep(std::string_view mode, int score, const std::string& text, std::string_view version,
             const std::function<bool()>& leads = {});
    // Writes `text` over `file` on the shelf when `wanted` says so, asked
    // while no other game writes on the shelf; outside the bound of the
    // replays, which `file` must keep itself. Written, or false (a warning
    // says why when it is not the answer of `wanted`).
    bool keepIf(const std::filesystem::path& file, const std::string& text, const std::function<bool()>& wanted);

    std::filesystem::path lastFile(std::string_view mode) const;
    std::filesystem::path bestFile(std::string_view mode) const;
    const std::filesystem::path& folder() const { return folder_; }

    // The score a kept replay names in its header, when it is a replay of
    // `version`; empty when the file is missing, another version's, or
    // (with a warning) damaged or too large.
    static std::optional<int> keptScore(const std::filesystem::path& file, std::string_view version, bool& damaged);

private:
    bool fits(const std::filesystem::path& file, std::size_t size) const;
    bool write(const std::filesystem::path& file, const std::string& text);

    std::filesystem::path folder_;
};
