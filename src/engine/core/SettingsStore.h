// The persistent store of 32-bit integers under text keys: one human-readable
// JSON file, written as a whole at the end of a frame by temporary file,
// flush and rename, so a crash leaves either the old or the new set.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
public:
    // The engine's one store; the game reaches it through settings::.
    static SettingsStore& instance();

    // Reads "settings.json" in `directory` (creating the folder when needed);
    // when it is a link, the file it leads to is read and later written.
    // A file that cannot be read or parsed is moved aside (never deleted), a
    // warning is logged, and the store starts empty; a FIFO or a device is
    // left alone and the store keeps its values in memory only. Whatever was in memory
    // before is replaced by what the folder holds.
    void open(const std::filesystem::path& directory);
    // Forget everything in memory and any folder; for tests.
    void close();

    int getInt(std::string_view key) const;  // 0 when absent
    void setInt(std::string_view key, int value);
    bool hasKey(std::string_view key) const;
    // Removes every key. The file as it was stays beside the new one as a
    // backup, so a reset never destroys what another version wrote.
    void deleteAll();

    // Writes this frame's changes, if any, all together. Returns false (and
    // logs a warning, keeping the changes for the next try) when writing failed;
    // failures in a row after the first one are not logged again.
    bool commit();
    bool dirty() const { return dirty_; }

    const std::filesystem::path& file() const { return file_; }
    const std::map<std::string, int, std::less<>>& values() const { return values_; }

    // $XDG_DATA_HOME/swiperun, else ~/.local/share/swiperun.
    static std::filesystem::path defaultDirectory();

private:
    std::filesystem::path directory_;
    std::filesystem::path file_;
    std::map<std::string, int, std::less<>> values_;
    bool dirty_ = false;
    bool backupPending_ = false;
    // The file on disk is damaged and could not be moved aside at open; the
    // next commit moves it first, so writing never destroys it.
    bool damagedOnDisk_ = false;
    bool failing_ = false;  // the last commit failed; warned already
};

namespace settings {
int getInt(std::string_view key);
void setInt(std::string_view key, int value);
void deleteAll();
}  // namespace settings

}  // namespace engine
