// The runner leans toward a standing turn request: two figures of the game's
// own prefab run side by side through whole frames, one leaned by the
// feedback and one left alone, so what the clips do cancels out and only the
// lean shows. The lean must outlast the animation phase that follows the
// ticks, and touch nothing below the waist.
#include "GameRegistration.h"
#include "UiTestScene.h"

#include "game/GameController.h"
#include "ui/ActionFeedback.h"

#include "engine/anim/Animator.h"
#include "engine/data/SceneLoader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

struct LeanCase {
    const char* name;
    turnDirection dir;
    float side;  // the sign of the head's move along the runner's x axis (its right)
};

void PrintTo(const LeanCase& c, std::ostream* os) { *os << c.name; }

class RunnerLean : public uitest::UiTest, public ::testing::WithParamInterface<LeanCase> {
protected:
    void SetUp() override {
        registerAllTypes();
        scene.setLayerName(8, "Navi");  // as the main scene names it, for the runner's guide
        // Its object off, so that the controller's scene stays as the test sets it.
        const SceneObject controllerObj = scene.createObject("GameController");
        controllerObj.setActive(false);
        game = &controllerObj.addBehaviour<GameController>();
        game->scene = GameScene::GAME;

        const SceneObject player = data::prefab(scene, "runner/Player");
        leaned = scene.instantiate(player.child("Character"));
        alone = scene.instantiate(player.child("Character"));
        ASSERT_TRUE(leaned && alone);
        alone.setPosition({5.0f, 0.0f, 0.0f});
        feedback = &scene.createObject("Feedback").addBehaviour<ActionFeedback>();
        feedback->lean = leaned.findPath("Hips/Lean");
        ASSERT_TRUE(feedback->lean) << "the prefab's figure has its lean object";
        for (const SceneObject figure : {leaned, alone}) {
            figure.behaviour<Animator>()->setTrigger("Openning");
            figure.behaviour<Animator>()->setTrigger("Start");
        }
        frames(90);
        ASSERT_EQ(leaned.behaviour<Animator>()->currentState(), "Run");
    }

    // Where `bone` stands across the figure, from its own hips.
    static float across(SceneObject figure, const char* bone) {
        return figure.findPath(bone).position().x - figure.findPath("Hips").position().x;
    }
    // How far the leaned figure's bone stands to the side of the other's.
    float lean(const char* bone) const { return across(leaned, bone) - across(alone, bone); }

    GameController* game = nullptr;
    ActionFeedback* feedback = nullptr;
    SceneObject leaned, alone;
};

constexpr const char* kHead = "Hips/Lean/Spine/Head";

TEST_P(RunnerLean, LeansTheUpperBodyWhileARequestStandsAndOnlyThen) {
    const LeanCase& c = GetParam();
    EXPECT_NEAR(lean(kHead), 0.0f, 1e-4f) << "no lean without a request";

    game->turnDir = c.dir;
    frame();
    EXPECT_GT(lean(kHead) * c.side, 0.02f) << "it shows in the frame the request registers";
    frames(10);
    // A little: about ten degrees on the 0.75 m from the waist to the head.
    EXPECT_GT(lean(kHead) * c.side, 0.1f);
    EXPECT_LT(lean(kHead) * c.side, 0.16f);
    EXPECT_NEAR(lean("Hips/Lean/Spine/ArmL/ForearmL"), lean(kHead) * 0.6f, 0.1f) << "the arms go with the body";
    for (const char* below : {"Hips/LegL/ShinL", "Hips/LegR/ShinR"}) EXPECT_NEAR(lean(below), 0.0f, 1e-4f) << below;
    EXPECT_NEAR(leaned.findPath("Hips").localPosition().y, alone.findPath("Hips").localPosition().y, 1e-5f)
        << "the hips the camera follows stay where the clip puts them";

    // Once the request runs out the body comes upright again.
    game->turnDir = turnDirection::none;
    frames(30);
    EXPECT_NEAR(lean(kHead), 0.0f, 1e-4f);

    // A request that stands on into a knock-back leans nothing there.
    game->turnDir = c.dir;
    game->scene = GameScene::HITWALL1;
    frames(5);
    EXPECT_NEAR(lean(kHead), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Sides, RunnerLean,
                         ::testing::Values(LeanCase{"left", turnDirection::left, -1.0f},
                                           LeanCase{"right", turnDirection::right, 1.0f}));

}  // namespace
