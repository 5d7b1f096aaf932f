// The base of every behaviour: life-cycle calls from the frame loop, physics
// reports, named messages, and a hook that adds to the headless trace.
#pragma once

#include "engine/scene/SceneObject.h"

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine {

class Collider;
class ObjectRemap;

// What a physics report tells the behaviours of one side about the other.
struct ContactReport {
    Collider* collider = nullptr;       // this side's collider
    Collider* otherCollider = nullptr;  // the other side's
    SceneObject other;                  // the other collider's object
};

class Behaviour {
public:
    virtual ~Behaviour() = default;

    virtual void initialize() {}
    virtual void tick() {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    virtual void onDestroyed() {}

    virtual void onContactBegin(const ContactReport&) {}
    virtual void onContactEnd(const ContactReport&) {}
    virtual void onTriggerEnter(const ContactReport&) {}
    virtual void onTriggerExit(const ContactReport&) {}

    // Runs the operation of that name, if this behaviour has one, and says
    // whether it did. `argument` is the calling control's object for bindings
    // that pass it, empty otherwise.
    virtual bool receive(std::string_view name, SceneObject argument) {
        (void)name;
        (void)argument;
        return false;
    }

    // Adds this behaviour's view of the game to the trace's "state".
    virtual void contributeState(nlohmann::json& state) const { (void)state; }

    virtual std::unique_ptr<Behaviour> clone() const = 0;
    // Points references into a fresh template copy at the copy. The default
    // walks the fields that the type registry knows.
    virtual void remapReferences(const ObjectRemap& remap);

    // A copy that the scene keeps for reuse is brought back to its
    // template's data this way instead of being cloned again; behaviours
    // that cannot be assigned say so, and their copies are never kept.
    virtual bool restartable() const { return false; }
    virtual void restartFrom(const Behaviour& original) { (void)original; }

    SceneObject object() const { return object_; }
    Scene& scene() const { return *object_.scene(); }
    bool initialized() const { return initialized_; }
    bool isEnabled() const { return enabled_; }

    // The type a behaviour was made as on BehaviourOf (see behaviourCast),
    // null for one made on Behaviour itself.
    const std::type_info* madeAs() const { return madeAs_; }

protected:
    Behaviour() = default;
    Behaviour(const std::type_info* madeAs, bool ticks) : madeAs_(madeAs), ticks_(ticks) {}
    // Copies are made only by clone(); the life-cycle state starts afresh.
    Behaviour(const Behaviour& other) : madeAs_(other.madeAs_), ticks_(other.ticks_) {}
    // Assignment takes the data only: object and life-cycle state stay.
    Behaviour& operator=(const Behaviour&) { return *this; }

    // Answers `name` from a small table of operations without arguments.
    template <class T>
    static bool dispatch(T* self, std::string_view name,
                         std::initializer_list<std::pair<std::string_view, void (T::*)()>> table) {
        for (const auto& [entryName, operation] : table) {
            if (entryName == name) {
                (self->*operation)();
                return true;
            }
        }
        return false;
    }

private:
    friend class Scene;
    friend class LifeCycle;
    friend class TemplateCopier;
    friend class CopyPool;
    SceneObject object_;
    const std::type_info* madeAs_ = nullptr;
    // False when its type keeps the empty tick: the frame loop passes it by.
    bool ticks_ = true;
    bool born_ = false;           // data applied; may be enabled from now on
    bool enabled_ = false;        // onEnabled ran and onDisabled has not since
    bool initialized_ = false;    // initialize ran
    bool dead_ = false;           // its object is gone; removed at the end of the frame
    std::uint64_t sequence_ = 0;  // creation order
};

// Gives a behaviour its copy for template cloning, and tells the scene its
// type and whether it has a tick.
template <class Derived>
class BehaviourOf : public Behaviour {
public:
    BehaviourOf() : Behaviour(&typeid(Derived), ownTick()) {}

    std::unique_ptr<Behaviour> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    bool restartable() const override { return reusable(); }
    void restartFrom(const Behaviour& original) override {
        if constexpr (reusable()) static_cast<Derived&>(*this) = static_cast<const Derived&>(original);
    }

private:
    // Whether the type has a tick of its own rather than the empty one.
    static constexpr bool ownTick() { return !std::is_same_v<decltype(&Derived::tick), void (Behaviour::*)()>; }
    // A type whose copy is its plain data, so that assigning the template's
    // data restarts a copy as cloning would, says so with
    // `static constexpr bool kReusableCopy = true;`.
    static constexpr bool reusable() {
        if constexpr (requires { Derived::kReusableCopy; })
            return Derived::kReusableCopy && std::is_copy_assignable_v<Derived>;
        else return false;
    }
};

// The behaviour as a T, or null. Finding a behaviour by type is done every
// frame in many places, and a failed dynamic cast compares type names; a type
// made on BehaviourOf<itself> is told by the one type record it was made as
// instead (a type derived from it was made as it too, so it still counts as one).
template <class T>
T* behaviourCast(Behaviour* b) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (std::is_base_of_v<BehaviourOf<Plain>, Plain>)
        return b && b->madeAs() == &typeid(Plain) ? static_cast<T*>(b) : nullptr;
    else return dynamic_cast<T*>(b);
}

}  // namespace engine
