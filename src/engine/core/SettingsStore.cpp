#include "engine/core/SettingsStore.h"

#include "engine/core/DataError.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.json";
// A temporary file this old belongs to no game that is still writing.
constexpr std::chrono::minutes kStrayAge(1);
// Long enough for another game's whole commit on a slow disk, short enough
// not to stall a frame noticeably; while commits fail, one try per frame.
constexpr std::chrono::milliseconds kLockPatience(200);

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

    // A linked save is read and written where the link leads.
    if (const fs::path target = followLinks(file_); target != file_) {
        file_ = target;
        directory_ = target.parent_path();
    }

    // The rename is what commits, so a leftover temporary file is never the
    // real data; it is only debris from a crash.
    removeStrayTemporaryFiles(file_, kStrayAge);

    std::string error;
    if (readFile(values_, error)) {
        synced_ = values_;
    } else if (!writingSuspended_) {
        log::warn("settings: " + error + ", starting with empty settings and leaving it in place");
    }
}

bool SettingsStore::readFile(SettingsValues& values, std::string& error) {
    values.clear();
    const SettingsRead read = reader_(file_);
    std::string damage;
    switch (read.outcome) {
    case SettingsRead::Outcome::Missing: return true;
    case SettingsRead::Outcome::Unreadable:
    case SettingsRead::Outcome::Special:
        // Neither is ours to move aside: an unreadable file may hold records we
        // cannot see, and a FIFO or a device is not a save at all. Writing over
        // either would be worse; this run keeps its records in memory.
        error = read.outcome == SettingsRead::Outcome::Unreadable ? "cannot read it: " + read.error : read.error;
        if (!writingSuspended_) {
            log::warn("settings: " + file_.string() + ": " + error +
                      "; it is left as it is and nothing is saved until the next launch, "
                      "the records of this session are kept in memory only");
        }
        writingSuspended_ = true;
        failing_ = true;
        return false;
    case SettingsRead::Outcome::NotAFile:
        damage = DataError(file_.string(), "", "a regular file (" + read.error + ")").what();
        break;
    case SettingsRead::Outcome::Text:
        try {
            values = parseSettings(read.text, file_.string());
            return true;
        } catch (const DataError& e) {
            damage = e.what();
        }
        break;
    }
    fs::path kept;
    if (keepAside(file_, "damaged", true, kept, error)) {
        log::warn("settings: " + damage + "; moved " + file_.string() + " to " + kept.string() +
                  ", where it is kept; nothing in it is used");
        return true;
    }
    error = damage + "; could not move " + file_.string() + " aside (" + error + ")";
    return false;
}

void SettingsStore::openInMemory(const SettingsValues& values) {
    close();
    values_ = values;
}

void SettingsStore::close() {
    directory_.clear();
    file_.clear();
    values_.clear();
    dirty_ = false;
    synced_.clear();
    backupPending_ = false;
    backupKept_ = false;
    writingSuspended_ = false;
    failing_ = false;
}

void SettingsStore::keepBestOfScope(BestList places, std::string scope) {
    ScopedBestList list{std::move(places), std::move(scope)};
    if (std::find(scopedLists_.begin(), scopedLists_.end(), list) == scopedLists_.end())
        scopedLists_.push_back(std::move(list));
}

void SettingsStore::keepBest(BestList places) {
    if (std::find(bestLists_.begin(), bestLists_.end(), places) == bestLists_.end())
        bestLists_.push_back(std::move(places));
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
    // Warned when the file turned out unreadable; the changes stay in memory.
    if (writingSuspended_) return false;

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

    // Another game may have committed since this one read the file: what is
    // on disk now is read again under the lock, so no commit in between is
    // lost, and this game's changes are joined to it.
    const SettingsLock lock(file_, failing_ ? std::chrono::milliseconds(0) : kLockPatience);
    if (!lock.locked()) return fail(lock.error());
    std::string error;
    SettingsValues disk;
    if (!readFile(disk, error)) return writingSuspended_ ? false : fail(error);
    // A file gone or moved aside as damaged loses nothing this game saw.
    const bool onDisk = fs::exists(fs::symlink_status(file_, ec));
    if (!onDisk) disk = synced_;

    SettingsValues merged;
    if (backupPending_ && disk == synced_) {
        // A reset replaces the file it was made on; the file stays as a backup.
        if (onDisk && !backupKept_) {
            fs::path kept;
            if (!keepAside(file_, "backup", false, kept, error)) return fail("cannot keep a backup: " + error);
            log::info("settings: kept the previous settings as " + kept.string());
            backupKept_ = true;
        }
        merged = values_;
    } else {
        // After a reset whose file another game has replaced meanwhile, this
        // game's reset set joins that game's file as if read from nothing.
        merged = mergeSettings(backupPending_ ? SettingsValues{} : synced_, values_, disk, bestLists_, scopedLists_);
    }

    if (!(onDisk && merged == disk) && !replaceSettingsFile(file_, renderSettings(merged), error)) return fail(error);
    backupPending_ = false;
    backupKept_ = false;
    values_ = merged;
    synced_ = std::move(merged);
    dirty_ = false;
    if (failing_) log::info("settings: " + file_.string() + " written again");
    failing_ = false;
    return true;
}

fs::path SettingsStore::defaultDirectory(std::string_view folder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / folder;
    const char* home = std::getenv("HOME");
    fs::path base = home != nullptr && home[0] != '\0' ? fs::path(home) : fs::path();
    if (base.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
            base = entry->pw_dir;
        }
    }
    return base / ".local" / "share" / folder;
}

namespace settings {
int getInt(std::string_view key) { return SettingsStore::instance().getInt(key); }
void setInt(std::string_view key, int value) { SettingsStore::instance().setInt(key, value); }
void deleteAll() { SettingsStore::instance().deleteAll(); }
void keepBest(BestList places) { SettingsStore::instance().keepBest(std::move(places)); }
void keepBestOfScope(BestList places, std::string scope) {
    SettingsStore::instance().keepBestOfScope(std::move(places), std::move(scope));
}
}  // namespace settings

}  // namespace engine
