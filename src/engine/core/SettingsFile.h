// The save file's bytes on disk: reading them with what went wrong told
// apart, the text format, writing a new file whole beside the old one, and
// the lock that games sharing one save folder take while they commit.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

namespace engine {

using SettingsValues = std::map<std::string, int, std::less<>>;

// What reading the save file found.
struct SettingsRead {
    enum class Outcome {
        Missing,     // no file: a first launch
        Text,        // the bytes were read, whatever they hold
        NotAFile,    // no save can be this: a folder, a dangling link, a file past the size cap
        Special,     // a FIFO, a device or a socket: not ours to move or to write over
        Unreadable,  // a file is there but could not be read (permission, I/O error)
    };
    Outcome outcome = Outcome::Missing;
    std::string text;   // Text: the bytes
    std::string error;  // NotAFile, Special, Unreadable: why
};

// How the store reaches the bytes; tests hand in readers of their own to
// show a file that cannot be read, which root could read all the same.
using SettingsReader = SettingsRead (*)(const std::filesystem::path& file);

// Today's save holds a few dozen short lines; a later version may keep many
// more keys (a few MB), but nothing near this size is a save.
constexpr std::size_t kMaxSaveBytes = 8u << 20;

SettingsRead readSettingsFile(const std::filesystem::path& file);

// Throws DataError (naming `file` and the key) at the first thing that is not
// an object of 32-bit integers.
SettingsValues parseSettings(const std::string& text, const std::string& file);
// One key per line, sorted, so a player can read and diff it.
std::string renderSettings(const SettingsValues& values);

// Writes `text` to a temporary file of its own name beside `file`, flushes
// it to the disk, renames it over `file` and flushes the folder. Every error
// leaves `file` as it was and removes the temporary file; false and `error`
// then say why.
bool replaceSettingsFile(const std::filesystem::path& file, const std::string& text, std::string& error);

// Removes temporary files that games died writing. A file younger than
// `minimumAge` may belong to a game writing right now and is left alone.
void removeStrayTemporaryFiles(const std::filesystem::path& file, std::filesystem::file_time_type::duration minimumAge);

// An exclusive lock on the save, held through a lock file beside it that
// stays there (removing it would let two games lock two different files).
// Taken with non-blocking tries for at most `patience`; locked() tells
// whether it was got. Released when the object ends, as when the game dies.
class SettingsLock {
public:
    SettingsLock(const std::filesystem::path& file, std::chrono::milliseconds patience);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    bool locked() const { return locked_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    bool locked_ = false;
    std::string error_;
};

}  // namespace engine
