// Touching pairs after each step, turned into begin and end reports for both
// sides; a pair also ends when one of its colliders leaves the world.
#pragma once

#include "engine/physics/PhysicsTables.h"

namespace engine {

struct PairKey {
    int a = 0;  // collider slots, a < b
    int b = 0;
    bool trigger = false;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool sameAs(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct Event {
    bool begin = false;
    bool trigger = false;
    bool cancelled = false;
    int leaving = 0;  // 1 or 2: that side ended the pair by leaving the world
    Collider* a = nullptr;
    Collider* b = nullptr;
    SceneObject aObject;
    SceneObject bObject;
};

class ContactReports {
public:
    ContactReports(PhysicsTables& physicsTables, const ObjectPoses& objectPoses);

    void wakeBodyOf(int slot);
    void wakeTouching(int slot);
    void endPairsOf(int slot, bool report);
    void collectPairs();
    void deliverQueued();

private:
    bool eventMatches(const Event& ev, const Collider* x, const Collider* y) const;
    void deliverSide(Collider* own, SceneObject ownObject, Collider* other, SceneObject otherObject, const Event& ev,
                     bool leaving);

    PhysicsTables& tables;
    const ObjectPoses& poses;
    SlotTable<ColliderEntry, int>& colliders;
    SlotTable<BodyEntry, int>& bodies;
    btCollisionDispatcher& dispatcher;

    std::vector<PairKey> touching;  // pairs touching after the last step
    std::vector<PairKey> scratch;
    std::vector<Event> events;
    std::size_t cursor = 0;
    bool delivering = false;
};

}  // namespace engine
