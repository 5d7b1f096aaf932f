// A reference to a behaviour that goes absent with its object, and the map a
// template copy uses to point references inside the copy into the copy.
#pragma once

#include "engine/scene/Behaviour.h"

#include <algorithm>
#include <vector>

namespace engine {

class ObjectRemap {
public:
    void add(SceneObject from, SceneObject to) { pairs_.push_back({from, to}); }
    void clear() { pairs_.clear(); }
    void reserve(std::size_t count) { pairs_.reserve(count); }
    void seal() {
        std::sort(pairs_.begin(), pairs_.end(),
                  [](const Pair& a, const Pair& b) { return a.from.index() < b.from.index(); });
    }
    // The copy of `object` when it lies inside the copied template, else `object`.
    SceneObject map(SceneObject object) const {
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), object.index(),
                                   [](const Pair& p, std::uint32_t index) { return p.from.index() < index; });
        if (it != pairs_.end() && it->from == object) return it->to;
        return object;
    }
    Behaviour* map(Behaviour* behaviour) const;

private:
    struct Pair {
        SceneObject from;
        SceneObject to;
    };
    std::vector<Pair> pairs_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* behaviour) : object_(behaviour ? behaviour->object() : SceneObject{}), pointer_(behaviour) {}

    T* get() const { return object_ ? pointer_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    SceneObject object() const { return object_; }
    bool operator==(const Ref& other) const { return get() == other.get(); }

    void remap(const ObjectRemap& remap) {
        if (!pointer_) return;
        *this = Ref(static_cast<T*>(remap.map(static_cast<Behaviour*>(pointer_))));
    }

private:
    SceneObject object_;
    T* pointer_ = nullptr;
};

}  // namespace engine
