// Which collision objects stand for an object's colliders and body: a
// collider of its own, or the shape of a body beside it, as they come and go.
#pragma once

#include "engine/physics/PhysicsTables.h"

namespace engine {

class ContactReports;

class WorldMembership {
public:
    WorldMembership(PhysicsTables& physicsTables, const ObjectPoses& objectPoses, ContactReports& contactReports)
        : tables(physicsTables),
          poses(objectPoses),
          reports(contactReports),
          colliders(physicsTables.colliders),
          bodies(physicsTables.bodies),
          world(physicsTables.world),
          emptyShape(physicsTables.emptyShape),
          gravity(physicsTables.gravity),
          ignores(physicsTables.ignores) {}

    void applyIgnores(int slot);
    void attachStandalone(int slot, bool follower);
    void detachStandalone(int slot);
    void configureBody(BodyEntry& e);
    void applyActivation(BodyEntry& e);
    void addBodyToWorld(int slot);
    void removeBodyFromWorld(int slot);
    void placeBody(int slot, int chosen);
    void reconcile(SceneObject object);
    void rebuildShape(int slot, const ShapeKey& key);

    static void setIgnoreBoth(btCollisionObject& x, btCollisionObject& y);
    static void clearIgnores(btCollisionObject& x);

private:
    PhysicsTables& tables;
    const ObjectPoses& poses;
    ContactReports& reports;
    SlotTable<ColliderEntry, int>& colliders;
    SlotTable<BodyEntry, int>& bodies;
    btDiscreteDynamicsWorld& world;
    btEmptyShape& emptyShape;
    const Vec3& gravity;
    const std::vector<IgnorePair>& ignores;
};

}  // namespace engine
