/*
 * Checks two interface behaviours inside the fixture's full game scene: named clicks and frames
 * drive them, and the tests read back the objects they act on.
 */
#include "ui/NaviController.h"
#include "ui/ResultController.h"

#include "support/GameFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::SceneObject;

class InterfaceInGameTest : public GameFixture {};

TEST_F(InterfaceInGameTest, TheGuideStretchesWithTheBoostSwitch) {
    SceneObject guide = scene.createObject("Guide");
    guide.setLayer(scene.layerIndex("Navi"));
    guide.setLocalScale({1.5f, 1.0f, 0.6f});
    guide.addBehaviour<NaviController>();
    startRun(GameMode::EASY);
    EXPECT_EQ(guide.localScale().z, 0.6f);

    ASSERT_TRUE(click("BoostButton"));
    ASSERT_EQ(mover().movementSpeed, GameController::SPEED_BOOST);
    // The click has already changed the speed; this frame carries it to the guide, whose depth
    // doubles from 0.6 to 1.2 while x keeps 1.5.
    frame();
    EXPECT_FLOAT_EQ(guide.localScale().z, 1.2f);
    EXPECT_EQ(guide.localScale().x, 1.5f);

    ASSERT_TRUE(click("BoostButton"));
    frame();
    EXPECT_FLOAT_EQ(guide.localScale().z, 0.6f);
}

TEST_F(InterfaceInGameTest, StartUpResetsTheWindowAndItsTapControlSetsTheLatch) {
    auto* result = resultWindow.behaviour<ResultController>();
    ASSERT_NE(result, nullptr);
    // Set by hand, so that the false after two frames shows start-up clearing it.
    result->_isTapWindow = true;
    frames(2);
    EXPECT_FALSE(result->isTapWindow());
    EXPECT_FALSE(result->score.object().activeSelf());
    resultWindow.setActive(true);
    ASSERT_TRUE(click("ResultTap"));
    EXPECT_TRUE(result->isTapWindow());
}

}  // namespace
