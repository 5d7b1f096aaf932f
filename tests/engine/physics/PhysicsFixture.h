// Small physics scenes built in code: floors, balls and boxes, a journal of
// the contact and trigger reports each side received, and frame stepping.
#pragma once

#include "engine/app/Frame.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

// Writes "<own> <kind> <other>" for every report into a journal that outlives
// the objects, and checks that each report names the right colliders.
struct ContactLog : BehaviourOf<ContactLog> {
    std::vector<std::string>* journal = nullptr;
    std::function<void(const ContactReport&)> onBegin;

    void note(const char* kind, const ContactReport& r) {
        std::string line = object().name() + " " + kind + " " + r.other.name();
        if (!r.collider || r.collider->object() != object()) line += " (wrong own collider)";
        if (!r.otherCollider || r.otherCollider->object() != r.other) line += " (wrong other collider)";
        journal->push_back(line);
    }
    void onContactBegin(const ContactReport& r) override {
        note("begin", r);
        if (onBegin) onBegin(r);
    }
    void onContactEnd(const ContactReport& r) override { note("end", r); }
    void onTriggerEnter(const ContactReport& r) override {
        note("enter", r);
        if (onBegin) onBegin(r);
    }
    void onTriggerExit(const ContactReport& r) override { note("exit", r); }
};

class PhysicsFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override { time::reset(); }
    void TearDown() override { time::reset(); }

    SceneObject staticBox(const std::string& name, Vec3 center, Vec3 size, bool trigger = false) {
        SceneObject o = scene.createObject(name);
        o.setPosition(center);
        Collider& c = o.addBehaviour<Collider>();
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }
    // A floor whose top face lies at y = 0.
    SceneObject floor(const std::string& name = "Floor", Vec3 center = {0.0f, -0.5f, 0.0f},
                      Vec3 size = {20.0f, 1.0f, 20.0f}) {
        return staticBox(name, center, size);
    }
    SceneObject ball(const std::string& name, Vec3 position, float radius = 0.5f, SceneObject parent = {}) {
        SceneObject o = scene.createObject(name, parent);
        o.setPosition(position);
        Collider& c = o.addBehaviour<Collider>();
        c.shape = ColliderShape::Sphere;
        c.radius = radius;
        o.addBehaviour<RigidBody>();
        return o;
    }
    SceneObject cube(const std::string& name, Vec3 position, float mass = 1.0f) {
        SceneObject o = scene.createObject(name);
        o.setPosition(position);
        o.addBehaviour<Collider>();
        o.addBehaviour<RigidBody>().mass = mass;
        return o;
    }
    ContactLog& logOn(SceneObject o) {
        ContactLog& log = o.addBehaviour<ContactLog>();
        log.journal = &journal;
        return log;
    }
    // The journal lines written by one object's log.
    std::vector<std::string> linesOf(const std::string& name) const {
        std::vector<std::string> lines;
        for (const std::string& l : journal)
            if (l.compare(0, name.size() + 1, name + " ") == 0) lines.push_back(l);
        return lines;
    }

    void run(int frames, float seconds = kFrame) {
        for (int i = 0; i < frames; ++i) app::runFrame(scene, seconds);
    }
    PhysicsWorld& world() { return scene.extension<PhysicsWorld>(); }

    Scene scene;
    std::vector<std::string> journal;
};

}  // namespace physics_test
