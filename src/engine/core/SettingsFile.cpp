/*
 * Reads, parses, renders and replaces the save file, and locks it between processes. A read sorts
 * what it finds into an outcome instead of throwing, while parsing throws at the first bad value.
 * A write goes to a temporary file that is renamed over the save, and the stray cleanup recognises
 * those files by the same name parts. Nothing here takes the lock by itself: a caller that reads,
 * merges and writes has to hold a SettingsLock around the whole sequence.
 */
#include "engine/core/SettingsFile.h"

#include "engine/core/FileText.h"

#include "engine/core/DataError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// mkstemp's six letters after this; the fixed name without them is what
// earlier versions wrote, cleaned up the same way.
constexpr const char* kTempInfix = ".tmp";
constexpr const char* kTempSuffix = "-XXXXXX";
constexpr const char* kLockSuffix = ".lock";

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// write may take only part of the data or be interrupted by a signal, so it is repeated until
// nothing is left. On failure errno is still set for the caller.
bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// A rename is an entry in the folder, so the folder needs its own flush to make it last through a
// power cut. Failures are not reported.
void syncDirectory(const fs::path& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// For a save called "save", both "save.tmp" and "save.tmp-a1B2c3" match; "save.tmp-old" does not,
// since exactly six characters must follow the dash.
bool isTemporaryName(const std::string& name, const std::string& saveName) {
    const std::string fixed = saveName + kTempInfix;
    if (name == fixed) return true;
    const size_t letters = std::char_traits<char>::length(kTempSuffix) - 1;
    return name.size() == fixed.size() + 1 + letters && name.compare(0, fixed.size() + 1, fixed + "-") == 0;
}

}  // namespace

SettingsRead readSettingsFile(const fs::path& file) {
    SettingsRead read;
    FileText bytes = readFileText(file, kMaxSaveBytes);
    read.error = bytes.problem;
    std::error_code ec;
    // symlink_status looks at the link itself, which is how a dangling link is told from a file
    // that is not there.
    const fs::file_status status = fs::symlink_status(file, ec);
    switch (bytes.status) {
    case FileText::Status::Read:
        read.outcome = SettingsRead::Outcome::Text;
        read.text = std::move(bytes.text);
        break;
    case FileText::Status::Missing:
    case FileText::Status::Unreadable:
        // A name that leads nowhere holds nothing a player earned.
        if (fs::is_symlink(status)) read.outcome = SettingsRead::Outcome::NotAFile;
        else if (bytes.status == FileText::Status::Unreadable) read.outcome = SettingsRead::Outcome::Unreadable;
        // A missing file that is no link keeps the default outcome, Missing.
        break;
    case FileText::Status::NotRegular:
        read.outcome =
            fs::is_directory(fs::status(file, ec)) ? SettingsRead::Outcome::NotAFile : SettingsRead::Outcome::Special;
        break;
    case FileText::Status::TooLarge: read.outcome = SettingsRead::Outcome::NotAFile; break;
    }
    return read;
}

SettingsValues parseSettings(const std::string& text, const std::string& file) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file, "", std::string("valid JSON (") + e.what() + ")");
    }
    if (!document.is_object()) throw DataError(file, "", "an object of integers");
    SettingsValues values;
    for (const auto& [key, value] : document.items()) {
        // The pointer form escapes the key, so "a/b" is reported as "/a~1b".
        const std::string path = (nlohmann::json::json_pointer() / key).to_string();
        bool fits = false;
        // Unsigned is tested first because the library counts unsigned numbers as integers too,
        // and a huge one would wrap when read as signed. 3000000000 is refused here; 1.0 is a
        // float, matches neither branch and is refused as well.
        if (value.is_number_unsigned()) {
            fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
        } else if (value.is_number_integer()) {
            const std::int64_t v = value.get<std::int64_t>();
            fits = v >= INT_MIN && v <= INT_MAX;
        }
        if (!fits) throw DataError(file, path, "a 32-bit integer");
        values[key] = static_cast<int>(value.get<std::int64_t>());
    }
    return values;
}

std::string renderSettings(const SettingsValues& values) {
    // The general path would leave an empty line between the braces.
    if (values.empty()) return "{}\n";
    std::string text = "{\n";
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first) text += ",\n";
        first = false;
        text += "  ";
        // The replace handler substitutes invalid UTF-8 in a key; the default one would throw and
        // stop the whole save from being written.
        text += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += ": ";
        text += std::to_string(value);
    }
    text += "\n}\n";
    return text;
}

bool replaceSettingsFile(const fs::path& file, const std::string& text, std::string& error) {
    // A name of its own per write: two games writing at once never write
    // into one file, and a game killed mid-write leaves only its own debris.
    std::string pattern = file.string() + kTempInfix + kTempSuffix;
    // mkstemp writes the chosen letters into pattern, which from here on is the temporary file's
    // real name.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = errnoText(errno);
        return false;
    }
    // Takes the error number as an argument because unlink may overwrite errno.
    const auto failed = [&](int saved) {
        ::unlink(pattern.c_str());
        error = errnoText(saved);
        return false;
    };
    // mkstemp makes the file for its owner alone; the save keeps the mode it had.
    struct stat old {};
    ::fchmod(fd, ::stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // The data must reach the disk before the rename; otherwise a crash could leave the save's
    // name on an empty or partial file.
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        return failed(saved);
    }
    // Some file systems report a failed write only at close, so this is checked before the old
    // save is replaced.
    if (::close(fd) != 0) return failed(errno);
    // Both names are in one folder, so the rename swaps them in one step: a reader finds the whole
    // old save or the whole new one.
    if (::rename(pattern.c_str(), file.c_str()) != 0) return failed(errno);
    syncDirectory(file.parent_path());
    return true;
}

void removeStrayTemporaryFiles(const fs::path& file, fs::file_time_type::duration minimumAge) {
    std::error_code ec;
    const std::string saveName = file.filename().string();
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!isTemporaryName(it->path().filename().string(), saveName)) continue;
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        // A file that vanished since the listing, or whose time cannot be read, is skipped.
        if (timeError || now - written < minimumAge) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

SettingsLock::SettingsLock(const fs::path& file, std::chrono::milliseconds patience) {
    // The lock has a file of its own because each write replaces the save, and a lock on the save
    // would stay with the replaced file.
    const fs::path lockFile = file.string() + kLockSuffix;
    // O_CLOEXEC keeps a program started by the game from inheriting the descriptor and with it the
    // lock.
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd_ < 0) {
        error_ = "cannot open " + lockFile.string() + ": " + errnoText(errno);
        return;
    }
    // Non-blocking tries: a game that died holding the lock has released it
    // already, so only a live one can hold it, and then only for one write.
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            locked_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = "cannot lock " + lockFile.string() + ": " + errnoText(errno);
            return;
        }
        // Checked after a try, so even zero patience gets one attempt.
        if (std::chrono::steady_clock::now() >= giveUp) {
            error_ = "another game holds " + lockFile.string();
            return;
        }
        std::this_thread::sleep_for(pause);
        // Waits of 1, 2, 4, 8, 16 and then 20 ms: quick for a short write, without spinning
        // through a long one.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

SettingsLock::~SettingsLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace engine
