#include "engine/core/SettingsMerge.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace engine {

namespace {

std::optional<int> lookup(const SettingsValues& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional<int>(it->second);
}

std::multiset<int> valuesOf(const SettingsValues& values, const BestList& keys) {
    std::multiset<int> found;
    for (const std::string& key : keys)
        if (auto value = lookup(values, key)) found.insert(*value);
    return found;
}

bool holdsAny(const SettingsValues& values, const BestList& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return values.contains(key); });
}

void mergeList(const SettingsValues& base, const SettingsValues& mine, const SettingsValues& disk, const BestList& keys,
               SettingsValues& merged) {
    const bool changed = std::any_of(keys.begin(), keys.end(),
                                     [&](const std::string& key) { return lookup(mine, key) != lookup(base, key); });
    if (!changed) return;
    // What this game added is what it holds beyond what it started from, so
    // a value both games read from the file is never counted twice. A game
    // that never read the list (the file had none when it started) started
    // from the disk's: two first launches writing the same defaults give
    // the defaults once.
    std::multiset<int> added = valuesOf(mine, keys);
    for (int old : valuesOf(holdsAny(base, keys) ? base : disk, keys))
        if (auto it = added.find(old); it != added.end()) added.erase(it);

    std::vector<int> all;
    for (int value : valuesOf(disk, keys)) all.push_back(value);
    all.insert(all.end(), added.begin(), added.end());
    std::sort(all.begin(), all.end(), std::greater<>());
    for (size_t place = 0; place < keys.size(); ++place) {
        if (place < all.size()) {
            merged[keys[place]] = all[place];
        } else {
            merged.erase(keys[place]);
        }
    }
}

void mergeScopedList(const SettingsValues& base, const SettingsValues& mine, const SettingsValues& disk,
                     const ScopedBestList& list, SettingsValues& merged) {
    const std::optional<int> mineScope = lookup(mine, list.scope);
    const std::optional<int> diskScope = lookup(disk, list.scope);
    const bool changed = mineScope != lookup(base, list.scope) ||
                         std::any_of(list.places.begin(), list.places.end(),
                                     [&](const std::string& key) { return lookup(mine, key) != lookup(base, key); });
    if (!changed || mineScope < diskScope) return;
    if (mineScope != diskScope) {
        for (const std::string& key : list.places) {
            if (auto value = lookup(mine, key)) merged[key] = *value;
            else merged.erase(key);
        }
        merged[list.scope] = *mineScope;
        return;
    }
    // The same scope: what this game read of it counts once. A game that
    // read another scope's list read nothing of this one.
    const bool readThisScope = lookup(base, list.scope) == mineScope;
    mergeList(readThisScope ? base : SettingsValues{}, mine, disk, list.places, merged);
}

}  // namespace

SettingsValues mergeSettings(const SettingsValues& base, const SettingsValues& mine, const SettingsValues& disk,
                             const std::vector<BestList>& lists, const std::vector<ScopedBestList>& scoped) {
    SettingsValues merged = disk;
    std::set<std::string, std::less<>> listed;
    for (const BestList& keys : lists) {
        mergeList(base, mine, disk, keys, merged);
        listed.insert(keys.begin(), keys.end());
    }
    for (const ScopedBestList& list : scoped) {
        mergeScopedList(base, mine, disk, list, merged);
        listed.insert(list.places.begin(), list.places.end());
        listed.insert(list.scope);
    }
    const auto takeChange = [&](const std::string& key) {
        if (listed.contains(key)) return;
        const std::optional<int> now = lookup(mine, key);
        if (now == lookup(base, key)) return;
        if (now) {
            merged[key] = *now;
        } else {
            merged.erase(key);
        }
    };
    for (const auto& [key, value] : mine) takeChange(key);
    for (const auto& [key, value] : base) takeChange(key);
    return merged;
}

}  // namespace engine
