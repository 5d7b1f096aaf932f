/*
 * Compares the touching pairs of one step with those of the step before and queues the differences
 * as begin and end events. collectPairs does this from Bullet's manifolds, endPairsOf adds the
 * ends of a collider that leaves, and deliverQueued later calls the behaviours on both objects.
 * touching has to stay sorted and free of duplicates between calls, because it is searched by
 * halves. Events carry colliders and objects rather than slots, so delivery does not look into the
 * tables.
 */
#include "engine/physics/ContactReports.h"

#include <algorithm>

namespace engine {

namespace {
constexpr float kTouchMargin = PhysicsWorld::kTouchMargin;
}  // namespace

ContactReports::ContactReports(PhysicsTables& physicsTables, const ObjectPoses& objectPoses)
    : tables(physicsTables),
      poses(objectPoses),
      colliders(physicsTables.colliders),
      bodies(physicsTables.bodies),
      dispatcher(physicsTables.dispatcher) {
    touching.reserve(64);
    scratch.reserve(64);
    events.reserve(64);
}

// Bodies asleep on a collider that moves or goes must notice.
void ContactReports::wakeBodyOf(int slot) {
    const ColliderEntry& e = colliders[slot];
    // A follower without a body index of its own finds its body through its object; -1 leaves
    // nothing to wake.
    const int body = e.body >= 0 ? e.body : (e.follower ? tables.bodyOn(e.object) : -1);
    if (body >= 0 && bodies[body].inWorld) bodies[body].rigid->activate(true);
}

void ContactReports::wakeTouching(int slot) {
    for (const PairKey& p : touching) {
        if (p.a == slot) wakeBodyOf(p.b);
        else if (p.b == slot) wakeBodyOf(p.a);
    }
}

bool ContactReports::eventMatches(const Event& ev, const Collider* x, const Collider* y) const {
    return (ev.a == x && ev.b == y) || (ev.a == y && ev.b == x);
}

// The collider in `slot` leaves the world: its open pairs end.
void ContactReports::endPairsOf(int slot, bool report) {
    Collider* leaving = colliders[slot].collider;
    auto it = touching.begin();
    while (it != touching.end()) {
        if (it->a != slot && it->b != slot) {
            ++it;
            continue;
        }
        if (report) {
            wakeBodyOf(it->a == slot ? it->b : it->a);
            const ColliderEntry& ea = colliders[it->a];
            const ColliderEntry& eb = colliders[it->b];
            // A begin not yet delivered is taken back instead of ended.
            bool cancelled = false;
            // During delivery the events up to cursor are already handed out or in hand, so with
            // cursor at 2 the search starts at 3. A begin that was delivered thus gets a real end.
            for (std::size_t i = delivering ? cursor + 1 : 0; i < events.size(); ++i) {
                Event& ev = events[i];
                if (ev.begin && !ev.cancelled && eventMatches(ev, ea.collider, eb.collider)) {
                    ev.cancelled = true;
                    cancelled = true;
                    break;
                }
            }
            if (!cancelled) {
                Event ev;
                ev.trigger = it->trigger;
                ev.a = ea.collider;
                ev.b = eb.collider;
                ev.aObject = ea.object;
                ev.bObject = eb.object;
                // Marks the side that left, which deliverSide must still reach although its object
                // may be inactive by now.
                ev.leaving = ea.collider == leaving ? 1 : 2;
                events.push_back(ev);
            }
        }
        // Erasing in place keeps the rest in order for the binary searches in collectPairs.
        it = touching.erase(it);
    }
}

void ContactReports::collectPairs() {
    scratch.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int contacts = m->getNumContacts();
        if (contacts == 0) continue;
        const int a = m->getBody0()->getUserIndex();
        const int b = m->getBody1()->getUserIndex();
        if (a < 0 || b < 0 || a == b) continue;
        bool touches = false;
        // Bullet keeps contact points whose shapes are still slightly apart, so having points is
        // not enough: one must lie within the margin.
        for (int j = 0; j < contacts && !touches; ++j) touches = m->getContactPoint(j).getDistance() <= kTouchMargin;
        if (!touches) continue;
        PairKey key;
        key.a = std::min(a, b);
        key.b = std::max(a, b);
        key.trigger = colliders[a].key.trigger || colliders[b].key.trigger;
        scratch.push_back(key);
    }
    // Sorting brings repeated pairs side by side for unique. Order and equality look at the slots
    // alone, not at the trigger flag.
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(
        std::unique(scratch.begin(), scratch.end(), [](const PairKey& x, const PairKey& y) { return x.sameAs(y); }),
        scratch.end());
    // Ends first: they belong to what was.
    auto queue = [this](const PairKey& p, bool begin) {
        Event ev;
        ev.begin = begin;
        ev.trigger = p.trigger;
        ev.a = colliders[p.a].collider;
        ev.b = colliders[p.b].collider;
        ev.aObject = colliders[p.a].object;
        ev.bObject = colliders[p.b].object;
        events.push_back(ev);
    };
    // With (1,2) and (1,5) touching before and (1,5) and (3,4) now, (1,2) ends, (3,4) begins and
    // (1,5) reports nothing.
    for (const PairKey& p : touching)
        if (!std::binary_search(scratch.begin(), scratch.end(), p)) queue(p, false);
    for (const PairKey& p : scratch)
        if (!std::binary_search(touching.begin(), touching.end(), p)) queue(p, true);
    touching.swap(scratch);
}

void ContactReports::deliverSide(Collider* own, SceneObject ownObject, Collider* other, SceneObject otherObject,
                                 const Event& ev, bool leaving) {
    if (!ownObject.alive()) return;
    // A side that left is usually switched off already, so only its destruction silences it; the
    // other side must be active.
    if (leaving ? poses.isDestroying(ownObject) : !ownObject.activeInHierarchy()) return;
    const ContactReport report{own, other, otherObject};
    // Index loop over the live list: a handler may add behaviours to the
    // object, switch it off or destroy it.
    for (std::size_t i = 0; ownObject.alive() && i < ownObject.behaviours().size(); ++i) {
        if (!leaving && !ownObject.activeInHierarchy()) return;
        Behaviour* b = ownObject.behaviours()[i];
        if (!leaving && !b->isEnabled()) continue;
        if (ev.trigger) {
            if (ev.begin) b->onTriggerEnter(report);
            else b->onTriggerExit(report);
        } else {
            if (ev.begin) b->onContactBegin(report);
            else b->onContactEnd(report);
        }
    }
}

void ContactReports::deliverQueued() {
    // A handler that leads back here returns at once; events it queued are reached by the outer
    // loop, which reads the size afresh each round.
    if (delivering) return;
    delivering = true;
    for (cursor = 0; cursor < events.size(); ++cursor) {
        // Copied, since a handler may queue events and so move the vector's storage.
        const Event ev = events[cursor];
        if (ev.cancelled) continue;
        deliverSide(ev.a, ev.aObject, ev.b, ev.bObject, ev, ev.leaving == 1);
        deliverSide(ev.b, ev.bObject, ev.a, ev.aObject, ev, ev.leaving == 2);
    }
    events.clear();
    cursor = 0;
    delivering = false;
}

}  // namespace engine
