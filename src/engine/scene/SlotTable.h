// A table whose freed slots are taken again before it grows, so indices stay
// small and steady while things come and go (scene objects, physics entries).
// A taken slot keeps whatever its last user left in it: the caller resets it,
// and may keep parts on purpose (a generation that outlives the slot's users).
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

template <class T, class Index = std::size_t>
class SlotTable {
public:
    // The most recently freed slot, else a new default one at the end.
    Index take() {
        if (!free_.empty()) {
            const Index index = free_.back();
            free_.pop_back();
            return index;
        }
        const Index index = static_cast<Index>(slots_.size());
        slots_.emplace_back();
        return index;
    }
    void free(Index index) { free_.push_back(index); }

    T& operator[](Index index) { return slots_[static_cast<std::size_t>(index)]; }
    const T& operator[](Index index) const { return slots_[static_cast<std::size_t>(index)]; }
    // Every slot, free ones included.
    std::size_t size() const { return slots_.size(); }
    // The same as an index: the end of a loop over slot indices.
    Index count() const { return static_cast<Index>(slots_.size()); }
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    std::vector<T> slots_;
    std::vector<Index> free_;
};

}  // namespace engine
