/*
 * Small physics scenes are built from bare objects and stepped frame by frame, then judged by
 * where bodies end up or how fast they move. One checks the single push a barrel gets along its
 * course piece, the others whether a ball falls through a slab it was told to ignore.
 */
#include "RunnerFixture.h"

#include "course/CIgnoreCollisions.h"
#include "course/RollingBarrel.h"

#include "engine/physics/Physics.h"

namespace {

using coursetest::RunnerFixture;
using engine::Vec3;

class HazardsTest : public RunnerFixture {};

TEST_F(HazardsTest, BarrelIsPushedAgainstItsPieceForwardOnce) {
    const engine::SceneObject piece = scene.createObject("Piece");
    piece.setEulerAngles({0.0f, 90.0f, 0.0f});  // the piece runs along +x
    const engine::SceneObject holder = scene.createObject("Obstacles", piece);
    // Together the two turns give the barrel a heading of 180 degrees, along -z, so the +x
    // expected below can only come from the piece.
    holder.setLocalEulerAngles({0.0f, 90.0f, 0.0f});  // only the topmost ancestor counts
    const engine::SceneObject barrel = scene.createObject("Barrel", holder);
    auto& body = barrel.addBehaviour<engine::RigidBody>();
    body.mass = 400.0f;
    body.useGravity = false;
    barrel.addBehaviour<engine::Collider>().shape = engine::ColliderShape::Sphere;
    auto& rolling = barrel.addBehaviour<RollingBarrel>();
    frame();
    EXPECT_TRUE(engine::math::nearlyEqual(rolling.pp, {1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(engine::math::nearlyEqual(body.velocity(), {-1.0f, 0.0f, 0.0f}, 1e-3f));
    // A push repeated each frame would show up as growing speed after these ten frames.
    frames(10);
    EXPECT_TRUE(engine::math::nearlyEqual(body.velocity(), {-1.0f, 0.0f, 0.0f}, 1e-3f));
}

class IgnoreCollisionsTest : public HazardsTest {
protected:
    // A ball dropped onto a slab; returns the ball's height after a second.
    float dropBall(bool listSlab) {
        // The slab is one unit high and centred at -0.5, so its top lies at 0 and its underside at
        // -1. A ball below -1 has gone through; one above 0 was held.
        const engine::SceneObject slab = scene.createObject("Slab");
        slab.setPosition({0.0f, -0.5f, 0.0f});
        auto& slabCollider = slab.addBehaviour<engine::Collider>();
        slabCollider.size = {10.0f, 1.0f, 10.0f};
        const engine::SceneObject ball = scene.createObject("Ball");
        ball.setPosition({0.0f, 1.0f, 0.0f});
        ball.addBehaviour<engine::RigidBody>();
        ball.addBehaviour<engine::Collider>().shape = engine::ColliderShape::Sphere;
        auto& ignore = ball.addBehaviour<CIgnoreCollisions>();
        if (listSlab) ignore.ignoreCollisionWith.push_back(engine::Ref<engine::Collider>(&slabCollider));
        frames(64);
        return ball.position().y;
    }
};

TEST_F(IgnoreCollisionsTest, ListedColliderIsPassedThrough) { EXPECT_LT(dropBall(true), -1.0f); }

TEST_F(IgnoreCollisionsTest, EmptyListLeavesCollisionsAlone) { EXPECT_GT(dropBall(false), 0.0f); }

}  // namespace
