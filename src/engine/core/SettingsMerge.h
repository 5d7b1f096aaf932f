// How one game's changes join what other games committed to the same save
// file meanwhile. The engine knows no key names: the game tells which keys
// hold a list of best values; every other key is taken from the game that
// changed it last.
#pragma once

#include "engine/core/SettingsFile.h"

#include <string>
#include <vector>

namespace engine {

// Keys that hold one list of best values, best first: three places of a
// record table, or a single key that only ever rises (the higher value wins).
using BestList = std::vector<std::string>;

// A list of best values that belongs to the value of another key, its scope
// (a day, say): games on the same scope keep the best of both lists, a later
// scope replaces the list and its scope, an earlier one gives way.
struct ScopedBestList {
    BestList places;
    std::string scope;

    bool operator==(const ScopedBestList&) const = default;
};

// `base` is what this game last read from the file, `mine` what it holds
// now, `disk` what the file holds now. A list this game changed becomes the
// best of the disk's values and the ones this game added since `base`; a
// list it did not change stays as on disk. Any other key takes this game's
// value (or absence) where it changed it since `base`, else the disk's.
SettingsValues mergeSettings(const SettingsValues& base, const SettingsValues& mine, const SettingsValues& disk,
                             const std::vector<BestList>& lists, const std::vector<ScopedBestList>& scoped = {});

}  // namespace engine
