// Feeds arbitrary bytes to the settings store as its save file, beside a
// stray temporary file. After open the file is either accepted as it was
// (its values read back and survive a commit and a reopen) or moved aside
// holding exactly the original bytes; the game's own keys then round-trip.
#include "FuzzSupport.h"

#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::array kGameKeys = {"DataVersion", "Easy1",       "Easy2",       "Easy3",       "Normal1",   "Normal2",
                                  "Normal3",     "Hard1",       "Hard2",       "Hard3",       "Infinite1", "Infinite2",
                                  "Infinite3",   "Infinite2_1", "Infinite2_2", "Infinite2_3", "Unlock"};

fs::path& saveFolder() {
    static fs::path folder;
    return folder;
}

int& warnings() {
    static int count = 0;
    return count;
}

std::vector<fs::path> damagedFiles() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(saveFolder()))
        if (entry.path().filename().string().starts_with("settings.damaged-")) found.push_back(entry.path());
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refused inputs warn by the thousand; the targets count them instead.
    engine::log::setEcho(engine::log::Echo::Nothing);
    saveFolder() = fuzz::scratchFolder("settings") / "save";
    engine::log::addListener([](engine::log::Level level, std::string_view) {
        if (level == engine::log::Level::Warning) ++warnings();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzz::text(data, size);
    const fs::path folder = saveFolder();
    const fs::path file = folder / "settings.json";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fuzz::writeFile(file, bytes);
    // Debris of a game that died writing long ago.
    const fs::path stray = folder / "settings.json.tmp-a1B2c3";
    fuzz::writeFile(stray, "{\"Unlock\": 12345}");
    fs::last_write_time(stray, fs::file_time_type::clock::now() - std::chrono::hours(1));

    engine::SettingsStore& store = engine::SettingsStore::instance();
    warnings() = 0;
    store.open(folder);
    fuzz::require(!fs::exists(stray), "the stray temporary file survived the open");

    const std::vector<fs::path> damaged = damagedFiles();
    std::map<std::string, int, std::less<>> expected;
    if (fs::exists(file)) {
        fuzz::require(damaged.empty(), "a file was both accepted and moved aside");
        fuzz::require(warnings() == 0, "an accepted file raised a warning");
        fuzz::require(fuzz::readFile(file) == bytes, "opening changed an accepted file");
        expected = store.values();
        // Accepting a file means taking all of it: every member, as it was written.
        const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
        fuzz::require(document.is_object(), "accepted a file that is no JSON object");
        fuzz::require(document.size() == expected.size(), "accepted a file but dropped some of its keys");
        for (const auto& [key, value] : document.items()) {
            fuzz::require(
                value.is_number_integer() && expected.contains(key) && value.get<std::int64_t>() == expected.at(key),
                "key \"" + key + "\" was accepted with another value");
            fuzz::require(store.getInt(key) == expected.at(key), "key \"" + key + "\" reads back otherwise");
        }
    } else {
        fuzz::require(damaged.size() == 1, "a refused file was not moved aside exactly once");
        fuzz::require(fuzz::readFile(damaged[0]) == bytes, "the moved-aside file lost bytes");
        fuzz::require(store.values().empty(), "a refused file left values behind");
        fuzz::require(warnings() == 1, "a refused file without exactly one warning");
    }

    // What the game does at a result: read its records, write new ones, commit.
    for (const char* key : kGameKeys) {
        const int value = store.getInt(key);
        const int next = value == 2147483647 ? value : value + 1;
        store.setInt(key, next);
        expected[key] = next;
    }
    fuzz::require(store.commit(), "a commit to a writable folder failed");
    store.close();

    store.open(folder);
    fuzz::require(store.values() == expected, "values changed across a commit and a reopen");
    fuzz::require(damagedFiles() == damaged, "the commit touched the moved-aside file");
    if (!damaged.empty()) fuzz::require(fuzz::readFile(damaged[0]) == bytes, "the commit changed the moved-aside file");
    store.close();
    return 0;
}
