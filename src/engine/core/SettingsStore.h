// The persistent store of 32-bit integers under text keys: one human-readable
// JSON file, written as a whole at the end of a frame by temporary file,
// flush and rename, so a crash leaves either the old or the new set. Games
// sharing the file take turns through a lock, and each commit joins this
// game's changes to what the others committed meanwhile.
#pragma once

#include "engine/core/SettingsFile.h"
#include "engine/core/SettingsMerge.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SettingsStore {
public:
    // The engine's one store; the game reaches it through settings::.
    static SettingsStore& instance();

    explicit SettingsStore(SettingsReader reader = readSettingsFile) : reader_(reader) {}

    // Reads "settings.json" in `directory` (creating the folder when needed);
    // when it is a link, the file it leads to is read and later written.
    // A file that was read and cannot be parsed is moved aside (never
    // deleted), a warning is logged, and the store starts empty. A file that
    // cannot be read at all is left alone: the store starts empty, warns,
    // and writes nothing for as long as it stays open, so it never replaces
    // records it could not see; so is a FIFO or a device. Whatever was in memory before is replaced by
    // what the folder holds.
    void open(const std::filesystem::path& directory);
    // Holds `values` in memory with no folder: nothing is ever written (a
    // replay plays on the save it was recorded from, never the player's).
    void openInMemory(const SettingsValues& values);
    // Forget everything in memory and any folder; for tests. The lists given
    // to keepBest stay.
    void close();

    // The keys hold one list of best values, best first; a single key is one
    // that only rises. When another game committed to the file since this one
    // read it, a commit keeps the best of both games' lists instead of either
    // one. Other keys take the value of the game that changed them. Giving the
    // same list again changes nothing.
    void keepBest(BestList places);
    // As keepBest, for a list that belongs to the value of the key `scope`
    // (see mergeSettings): a game on a later scope replaces the list.
    void keepBestOfScope(BestList places, std::string scope);

    int getInt(std::string_view key) const;  // 0 when absent
    void setInt(std::string_view key, int value);
    bool hasKey(std::string_view key) const;
    // Removes every key. The file as it was stays beside the new one as a
    // backup, so a reset never destroys what another version wrote.
    void deleteAll();

    // Writes this frame's changes, if any, all together, merged into the file
    // as it is on disk now; afterwards the store holds the merged values.
    // Returns false (and logs a warning, keeping the changes for the next try)
    // when writing failed or another game kept the file locked; failures in a
    // row after the first one are not logged again.
    bool commit();
    bool dirty() const { return dirty_; }
    // The changes are still unwritten after the last try: the records are at
    // risk until a commit succeeds again.
    bool lastCommitFailed() const { return failing_; }

    const std::filesystem::path& file() const { return file_; }
    const SettingsValues& values() const { return values_; }

    // $XDG_DATA_HOME/<folder>, else ~/.local/share/<folder>.
    static std::filesystem::path defaultDirectory(std::string_view folder);

private:
    // Reads the file and parses it; a damaged one is moved aside (a warning
    // says so). Empty when the file is missing or was damaged. False, with
    // `error` saying why, when the file cannot be read (writing is then
    // suspended, with a warning) or is damaged and could not be moved.
    bool readFile(SettingsValues& values, std::string& error);

    SettingsReader reader_;
    std::filesystem::path directory_;
    std::filesystem::path file_;
    SettingsValues values_;
    // What the file held when this store last read or wrote it: a commit
    // tells this game's changes from the other games' by it.
    SettingsValues synced_;
    std::vector<BestList> bestLists_;
    std::vector<ScopedBestList> scopedLists_;
    bool dirty_ = false;
    bool backupPending_ = false;  // a reset waits for its commit
    bool backupKept_ = false;     // ...and its backup is made already
    // The file could not be read; writing it would replace records no one
    // has seen, so nothing is written until the store is opened again.
    bool writingSuspended_ = false;
    bool failing_ = false;  // the last commit failed; warned already
};

namespace settings {
int getInt(std::string_view key);
void setInt(std::string_view key, int value);
void deleteAll();
void keepBest(BestList places);
void keepBestOfScope(BestList places, std::string scope);
}  // namespace settings

}  // namespace engine
