/*
 * Pushes the body backwards along the forward axis of its topmost ancestor, overwriting any pp set
 * before.
 */
#include "course/RollingBarrel.h"

#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"

void RollingBarrel::initialize() {
    engine::SceneObject root = object();
    while (root.parent()) root = root.parent();
    pp = root.forward();
    if (auto* body = object().behaviour<engine::RigidBody>()) body->addImpulse(pp * -400.0f);
}
