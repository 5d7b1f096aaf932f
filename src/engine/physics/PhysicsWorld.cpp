#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr float kMinMass = 1e-4f;
// Sweeps further than this are cut short: beyond it float positions are too
// coarse to mean anything anyway.
constexpr float kMaxSweep = 1e5f;

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// An object's world pose composed from its local position, rotation and scale
// up through its parents. Comparing two of these exactly tells whether
// anything but physics moved the object: the same inputs give the same bits.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    bool operator==(const Pose&) const = default;
};

// Everything a collision shape is built from; a change rebuilds the shape.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0.0f};
    Vec3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    Axis direction = Axis::Y;
    bool trigger = false;
    Vec3 scale{1.0f};
    bool operator==(const ShapeKey&) const = default;
};

ShapeKey keyOf(const Collider& c, Vec3 scale) {
    return {c.shape, c.center, c.size, c.radius, c.height, c.direction, c.isTrigger, scale};
}

struct ColliderEntry {
    Collider* collider = nullptr;  // null while the slot is free
    SceneObject object;
    int order = 0;  // place among its object's behaviours: picks a body's shape
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    Vec3 offset{0.0f};  // the scaled center, in the object's axes
    // A collider that is not a body's shape has a collision object of its own.
    std::unique_ptr<btCollisionObject> standalone;
    bool standaloneInWorld = false;
    bool follower = false;  // beside a body on the same object
    int body = -1;          // the body whose shape this is
    Pose lastPose;          // what the standalone object was last given
    bool warned = false;
};

struct BodyEntry {
    RigidBody* body = nullptr;  // null while the slot is free
    SceneObject object;
    std::unique_ptr<btRigidBody> rigid;
    bool inWorld = false;
    int collider = -1;  // shape collider, -1 for none
    Pose lastPose;      // the object's pose when physics last placed or wrote it
    // Settings as last handed to Bullet.
    float mass = 0.0f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    float linearSleep = 0.0f;
    float angularSleep = 0.0f;
    bool warned = false;
};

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

struct IgnorePair {
    const Collider* a = nullptr;
    SceneObject aObject;
    const Collider* b = nullptr;
    SceneObject bObject;
    bool live() const { return aObject.alive() && bObject.alive(); }
    bool involves(const Collider* c) const { return a == c || b == c; }
};

void setIgnoreBoth(btCollisionObject& x, btCollisionObject& y) {
    if (x.checkCollideWithOverride(&y)) x.setIgnoreCollisionCheck(&y, true);
    if (y.checkCollideWithOverride(&x)) y.setIgnoreCollisionCheck(&x, true);
}

void clearIgnores(btCollisionObject& x) {
    while (x.getNumObjectsWithoutCollision() > 0) {
        const btCollisionObject* other = x.getObjectWithoutCollision(0);
        const_cast<btCollisionObject*>(other)->setIgnoreCollisionCheck(&x, false);
        x.setIgnoreCollisionCheck(other, false);
    }
}

}  // namespace

struct PhysicsWorld::Impl {
    Scene& scene;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btEmptyShape emptyShape;

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    double accumulator = 0.0;
    long steps = 0;

    std::vector<ColliderEntry> colliders;
    std::vector<int> freeColliders;
    std::vector<BodyEntry> bodies;
    std::vector<int> freeBodies;
    std::vector<PairKey> touching;  // pairs touching after the last step
    std::vector<PairKey> scratch;
    std::vector<Event> events;
    std::size_t cursor = 0;
    bool delivering = false;
    std::vector<IgnorePair> ignores;
    std::vector<const btCollisionObject*> startInside;

    explicit Impl(Scene& s) : scene(s) {
        world.setGravity(toBt(gravity));
        // Static colliders only move when their objects do, and then they are
        // updated one by one.
        world.setForceUpdateAllAabbs(false);
        touching.reserve(64);
        scratch.reserve(64);
        events.reserve(64);
    }

    ~Impl() {
        for (ColliderEntry& e : colliders)
            if (e.standalone && e.standaloneInWorld) world.removeCollisionObject(e.standalone.get());
        for (BodyEntry& e : bodies)
            if (e.rigid && e.inWorld) world.removeRigidBody(e.rigid.get());
    }

    // ---- poses ----

    Pose worldPose(SceneObject object) const {
        const Scene::Record* r = &scene.record(object.index());
        Pose p{r->localPosition, r->localRotation, r->localScale};
        while (r->parent != Scene::kNone) {
            r = &scene.record(r->parent);
            p.position = r->localPosition + r->localRotation * (r->localScale * p.position);
            p.rotation = r->localRotation * p.rotation;
            p.scale = r->localScale * p.scale;
        }
        return p;
    }

    void setWorldPose(SceneObject object, Vec3 position, Quat rotation, bool keepRotation) {
        Scene::Record& r = scene.record(object.index());
        if (r.parent == Scene::kNone) {
            r.localPosition = position;
            if (!keepRotation) r.localRotation = glm::normalize(rotation);
            return;
        }
        const Pose parent = worldPose(scene.handle(r.parent));
        const Quat inverse = glm::inverse(parent.rotation);
        const Vec3 local = inverse * (position - parent.position);
        for (int i = 0; i < 3; ++i)
            if (std::abs(parent.scale[i]) > 1e-12f) r.localPosition[i] = local[i] / parent.scale[i];
        if (!keepRotation) r.localRotation = glm::normalize(inverse * rotation);
    }

    bool going(SceneObject object) const {
        return !object.alive() || !object.activeInHierarchy() || scene.record(object.index()).pendingDestroy;
    }

    btTransform bodyTransform(const Pose& pose, int colliderSlot) const {
        const Vec3 offset = colliderSlot >= 0 ? colliders[colliderSlot].offset : Vec3(0.0f);
        return btTransform(toBt(pose.rotation), toBt(pose.position + pose.rotation * offset));
    }

    // ---- shapes ----

    void buildShape(ColliderEntry& e) {
        const ShapeKey& k = e.key;
        const Vec3 scale = glm::abs(k.scale);
        bool negative = false;
        auto extent = [&negative](float v) {
            if (v < 0.0f) negative = true;
            return v > kMinExtent ? v : kMinExtent;
        };
        auto floor = [](float v) { return v > kMinExtent ? v : kMinExtent; };
        switch (k.shape) {
        case ColliderShape::Box: {
            const Vec3 half{floor(extent(k.size.x) * scale.x) * 0.5f, floor(extent(k.size.y) * scale.y) * 0.5f,
                            floor(extent(k.size.z) * scale.z) * 0.5f};
            auto box = std::make_unique<btBoxShape>(toBt(half));
            // The margin lies inside the box; thin boxes need a thinner one.
            box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
            e.shape = std::move(box);
            break;
        }
        case ColliderShape::Sphere:
            e.shape = std::make_unique<btSphereShape>(floor(extent(k.radius) * std::max({scale.x, scale.y, scale.z})));
            break;
        case ColliderShape::Capsule: {
            const int axis = static_cast<int>(k.direction);
            const float radial = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float radius = floor(extent(k.radius) * radial);
            const float length = extent(k.height) * scale[axis];
            // Bullet measures the straight part only, between the cap centres.
            const float straight = std::max(0.0f, length - 2.0f * radius);
            if (k.direction == Axis::X) e.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
            else if (k.direction == Axis::Z) e.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
            else e.shape = std::make_unique<btCapsuleShape>(radius, straight);
            break;
        }
        }
        e.offset = k.center * k.scale;
        if (negative && !e.warned) {
            e.warned = true;
            log::warn("Collider on \"" + e.object.name() +
                      "\" has a negative size, radius or height; using a small positive one");
        }
    }

    // ---- membership ----

    int bodyOn(SceneObject object) const {
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i].body && bodies[i].object == object) return static_cast<int>(i);
        return -1;
    }

    int shapeColliderFor(SceneObject object) const {
        int solid = -1, any = -1;
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            const ColliderEntry& e = colliders[i];
            if (!e.collider || !(e.object == object)) continue;
            if (any < 0 || e.order < colliders[any].order) any = static_cast<int>(i);
            if (!e.collider->isTrigger && (solid < 0 || e.order < colliders[solid].order))
                solid = static_cast<int>(i);
        }
        return solid >= 0 ? solid : any;
    }

    btCollisionObject* collisionObjectOf(int slot) {
        ColliderEntry& e = colliders[slot];
        if (e.standaloneInWorld) return e.standalone.get();
        if (e.body >= 0 && bodies[e.body].inWorld && bodies[e.body].collider == slot) return bodies[e.body].rigid.get();
        return nullptr;
    }

    int slotOfLive(const Collider* c, SceneObject object) const {
        if (!object.alive()) return -1;
        return PhysicsWorld::slot(*c);
    }

    // Puts back the ignored pairs of the collider in `slot`, and keeps a body
    // and the other colliders on its object apart.
    void applyIgnores(int slot) {
        btCollisionObject* mine = collisionObjectOf(slot);
        if (!mine) return;
        const ColliderEntry& e = colliders[slot];
        for (const IgnorePair& p : ignores) {
            if (!p.live()) continue;
            int other = -1;
            if (p.a == e.collider) other = slotOfLive(p.b, p.bObject);
            else if (p.b == e.collider) other = slotOfLive(p.a, p.aObject);
            if (other < 0 || other == slot) continue;
            if (btCollisionObject* theirs = collisionObjectOf(other)) setIgnoreBoth(*mine, *theirs);
        }
        const int body = bodyOn(e.object);
        if (body < 0 || !bodies[body].inWorld) return;
        btRigidBody& rigid = *bodies[body].rigid;
        if (e.standaloneInWorld) {
            setIgnoreBoth(*mine, rigid);
        } else {
            for (std::size_t i = 0; i < colliders.size(); ++i)
                if (colliders[i].collider && colliders[i].object == e.object && colliders[i].standaloneInWorld)
                    setIgnoreBoth(*colliders[i].standalone, rigid);
        }
    }

    void attachStandalone(int slot, bool follower) {
        ColliderEntry& e = colliders[slot];
        if (e.standaloneInWorld && e.follower == follower) return;
        detachStandalone(slot);
        if (!e.standalone) e.standalone = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *e.standalone;
        o.setCollisionShape(e.shape.get());
        o.setUserIndex(slot);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (e.key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o.setCollisionFlags(flags);
        const Pose pose = worldPose(e.object);
        e.lastPose = pose;
        const btTransform t(toBt(pose.rotation), toBt(pose.position + pose.rotation * e.offset));
        o.setWorldTransform(t);
        o.setInterpolationWorldTransform(t);
        if (follower) {
            // Rides along with its body: it must meet the static world too.
            world.addCollisionObject(&o, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
            o.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            world.addCollisionObject(&o, btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            o.forceActivationState(ISLAND_SLEEPING);
        }
        e.standaloneInWorld = true;
        e.follower = follower;
        applyIgnores(slot);
    }

    void detachStandalone(int slot) {
        ColliderEntry& e = colliders[slot];
        if (!e.standaloneInWorld) return;
        clearIgnores(*e.standalone);
        world.removeCollisionObject(e.standalone.get());
        e.standaloneInWorld = false;
    }

    void configureBody(BodyEntry& e) {
        RigidBody& b = *e.body;
        btRigidBody& rigid = *e.rigid;
        e.mass = b.mass;
        e.useGravity = b.useGravity;
        e.isKinematic = b.isKinematic;
        e.freezeRotation = b.freezeRotation;
        e.linearSleep = b.linearSleepThreshold;
        e.angularSleep = b.angularSleepThreshold;
        float mass = b.mass;
        if (!(mass > 0.0f)) {
            if (!e.warned) {
                e.warned = true;
                log::warn("RigidBody on \"" + e.object.name() + "\" has no positive mass; using a small one");
            }
            mass = kMinMass;
        }
        if (b.isKinematic) {
            rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        } else {
            btVector3 inertia(0.0f, 0.0f, 0.0f);
            if (e.collider >= 0) rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
            rigid.setMassProps(mass, inertia);
        }
        // After the mass: setMassProps sets or clears the static flag itself.
        int flags = rigid.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                   btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (e.collider >= 0 && colliders[e.collider].key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        rigid.setCollisionFlags(flags);
        rigid.updateInertiaTensor();
        if (b.useGravity) {
            rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(toBt(gravity));
        } else {
            rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
        const float turn = b.freezeRotation ? 0.0f : 1.0f;
        rigid.setAngularFactor(btVector3(turn, turn, turn));
        if (b.freezeRotation) rigid.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        applyActivation(e);
    }

    void applyActivation(BodyEntry& e) {
        btRigidBody& rigid = *e.rigid;
        const float linear = std::max(0.0f, e.body->linearSleepThreshold);
        const float angular = std::max(0.0f, e.body->angularSleepThreshold);
        e.linearSleep = e.body->linearSleepThreshold;
        e.angularSleep = e.body->angularSleepThreshold;
        rigid.setSleepingThresholds(linear, angular);
        if (e.body->isKinematic || !(linear > 0.0f) || !(angular > 0.0f)) {
            rigid.forceActivationState(DISABLE_DEACTIVATION);
        } else if (rigid.getActivationState() == DISABLE_DEACTIVATION) {
            rigid.forceActivationState(ACTIVE_TAG);
            rigid.setDeactivationTime(0.0f);
        }
    }

    void addBodyToWorld(int slot) {
        BodyEntry& e = bodies[slot];
        btRigidBody& rigid = *e.rigid;
        int group = btBroadphaseProxy::DefaultFilter;
        int mask = btBroadphaseProxy::AllFilter;
        if (e.isKinematic) group = btBroadphaseProxy::KinematicFilter;
        if (e.collider < 0) mask = 0;  // nothing to touch with
        world.addRigidBody(&rigid, group, mask);
        if (!e.useGravity) rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
        applyActivation(e);
        e.inWorld = true;
        if (e.collider >= 0) applyIgnores(e.collider);
    }

    void removeBodyFromWorld(int slot) {
        BodyEntry& e = bodies[slot];
        if (!e.inWorld) return;
        clearIgnores(*e.rigid);
        world.removeRigidBody(e.rigid.get());
        e.inWorld = false;
    }

    // Gives a body the collider `chosen` as its shape (or none) and puts it in
    // the world where its object is.
    void placeBody(int slot, int chosen) {
        BodyEntry& e = bodies[slot];
        if (e.inWorld && e.collider == chosen) return;
        removeBodyFromWorld(slot);
        if (e.collider >= 0 && e.collider != chosen) colliders[e.collider].body = -1;
        e.collider = chosen;
        if (chosen >= 0) colliders[chosen].body = slot;
        e.rigid->setCollisionShape(chosen >= 0 ? colliders[chosen].shape.get() : &emptyShape);
        e.rigid->setUserIndex(chosen);
        configureBody(e);
        const Pose pose = worldPose(e.object);
        e.rigid->setCenterOfMassTransform(bodyTransform(pose, chosen));
        e.lastPose = pose;
        addBodyToWorld(slot);
    }

    // Sorts out which collision objects stand for the object's colliders and
    // body after one of them came or went.
    void reconcile(SceneObject object) {
        const int body = bodyOn(object);
        const int chosen = body >= 0 ? shapeColliderFor(object) : -1;
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            if (!colliders[i].collider || !(colliders[i].object == object)) continue;
            if (static_cast<int>(i) == chosen) detachStandalone(chosen);
            else attachStandalone(static_cast<int>(i), body >= 0);
        }
        if (body >= 0) placeBody(body, chosen);
    }

    void rebuildShape(int slot, const ShapeKey& key) {
        ColliderEntry& e = colliders[slot];
        std::unique_ptr<btCollisionShape> old = std::move(e.shape);
        e.key = key;
        buildShape(e);
        if (e.standaloneInWorld) {
            const bool follower = e.follower;
            detachStandalone(slot);
            attachStandalone(slot, follower);
            wakeTouching(slot);
        } else if (e.body >= 0) {
            const int b = e.body;
            BodyEntry& be = bodies[b];
            const bool wasInWorld = be.inWorld;
            removeBodyFromWorld(b);
            be.rigid->setCollisionShape(e.shape.get());
            configureBody(be);
            const Pose pose = worldPose(be.object);
            be.rigid->setCenterOfMassTransform(bodyTransform(pose, slot));
            be.lastPose = pose;
            if (wasInWorld) addBodyToWorld(b);
        }
    }

    // ---- pairs and reports ----

    // Bodies asleep on a collider that moves or goes must notice.
    void wakeBodyOf(int slot) {
        const ColliderEntry& e = colliders[slot];
        const int body = e.body >= 0 ? e.body : (e.follower ? bodyOn(e.object) : -1);
        if (body >= 0 && bodies[body].inWorld) bodies[body].rigid->activate(true);
    }

    void wakeTouching(int slot) {
        for (const PairKey& p : touching) {
            if (p.a == slot) wakeBodyOf(p.b);
            else if (p.b == slot) wakeBodyOf(p.a);
        }
    }

    bool eventMatches(const Event& ev, const Collider* x, const Collider* y) const {
        return (ev.a == x && ev.b == y) || (ev.a == y && ev.b == x);
    }

    // The collider in `slot` leaves the world: its open pairs end.
    void endPairsOf(int slot, bool report) {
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
                    ev.leaving = ea.collider == leaving ? 1 : 2;
                    events.push_back(ev);
                }
            }
            it = touching.erase(it);
        }
    }

    void collectPairs() {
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
            for (int j = 0; j < contacts && !touches; ++j) touches = m->getContactPoint(j).getDistance() <= kTouchMargin;
            if (!touches) continue;
            PairKey key;
            key.a = std::min(a, b);
            key.b = std::max(a, b);
            key.trigger = colliders[a].key.trigger || colliders[b].key.trigger;
            scratch.push_back(key);
        }
        std::sort(scratch.begin(), scratch.end());
        scratch.erase(std::unique(scratch.begin(), scratch.end(),
                                  [](const PairKey& x, const PairKey& y) { return x.sameAs(y); }),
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
        for (const PairKey& p : touching)
            if (!std::binary_search(scratch.begin(), scratch.end(), p)) queue(p, false);
        for (const PairKey& p : scratch)
            if (!std::binary_search(touching.begin(), touching.end(), p)) queue(p, true);
        touching.swap(scratch);
    }

    void deliverSide(Collider* own, SceneObject ownObject, Collider* other, SceneObject otherObject, const Event& ev,
                     bool leaving) {
        if (!ownObject.alive()) return;
        if (leaving ? scene.record(ownObject.index()).pendingDestroy : !ownObject.activeInHierarchy()) return;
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

    void deliverQueued() {
        if (delivering) return;
        delivering = true;
        for (cursor = 0; cursor < events.size(); ++cursor) {
            const Event ev = events[cursor];
            if (ev.cancelled) continue;
            deliverSide(ev.a, ev.aObject, ev.b, ev.bObject, ev, ev.leaving == 1);
            deliverSide(ev.b, ev.bObject, ev.a, ev.aObject, ev, ev.leaving == 2);
        }
        events.clear();
        cursor = 0;
        delivering = false;
    }

    // ---- stepping ----

    // Hands Bullet every pose and setting that changed outside physics.
    void syncToBullet() {
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            ColliderEntry& e = colliders[i];
            if (!e.collider) continue;
            const Pose pose = worldPose(e.object);
            const ShapeKey key = keyOf(*e.collider, pose.scale);
            if (!(key == e.key)) {
                rebuildShape(static_cast<int>(i), key);
                continue;
            }
            if (e.standaloneInWorld && !(pose == e.lastPose)) {
                e.lastPose = pose;
                const btTransform t(toBt(pose.rotation), toBt(pose.position + pose.rotation * e.offset));
                e.standalone->setWorldTransform(t);
                e.standalone->setInterpolationWorldTransform(t);
                world.updateSingleAabb(e.standalone.get());
                wakeTouching(static_cast<int>(i));
            }
        }
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            BodyEntry& e = bodies[i];
            if (!e.body) continue;
            const RigidBody& b = *e.body;
            if (b.isKinematic != e.isKinematic) {
                const bool wasInWorld = e.inWorld;
                removeBodyFromWorld(static_cast<int>(i));
                configureBody(e);
                if (wasInWorld) addBodyToWorld(static_cast<int>(i));
            } else if (b.mass != e.mass || b.useGravity != e.useGravity || b.freezeRotation != e.freezeRotation) {
                configureBody(e);
            } else if (b.linearSleepThreshold != e.linearSleep || b.angularSleepThreshold != e.angularSleep) {
                applyActivation(e);
            }
            if (!e.inWorld) continue;
            const Pose pose = worldPose(e.object);
            if (pose == e.lastPose) continue;
            e.lastPose = pose;
            const btTransform t = bodyTransform(pose, e.collider);
            if (e.isKinematic) {
                // Only the pose: Bullet derives the kinematic velocity from the move.
                e.rigid->setWorldTransform(t);
            } else {
                e.rigid->setCenterOfMassTransform(t);
                e.rigid->activate(true);
            }
            world.updateSingleAabb(e.rigid.get());
        }
    }

    void writeBack() {
        for (BodyEntry& e : bodies) {
            if (!e.body || !e.inWorld || e.isKinematic) continue;
            const btTransform& t = e.rigid->getWorldTransform();
            const bool keepRotation = e.freezeRotation;
            const Quat rotation = keepRotation ? e.lastPose.rotation : fromBt(t.getRotation());
            const Vec3 offset = e.collider >= 0 ? colliders[e.collider].offset : Vec3(0.0f);
            setWorldPose(e.object, fromBt(t.getOrigin()) - rotation * offset, rotation, keepRotation);
            e.lastPose = worldPose(e.object);
        }
    }

    void step() {
        syncToBullet();
        world.stepSimulation(kStep, 0);
        ++steps;
        writeBack();
        collectPairs();
        deliverQueued();
    }

    // ---- sweeps ----

    // Collects what a shape overlaps where a sweep starts.
    struct OverlapCallback : btCollisionWorld::ContactResultCallback {
        OverlapCallback(const btCollisionObject& probe, std::vector<const btCollisionObject*>& found)
            : probe_(probe), found_(found) {}
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (point.getDistance() >= -kTouchMargin) return 0.0f;
            const btCollisionObject* other =
                a->getCollisionObject() == &probe_ ? b->getCollisionObject() : a->getCollisionObject();
            if (std::find(found_.begin(), found_.end(), other) == found_.end()) found_.push_back(other);
            return 0.0f;
        }
        const btCollisionObject& probe_;
        std::vector<const btCollisionObject*>& found_;
    };

    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        SweepCallback(const btVector3& from, const btVector3& to, const Impl& impl, std::uint32_t mask)
            : ClosestConvexResultCallback(from, to), impl_(impl), mask_(mask) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!o->hasContactResponse()) return false;
            const auto& skip = impl_.startInside;
            if (std::find(skip.begin(), skip.end(), o) != skip.end()) return false;
            const int slot = o->getUserIndex();
            if (slot < 0 || slot >= static_cast<int>(impl_.colliders.size())) return false;
            const ColliderEntry& e = impl_.colliders[slot];
            return e.collider && ((mask_ >> e.object.layer()) & 1u) != 0;
        }
        const Impl& impl_;
        std::uint32_t mask_;
    };

    bool sweep(const btConvexShape& shape, const btTransform& from, Vec3 direction, float maxDistance,
               std::uint32_t layerMask, SweepHit& hit) {
        const float length = glm::length(direction);
        if (!(length > 1e-6f) || !(maxDistance > 0.0f)) return false;
        maxDistance = std::min(maxDistance, kMaxSweep);
        syncToBullet();
        btTransform to = from;
        to.setOrigin(from.getOrigin() + toBt(direction / length * maxDistance));
        // A sweep never reports what it starts inside (Bullet alone would
        // for some shapes and not for others): a caster inside its own
        // collider still sees the way ahead.
        startInside.clear();
        btCollisionObject probe;
        probe.setCollisionShape(const_cast<btConvexShape*>(&shape));
        probe.setWorldTransform(from);
        OverlapCallback overlaps(probe, startInside);
        world.contactTest(&probe, overlaps);
        SweepCallback callback(from.getOrigin(), to.getOrigin(), *this, layerMask);
        world.convexSweepTest(&shape, from, to, callback, 0.0f);
        if (!callback.hasHit()) return false;
        const int slot = callback.m_hitCollisionObject->getUserIndex();
        hit.point = fromBt(callback.m_hitPointWorld);
        hit.distance = callback.m_closestHitFraction * maxDistance;
        hit.collider = colliders[slot].collider;
        return true;
    }
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::onPhase(FramePhase phase) {
    if (phase == FramePhase::Physics) advance(time::delta());
}

void PhysicsWorld::advance(float seconds) {
    if (!(seconds > 0.0f)) return;
    Impl& w = *impl_;
    w.accumulator += seconds;
    // The small allowance keeps a frame of exactly one step from rounding
    // down to none.
    int count = static_cast<int>((w.accumulator + 1e-7) / kStep);
    w.accumulator = std::max(0.0, w.accumulator - count * static_cast<double>(kStep));
    if (count > kMaxStepsPerFrame) {
        count = kMaxStepsPerFrame;
        w.accumulator = 0.0;
    }
    for (int i = 0; i < count; ++i) w.step();
}

void PhysicsWorld::step() { impl_->step(); }
long PhysicsWorld::stepCount() const { return impl_->steps; }

void PhysicsWorld::setGravity(Vec3 gravity) {
    Impl& w = *impl_;
    w.gravity = gravity;
    w.world.setGravity(toBt(gravity));
    // Bullet skips sleeping bodies; they must fall too once woken.
    for (BodyEntry& e : w.bodies) {
        if (!e.body || !e.useGravity || e.isKinematic) continue;
        e.rigid->setGravity(toBt(gravity));
        if (e.inWorld) e.rigid->activate(true);
    }
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::addCollider(Collider& collider) {
    if (slot(collider) >= 0 || !collider.object()) return;
    Impl& w = *impl_;
    int s;
    if (!w.freeColliders.empty()) {
        s = w.freeColliders.back();
        w.freeColliders.pop_back();
    } else {
        s = static_cast<int>(w.colliders.size());
        w.colliders.emplace_back();
    }
    ColliderEntry& e = w.colliders[s];
    e = ColliderEntry{};
    e.collider = &collider;
    e.object = collider.object();
    const auto& list = e.object.behaviours();
    e.order = static_cast<int>(std::find(list.begin(), list.end(), &collider) - list.begin());
    e.key = keyOf(collider, w.worldPose(e.object).scale);
    w.buildShape(e);
    slot(collider) = s;
    w.reconcile(e.object);
}

void PhysicsWorld::removeCollider(Collider& collider, bool report) {
    const int s = slot(collider);
    if (s < 0) return;
    Impl& w = *impl_;
    ColliderEntry& e = w.colliders[s];
    const SceneObject object = e.object;
    w.endPairsOf(s, report);
    w.detachStandalone(s);
    if (e.body >= 0) {
        BodyEntry& be = w.bodies[e.body];
        w.removeBodyFromWorld(e.body);
        be.collider = -1;
        be.rigid->setCollisionShape(&w.emptyShape);
        be.rigid->setUserIndex(-1);
    }
    w.colliders[s] = ColliderEntry{};
    w.freeColliders.push_back(s);
    slot(collider) = -1;
    if (!report) return;
    if (!w.going(object)) w.reconcile(object);
    w.deliverQueued();
}

void PhysicsWorld::forgetCollider(const Collider& collider) {
    std::erase_if(impl_->ignores, [&](const IgnorePair& p) { return p.involves(&collider) || !p.live(); });
}

void PhysicsWorld::addBody(RigidBody& body) {
    if (slot(body) >= 0 || !body.object()) return;
    Impl& w = *impl_;
    int s;
    if (!w.freeBodies.empty()) {
        s = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        s = static_cast<int>(w.bodies.size());
        w.bodies.emplace_back();
    }
    BodyEntry& e = w.bodies[s];
    e = BodyEntry{};
    e.body = &body;
    e.object = body.object();
    e.rigid = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &w.emptyShape));
    e.rigid->setUserIndex(-1);
    slot(body) = s;
    w.reconcile(e.object);
}

void PhysicsWorld::removeBody(RigidBody& body, bool report) {
    const int s = slot(body);
    if (s < 0) return;
    Impl& w = *impl_;
    BodyEntry& e = w.bodies[s];
    const SceneObject object = e.object;
    w.removeBodyFromWorld(s);
    if (e.collider >= 0) w.colliders[e.collider].body = -1;
    w.bodies[s] = BodyEntry{};
    w.freeBodies.push_back(s);
    slot(body) = -1;
    // Its colliders stay as static ones, unless they are leaving too.
    if (report && !w.going(object)) w.reconcile(object);
}

Vec3 PhysicsWorld::velocity(const RigidBody& body) const {
    const int s = slot(body);
    if (s < 0) return Vec3(0.0f);
    return fromBt(impl_->bodies[s].rigid->getLinearVelocity());
}

void PhysicsWorld::setVelocity(RigidBody& body, Vec3 velocity) {
    const int s = slot(body);
    if (s < 0) return;
    btRigidBody& rigid = *impl_->bodies[s].rigid;
    rigid.setLinearVelocity(toBt(velocity));
    rigid.activate(true);
}

void PhysicsWorld::addImpulse(RigidBody& body, Vec3 impulse) {
    const int s = slot(body);
    if (s < 0 || impl_->bodies[s].isKinematic) return;
    btRigidBody& rigid = *impl_->bodies[s].rigid;
    rigid.activate(true);
    rigid.applyCentralImpulse(toBt(impulse));
}

void PhysicsWorld::applySleepThresholds(RigidBody& body) {
    const int s = slot(body);
    if (s >= 0) impl_->applyActivation(impl_->bodies[s]);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b || !a.object() || !b.object()) return;
    Impl& w = *impl_;
    std::erase_if(w.ignores, [](const IgnorePair& p) { return !p.live(); });
    auto found = std::find_if(w.ignores.begin(), w.ignores.end(), [&](const IgnorePair& p) {
        return (p.a == &a && p.b == &b) || (p.a == &b && p.b == &a);
    });
    btCollisionObject* x = slot(a) >= 0 ? w.collisionObjectOf(slot(a)) : nullptr;
    btCollisionObject* y = slot(b) >= 0 ? w.collisionObjectOf(slot(b)) : nullptr;
    if (ignore) {
        if (found == w.ignores.end()) w.ignores.push_back({&a, a.object(), &b, b.object()});
        if (x && y) {
            setIgnoreBoth(*x, *y);
            // Drops what Bullet already worked out for the pair; the other
            // pairs of the object are found again in the next step.
            if (x->getBroadphaseHandle())
                w.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(x->getBroadphaseHandle(), &w.dispatcher);
        }
    } else {
        if (found != w.ignores.end()) w.ignores.erase(found);
        if (x && y) {
            x->setIgnoreCollisionCheck(y, false);
            y->setIgnoreCollisionCheck(x, false);
        }
    }
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                              SweepHit& hit) {
    const btSphereShape sphere(std::max(radius, kMinExtent));
    return impl_->sweep(sphere, btTransform(btQuaternion::getIdentity(), toBt(origin)), direction, maxDistance,
                        layerMask, hit);
}

bool PhysicsWorld::capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                               std::uint32_t layerMask, SweepHit& hit) {
    const Vec3 axis = point2 - point1;
    const float length = glm::length(axis);
    if (length < 1e-6f) return sphereCast(point1, radius, direction, maxDistance, layerMask, hit);
    const btCapsuleShape capsule(std::max(radius, kMinExtent), length);
    btVector3 up(0.0f, 1.0f, 0.0f);
    btVector3 along = toBt(axis / length);
    const btQuaternion turn = shortestArcQuatNormalize2(up, along);
    return impl_->sweep(capsule, btTransform(turn, toBt((point1 + point2) * 0.5f)), direction, maxDistance, layerMask,
                        hit);
}

}  // namespace engine
