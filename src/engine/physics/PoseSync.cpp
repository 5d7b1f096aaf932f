/*
 * Carries poses and settings from the scene's objects to Bullet and moved bodies back. Both
 * directions hinge on lastPose: syncToBullet compares an object's pose with it to find outside
 * moves, and writeBack stores the pose it wrote there, so that physics' own moves are not taken
 * for outside ones. A step calls syncToBullet before simulating and writeBack after it.
 */
#include "engine/physics/PoseSync.h"

#include "engine/physics/ContactReports.h"
#include "engine/physics/WorldMembership.h"

namespace engine {

// Hands Bullet every pose and setting that changed outside physics.
void PoseSync::syncToBullet() {
    for (int i = 0; i < colliders.count(); ++i) {
        ColliderEntry& e = colliders[i];
        if (!e.collider) continue;
        const Pose pose = poses.worldPose(e.object, e.known);
        const ShapeKey key = ShapeFactory::keyOf(*e.collider, pose.scale);
        if (!(key == e.key)) {
            membership.rebuildShape(i, key);
            continue;
        }
        if (e.standaloneInWorld && !(pose == e.lastPose)) {
            e.lastPose = pose;
            const btTransform t(toBt(pose.rotation), toBt(pose.position + pose.rotation * e.offset));
            e.standalone->setWorldTransform(t);
            e.standalone->setInterpolationWorldTransform(t);
            // The world does not refresh the bounds of inactive objects by itself, so a moved
            // static collider would stay at its old place in the broadphase.
            world.updateSingleAabb(e.standalone.get());
            reports.wakeTouching(i);
        }
    }
    for (int i = 0; i < bodies.count(); ++i) {
        BodyEntry& e = bodies[i];
        if (!e.body) continue;
        const RigidBody& b = *e.body;
        if (b.isKinematic != e.isKinematic) {
            const bool wasInWorld = e.inWorld;
            membership.removeBodyFromWorld(i);
            membership.configureBody(e);
            if (wasInWorld) membership.addBodyToWorld(i);
        } else if (b.mass != e.mass || b.useGravity != e.useGravity || b.freezeRotation != e.freezeRotation) {
            membership.configureBody(e);
        } else if (b.linearSleepThreshold != e.linearSleep || b.angularSleepThreshold != e.angularSleep) {
            membership.applyActivation(e);
        }
        if (!e.inWorld) continue;
        const Pose pose = poses.worldPose(e.object, e.known);
        if (pose == e.lastPose) continue;
        e.lastPose = pose;
        const btTransform t = tables.bodyTransform(pose, e.collider);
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

void PoseSync::writeBack() {
    for (BodyEntry& e : bodies) {
        if (!e.body || !e.inWorld || e.isKinematic) continue;
        const btTransform& t = e.rigid->getWorldTransform();
        const bool keepRotation = e.freezeRotation;
        const Quat rotation = keepRotation ? e.lastPose.rotation : fromBt(t.getRotation());
        const Vec3 offset = e.collider >= 0 ? colliders[e.collider].offset : Vec3(0.0f);
        // Reverses bodyTransform: with the object turned 90 degrees about z, an offset of (1, 0,
        // 0) becomes (0, 1, 0), so a centre at (0, 6, 0) puts the object at (0, 5, 0).
        poses.setWorldPose(e.object, fromBt(t.getOrigin()) - rotation * offset, rotation, keepRotation);
        // Read back, since the next sync compares against exactly what worldPose returns; rounding
        // in the stored pose would otherwise look like a move and wake the body.
        e.lastPose = poses.worldPose(e.object);
    }
}

}  // namespace engine
