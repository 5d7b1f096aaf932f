/*
 * Exercises the guide whose depth follows the runner's speed, and the floor areas that change tint
 * as the runner enters and leaves. The guide tests write movementSpeed straight into a runner that
 * is switched off, step frames and read the guide's scale. The area tests need no physics: they
 * hand contact reports directly to the trigger handlers and read the tint back from each area's
 * own material.
 */
#include "ui/NaviAreaController.h"
#include "ui/NaviController.h"

#include "UiTestScene.h"
#include "game/GameController.h"
#include "path/CWaypointMover.h"

#include "engine/render/Render.h"

#include <gtest/gtest.h>

namespace {

using engine::ColorRGBA;
using engine::ContactReport;
using engine::SceneObject;
using engine::Vec3;

class NaviControllerTest : public uitest::UiTest {
protected:
    NaviControllerTest() {
        // Controller and runner stay switched off: only their fields are read.
        SceneObject gameObj = scene.createObject("Game");
        gameObj.setActive(false);
        game = &gameObj.addBehaviour<GameController>();
        game->player = scene.createObject("Player");
        game->player.setActive(false);
        mover = &game->player.addBehaviour<CWaypointMover>();
        mover->movementSpeed = GameController::SPEED_NORMAL;

        guide = scene.createObject("Guide");
        // Three distinct values, and a depth of 0.9 that none of the speeds used below produces,
        // so an unwanted write to the scale shows up.
        guide.setLocalScale({2.0f, 0.5f, 0.9f});
        guide.addBehaviour<NaviController>();
    }

    Vec3 scale() const { return guide.localScale(); }

    GameController* game = nullptr;
    CWaypointMover* mover = nullptr;
    SceneObject guide;
};

TEST_F(NaviControllerTest, KeepsTheSceneDepthUntilTheSpeedFirstDiffers) {
    frames(5);
    EXPECT_EQ(scale(), (Vec3{2.0f, 0.5f, 0.9f}));
}

TEST_F(NaviControllerTest, DepthFollowsTheRunnerSpeed) {
    frame();
    struct Step {
        float speed;
        float depth;
    };
    // Depth is 0.06 per unit of speed: 20 gives 1.2, 5 gives 0.3, and 0 flattens the guide
    // completely. Each speed differs from the one before it, which is what makes the controller
    // write the scale again.
    const Step steps[] = {{20.0f, 1.2f}, {10.0f, 0.6f}, {0.0f, 0.0f}, {5.0f, 0.3f}, {20.0f, 1.2f}};
    for (const Step& s : steps) {
        mover->movementSpeed = s.speed;
        frame();
        EXPECT_FLOAT_EQ(scale().z, s.depth) << "speed " << s.speed;
        EXPECT_EQ(scale().x, 2.0f);
        EXPECT_EQ(scale().y, 0.5f);
    }
}

TEST_F(NaviControllerTest, AnUnchangedSpeedLeavesTheScaleToOthers) {
    mover->movementSpeed = 20.0f;
    frame();
    // The depth is written when the speed changes, not on each frame, so a scale set from
    // elsewhere survives while the speed stays at 20.
    guide.setLocalScale({1.0f, 1.0f, 3.0f});
    frames(3);
    EXPECT_EQ(scale().z, 3.0f);
}

TEST_F(NaviControllerTest, NothingToFollowLeavesTheGuideAlone) {
    frame();
    mover->movementSpeed = 20.0f;
    // With the player reference emptied, the speed of 20 can no longer be reached; a depth of 1.2
    // here would mean it still was.
    game->player = {};
    frame();
    EXPECT_EQ(scale().z, 0.9f);
}

class NaviAreaControllerTest : public uitest::UiTest {
protected:
    NaviAreaControllerTest() {
        engine::Material shared;
        shared.setColor("_TintColor", kStart);
        for (SceneObject* area : {&areaA, &areaB}) {
            *area = scene.createObject("NaviArea");
            // Both areas start from the same material, which lets the tests show that tinting one
            // leaves the other at kStart.
            area->addBehaviour<engine::MeshRenderer>().material = shared;
            area->addBehaviour<NaviAreaController>();
        }
        runner = scene.createObject("Chara");
        runner.setTag("Player");
        other = scene.createObject("Barrel");
        frame();
    }

    static ColorRGBA tint(SceneObject area) {
        return area.behaviour<engine::MeshRenderer>()->material.getColor("_TintColor");
    }
    static void enter(SceneObject area, SceneObject who) {
        // Only the other object is filled in; the two leading pointers stay null, so the handler
        // has to decide from the object alone.
        area.behaviour<NaviAreaController>()->onTriggerEnter(ContactReport{nullptr, nullptr, who});
    }
    static void leave(SceneObject area, SceneObject who) {
        area.behaviour<NaviAreaController>()->onTriggerExit(ContactReport{nullptr, nullptr, who});
    }

    static constexpr ColorRGBA kStart{0.5f, 0.5f, 0.5f, 0.5f};
    static constexpr ColorRGBA kInside{1.0f, 1.0f, 0.17f, 0.14f};
    static constexpr ColorRGBA kOutside{0.0f, 1.0f, 0.17f, 0.14f};
    SceneObject areaA, areaB, runner, other;
};

TEST_F(NaviAreaControllerTest, TheRunnerTintsOnlyTheAreaItIsIn) {
    enter(areaA, runner);
    EXPECT_EQ(tint(areaA), kInside);
    EXPECT_EQ(tint(areaB), kStart);
    leave(areaA, runner);
    EXPECT_EQ(tint(areaA), kOutside);
    EXPECT_EQ(tint(areaB), kStart);
}

TEST_F(NaviAreaControllerTest, OthersPassUnnoticed) {
    enter(areaA, other);
    EXPECT_EQ(tint(areaA), kStart);
    enter(areaA, runner);
    // The runner is still inside, so another object leaving must not switch the tint to kOutside.
    // The empty object below must be ignored in the same way.
    leave(areaA, other);
    EXPECT_EQ(tint(areaA), kInside);
    leave(areaA, SceneObject{});
    EXPECT_EQ(tint(areaA), kInside);
}

}  // namespace
