/*
 * Checks that JSON values reach the fields of Collider and RigidBody through the type registry,
 * with no scene file involved. The test registers the physics types, then hands one value at a
 * time to a helper that finds the type and the field by name and runs the field's reader on a
 * behaviour held on the stack. A stub reader turns a rejected value into an exception, so a bad
 * enum name can be tested as easily as a good one.
 */
#include "engine/EngineTypes.h"
#include "engine/physics/Physics.h"
#include "engine/scene/TypeRegistry.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace engine;

namespace {

// Reads fields outside any file: a failure surfaces as an exception.
struct PlainReader : FieldReader {
    // Has to leave by throwing, because returning from a [[noreturn]] function is undefined
    // behaviour.
    [[noreturn]] void fail(const std::string& expected, const std::string&) const override {
        throw std::runtime_error(expected);
    }
    SceneObject self() const override { return {}; }
    void resolveObject(const nlohmann::json&, std::function<void(SceneObject)>) override {}
    void push(const std::string&) override {}
    void pop() override {}
};

// Returns void because the ASSERT macros require it. A failed lookup ends just this helper; the
// test itself goes on to its next line.
void read(const char* type, Behaviour& target, const char* field, const nlohmann::json& value) {
    const TypeInfo* info = TypeRegistry::instance().find(type);
    ASSERT_NE(info, nullptr) << type;
    const FieldInfo* f = info->field(field);
    ASSERT_NE(f, nullptr) << type << "." << field;
    PlainReader reader;
    f->read(target, value, reader);
}

}  // namespace

TEST(PhysicsRegistration, SceneDataFillsColliderAndRigidBodyFields) {
    registerPhysicsTypes();
    Collider collider;
    read("Collider", collider, "shape", "Capsule");
    read("Collider", collider, "direction", "X");
    read("Collider", collider, "center", nlohmann::json::array({0, 1, 0}));
    read("Collider", collider, "size", nlohmann::json::array({2, 3, 4}));
    read("Collider", collider, "radius", 0.3);
    read("Collider", collider, "height", 1.8);
    read("Collider", collider, "isTrigger", true);
    EXPECT_EQ(collider.shape, ColliderShape::Capsule);
    EXPECT_EQ(collider.direction, Axis::X);
    EXPECT_EQ(collider.center, Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(collider.size, Vec3(2.0f, 3.0f, 4.0f));
    EXPECT_FLOAT_EQ(collider.radius, 0.3f);
    EXPECT_FLOAT_EQ(collider.height, 1.8f);
    EXPECT_TRUE(collider.isTrigger);
    // The unknown enum name has to reach fail(), whose exception passes through read() to this
    // check.
    EXPECT_THROW(read("Collider", collider, "shape", "Cone"), std::runtime_error);

    RigidBody body;
    read("RigidBody", body, "mass", 70);
    read("RigidBody", body, "useGravity", false);
    read("RigidBody", body, "isKinematic", true);
    read("RigidBody", body, "freezeRotation", true);
    read("RigidBody", body, "linearSleepThreshold", 0);
    read("RigidBody", body, "angularSleepThreshold", 0.5);
    EXPECT_FLOAT_EQ(body.mass, 70.0f);
    EXPECT_FALSE(body.useGravity);
    EXPECT_TRUE(body.isKinematic);
    EXPECT_TRUE(body.freezeRotation);
    EXPECT_FLOAT_EQ(body.linearSleepThreshold, 0.0f);
    EXPECT_FLOAT_EQ(body.angularSleepThreshold, 0.5f);
}
