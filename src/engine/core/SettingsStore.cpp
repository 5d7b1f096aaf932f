#include "engine/core/SettingsStore.h"

#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/scene/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.json";
constexpr const char* kTempName = "settings.json.tmp";

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// "settings.<kind>-STAMP.json", then "-2", "-3"... for the first free name.
fs::path numberedName(const fs::path& directory, const std::string& kind, const std::string& when, int n) {
    std::string name = "settings." + kind + "-" + when;
    if (n > 1) name += "-" + std::to_string(n);
    return directory / (name + ".json");
}

// Keeps the current file under the first free numbered name; an existing
// name is never replaced. `move` takes the file away from its old name (a
// damaged file); otherwise both names stay, as a hard link where the file
// system allows it and as a copy where not (a backup).
bool keepAside(const fs::path& file, const std::string& kind, bool move, fs::path& kept, std::string& error) {
    const fs::path directory = file.parent_path();
    const std::string when = stamp();
    for (int n = 1; n < 10000; ++n) {
        const fs::path target = numberedName(directory, kind, when, n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(target, ec))) continue;
        ec.clear();
        if (move) {
            fs::rename(file, target, ec);
        } else if (::link(file.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST) continue;
            fs::copy_file(file, target, fs::copy_options::none, ec);
        }
        if (ec) {
            error = ec.message();
            return false;
        }
        kept = target;
        return true;
    }
    error = "no free name";
    return false;
}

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

void syncDirectory(const fs::path& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string render(const std::map<std::string, int, std::less<>>& values) {
    if (values.empty()) return "{}\n";
    std::string text = "{\n";
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first) text += ",\n";
        first = false;
        text += "  ";
        text += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        text += ": ";
        text += std::to_string(value);
    }
    text += "\n}\n";
    return text;
}

// Today's save holds a few dozen short lines; a later version may keep many
// more keys (a few MB), but nothing near this size is a save.
constexpr std::size_t kMaxSaveBytes = 8u << 20;

// The file a link named `file` finally points at (the name itself when it is
// no link), so that writes replace the target and leave the link in place.
fs::path followLinks(fs::path file) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(file, ec)); ++hops) {
        const fs::path target = fs::read_symlink(file, ec);
        if (ec) break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    const fs::path real = fs::weakly_canonical(file, ec);
    return ec ? file : real;
}

// Throws DataError naming the first thing that is not a 32-bit integer.
std::map<std::string, int, std::less<>> parse(const fs::path& file, const std::string& text) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file.string(), "", std::string("valid JSON (") + e.what() + ")");
    }
    if (!document.is_object()) throw DataError(file.string(), "", "an object of integers");
    std::map<std::string, int, std::less<>> values;
    for (const auto& [key, value] : document.items()) {
        const std::string path = (nlohmann::json::json_pointer() / key).to_string();
        bool fits = false;
        if (value.is_number_unsigned()) {
            fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
        } else if (value.is_number_integer()) {
            const std::int64_t v = value.get<std::int64_t>();
            fits = v >= INT_MIN && v <= INT_MAX;
        }
        if (!fits) throw DataError(file.string(), path, "a 32-bit integer");
        values[key] = static_cast<int>(value.get<std::int64_t>());
    }
    return values;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

void SettingsStore::open(const fs::path& directory) {
    close();
    directory_ = directory;
    file_ = directory / kFileName;

    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        log::warn("settings: cannot create folder " + directory.string() + " (" + ec.message() +
                  "); settings are kept in memory until it can be written");
    }

    // The rename is what commits, so a leftover temporary file is never the
    // real data; it is only debris from a crash.
    fs::remove(directory / kTempName, ec);

    // A linked save is read and written where the link leads.
    if (const fs::path target = followLinks(file_); target != file_) {
        file_ = target;
        directory_ = target.parent_path();
    }

    const auto status = fs::symlink_status(file_, ec);
    if (!fs::exists(status)) return;
    const FileText read = readFileText(file_, kMaxSaveBytes);
    if (read.status == FileText::Status::Missing) return;
    if (read.status == FileText::Status::NotRegular && !fs::is_directory(status)) {
        // Moving a FIFO or a device aside is not ours to do, and writing the
        // save over it would be worse: this run keeps its records in memory.
        // (A folder in the save's place is moved aside like a damaged file.)
        log::warn("settings: " + file_.string() + ": " + read.problem +
                  "; leaving it in place and keeping the records in memory for this run");
        directory_.clear();
        return;
    }
    try {
        if (!read.ok()) throw DataError(file_.string(), "", "a readable save file (" + read.problem + ")");
        values_ = parse(file_, read.text);
    } catch (const DataError& e) {
        values_.clear();
        fs::path kept;
        std::string error;
        if (keepAside(file_, "damaged", true, kept, error)) {
            log::warn("settings: " + std::string(e.what()) + "; moved " + file_.string() + " to " +
                      kept.string() + " and starting with empty settings");
        } else {
            damagedOnDisk_ = true;
            log::warn("settings: " + std::string(e.what()) + "; could not move " + file_.string() +
                      " aside (" + error + "), starting with empty settings and leaving it in place");
        }
    }
}

void SettingsStore::close() {
    directory_.clear();
    file_.clear();
    values_.clear();
    dirty_ = false;
    backupPending_ = false;
    damagedOnDisk_ = false;
    failing_ = false;
}

int SettingsStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void SettingsStore::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    dirty_ = true;
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::deleteAll() {
    // An empty, unchanged store matches the disk already: nothing to keep.
    if (values_.empty() && !dirty_) return;
    values_.clear();
    dirty_ = true;
    backupPending_ = true;
}

bool SettingsStore::commit() {
    if (directory_.empty() || !dirty_) return true;

    // The commit is retried every frame; one warning per run of failures
    // says enough without flooding the log.
    auto fail = [this](const std::string& what) {
        if (!failing_) {
            log::warn("settings: could not write " + file_.string() + " (" + what +
                      "); the changes are kept for the next try");
        }
        failing_ = true;
        return false;
    };

    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (ec) return fail("cannot create folder: " + ec.message());

    std::string error;
    fs::path kept;
    if (damagedOnDisk_ && !fs::exists(fs::symlink_status(file_, ec))) damagedOnDisk_ = false;
    if (damagedOnDisk_) {
        if (!keepAside(file_, "damaged", true, kept, error)) return fail("cannot move the damaged file aside: " + error);
        log::warn("settings: moved the damaged " + file_.string() + " to " + kept.string());
        damagedOnDisk_ = false;
    }
    if (backupPending_) {
        if (fs::exists(fs::symlink_status(file_, ec))) {
            if (!keepAside(file_, "backup", false, kept, error)) return fail("cannot keep a backup: " + error);
            log::info("settings: kept the previous settings as " + kept.string());
        }
        backupPending_ = false;
    }

    const fs::path temp = directory_ / kTempName;
    const std::string text = render(values_);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errnoText(errno));
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(errnoText(saved));
    }
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        return fail(errnoText(saved));
    }
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        return fail(errnoText(saved));
    }
    syncDirectory(directory_);
    dirty_ = false;
    if (failing_) log::info("settings: " + file_.string() + " written again");
    failing_ = false;
    return true;
}

fs::path SettingsStore::defaultDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "swiperun";
    const char* home = std::getenv("HOME");
    fs::path base = home != nullptr && home[0] != '\0' ? fs::path(home) : fs::path();
    if (base.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
            base = entry->pw_dir;
        }
    }
    return base / ".local" / "share" / "swiperun";
}

namespace settings {
int getInt(std::string_view key) { return SettingsStore::instance().getInt(key); }
void setInt(std::string_view key, int value) { SettingsStore::instance().setInt(key, value); }
void deleteAll() { SettingsStore::instance().deleteAll(); }
}  // namespace settings

}  // namespace engine
