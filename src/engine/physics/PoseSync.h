// Keeps Bullet and the scene in step around a fixed step: poses and settings
// changed outside physics go in before it, moved bodies come out after it.
#pragma once

#include "engine/physics/PhysicsTables.h"

namespace engine {

class ContactReports;
class WorldMembership;

class PoseSync {
public:
    PoseSync(PhysicsTables& physicsTables, ObjectPoses& objectPoses, WorldMembership& worldMembership,
             ContactReports& contactReports)
        : tables(physicsTables),
          poses(objectPoses),
          membership(worldMembership),
          reports(contactReports),
          colliders(physicsTables.colliders),
          bodies(physicsTables.bodies),
          world(physicsTables.world) {}

    void syncToBullet();
    void writeBack();

private:
    PhysicsTables& tables;
    ObjectPoses& poses;
    WorldMembership& membership;
    ContactReports& reports;
    SlotTable<ColliderEntry, int>& colliders;
    SlotTable<BodyEntry, int>& bodies;
    btDiscreteDynamicsWorld& world;
};

}  // namespace engine
