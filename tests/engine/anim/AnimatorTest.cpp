/*
 * Tests the animator in three settings: a small hand-written controller on a three-bone figure,
 * controller and clip files written to a temporary asset folder, and the runner's real controller
 * file. In the first, a test sets triggers, steps the clock and the scene's animation phase
 * together, then reads back the state name, the arm's position and the events counted on the
 * figure. Because the arm's x gives away both clip and time, most checks come down to one number.
 * The file tests load whole scenes and check which file and JSON path an error names. The asset
 * root, clock and trace are global, so the fixtures set them up and put back what later tests
 * could trip over.
 */
#include "engine/EngineTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/data/SceneLoader.h"
#include "support/DataErrorAt.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace engine;
using nlohmann::json;
using testsupport::failsWithDataError;

namespace {

// Counts the operations that animation events call on the figure.
struct EventCounter : BehaviourOf<EventCounter> {
    std::map<std::string, int> calls;
    // The map creates a missing entry at zero, so the first event counts as 1 and reading a name
    // that was never called gives 0. Returning true reports every operation as handled, whatever
    // its name.
    bool receive(std::string_view name, SceneObject) override {
        ++calls[std::string(name)];
        return true;
    }
};

// Arm.x follows the clip of each state, so a position read tells which clip
// played and where: idle holds 0, walk runs 0 -> 10 over a second, wave runs
// 0 -> -10 once, far holds 10.
json testController() {
    // Three of the four transitions have blend 0, so the arm shows the new clip's value without a
    // mix; idle to far is the one that blends. Back leads out of walk alone and wave leaves by
    // exit time alone, which the tests rely on when they set triggers early. A new object is built
    // on each call, so a test may alter its copy freely.
    return json::parse(R"({
        "bones": ["Arm", "Arm/Hand"],
        "triggers": ["Go", "Back", "Far"],
        "initial": "idle",
        "states": {
            "idle": {"clip": "idle", "loop": true},
            "walk": {"clip": "walk", "loop": true},
            "wave": {"clip": "wave"},
            "far": {"clip": "far", "loop": true}
        },
        "transitions": [
            {"from": "idle", "to": "walk", "trigger": "Go", "blend": 0},
            {"from": "walk", "to": "wave", "trigger": "Back", "blend": 0},
            {"from": "wave", "to": "idle", "exitTime": 1.0, "blend": 0},
            {"from": "idle", "to": "far", "trigger": "Far", "blend": 0.2}
        ],
        "clips": {
            "idle": {"length": 1, "tracks": {"Arm": {"position": [[0, 0, 0, 0]]}}},
            "walk": {"length": 1,
                     "tracks": {"Arm": {"position": [[0, 0, 0, 0], [1, 10, 0, 0]]},
                                "Arm/Hand": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]}},
                     "events": [{"time": 0.5, "operation": "Step"}]},
            "wave": {"length": 1, "tracks": {"Arm": {"position": [[0, 0, 0, 0], [1, -10, 0, 0]]}},
                     "events": [{"time": 1.0, "operation": "Waved"}]},
            "far": {"length": 1, "tracks": {"Arm": {"position": [[0, 10, 0, 0]]}}}
        }
    })");
}

// Figure, Arm and Hand match the controller's bone paths "Arm" and "Arm/Hand", which are relative
// to the object that carries the animator. The counter sits on that same object and receives the
// clip events there.
struct AnimatorTest : ::testing::Test {
    void SetUp() override {
        time::reset();
        trace::setEnabled(false);
        figure = scene.createObject("Figure");
        arm = scene.createObject("Arm", figure);
        hand = scene.createObject("Hand", arm);
        counter = &figure.addBehaviour<EventCounter>();
        animator = &figure.addBehaviour<Animator>();
        animator->controller = {"test.json", AnimController::fromJson(testController(), "test.json", "")};
        // Starts the behaviours just added, so it comes after the bones exist and the controller
        // is assigned.
        scene.startPending();
    }
    // Runs even when an ASSERT ends the test early, so a test that switched the trace on cannot
    // leave it on for the next one.
    void TearDown() override { trace::setEnabled(false); }

    // Advances in frames of `step` seconds through the scene's animation phase.
    void run(float seconds, float step = 0.1f) {
        // The small tolerance absorbs rounding: adding 0.1f over and over can land just below the
        // target and would then buy an extra frame. So run(0.6f) is six frames and run(0.25f,
        // 0.05f) is five. A part of a step counts as a whole frame: run(0.25f) with the default
        // step would be three.
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
            // The clock is moved first because the animation phase reads the frame's length from
            // it.
            time::beginFrame(step);
            scene.runPhase(FramePhase::Animation);
        }
    }
    // Local, not world, position: clips write bones relative to their parent.
    float armX() const { return arm.localPosition().x; }

    Scene scene;
    SceneObject figure, arm, hand;
    EventCounter* counter = nullptr;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, TriggerTakesItsTransitionAndIsUsedUp) {
    EXPECT_EQ(animator->currentState(), "idle");
    // No transition from idle uses Back: it waits, set, for one that does.
    animator->setTrigger("Back");
    run(0.1f);
    EXPECT_EQ(animator->currentState(), "idle");
    EXPECT_TRUE(animator->isTriggerSet("Back"));

    animator->setTrigger("Go");
    // Back is still set here, yet the frame ends in walk and not in wave: one frame takes one
    // triggered transition, and Back is spent in the frame after.
    run(0.1f);
    EXPECT_EQ(animator->currentState(), "walk");
    EXPECT_FALSE(animator->isTriggerSet("Go"));
    run(0.1f);
    EXPECT_EQ(animator->currentState(), "wave");
    EXPECT_FALSE(animator->isTriggerSet("Back"));

    // Clearing a trigger keeps its transition from happening.
    animator->resetToInitialState();
    // Set and cleared before a frame runs, so the animator never sees Go and idle lasts through
    // all three frames.
    animator->setTrigger("Go");
    animator->resetTrigger("Go");
    run(0.3f);
    EXPECT_EQ(animator->currentState(), "idle");
}

TEST_F(AnimatorTest, ExitTimeTransitionWaitsForTheEndOfTheClip) {
    animator->setTrigger("Go");
    animator->setTrigger("Back");
    // Two frames: the first takes Go into walk, the second takes Back into wave, which starts at
    // clip time 0.
    run(0.2f);
    ASSERT_EQ(animator->currentState(), "wave");
    // Five frames of 0.1 put wave halfway along 0 to -10, so x is -5. Its transition has no
    // trigger and an exitTime of 1.0, so nothing happens yet.
    run(0.5f);
    EXPECT_EQ(animator->currentState(), "wave");
    EXPECT_NEAR(armX(), -5.0f, 1e-3f);
    // Clip time reaches 1.0, the exit time, and idle takes over in that same frame. With blend 0
    // the arm is at idle's 0 at once and not at wave's -10.
    run(0.5f);
    EXPECT_EQ(animator->currentState(), "idle");
    EXPECT_NEAR(armX(), 0.0f, 1e-4f);
}

TEST_F(AnimatorTest, KeysInterpolateLinearlyAndRotationsSpherically) {
    animator->setTrigger("Go");
    run(0.1f);  // enters walk at clip time 0
    // Five frames of 0.05 reach clip time 0.25: a quarter of 0 to 10 is 2.5, and a quarter of the
    // hand's 90 degree turn is 22.5. The length check makes sure the interpolated rotation is
    // still a unit quaternion.
    run(0.25f, 0.05f);
    EXPECT_NEAR(armX(), 2.5f, 1e-3f);
    EXPECT_NEAR(hand.localEulerAngles().y, 22.5f, 1e-2f);
    EXPECT_NEAR(glm::length(hand.localRotation()), 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, EventFiresOncePerPassOfTheClip) {
    animator->setTrigger("Go");
    run(0.1f);
    // From 0 to 3.0 the one-second loop passes its event at 0.5, 1.5 and 2.5, hence three calls.
    run(3.0f);
    EXPECT_EQ(counter->calls["Step"], 3);
    // One long frame across two passes fires twice.
    animator->advance(2.0f);
    // The two-second step covers 3.0 to 5.0 and so passes 3.5 and 4.5. Looking only at where the
    // step ends would miss these.
    EXPECT_EQ(counter->calls["Step"], 5);

    // A clip that does not loop fires its last-frame event once, however long it is held.
    animator->setTrigger("Back");
    // This frame just enters wave. Calling advance directly steps this one animator without the
    // clock or the scene.
    animator->advance(0.1f);
    ASSERT_EQ(animator->currentState(), "wave");
    animator->setSpeed(0.5f);
    // At half speed, 30 frames of 0.1 cover 1.5 seconds of clip time, so the end at 1.0 falls
    // about two thirds of the way through. The event sits at the very moment the exit-time
    // transition leaves wave, and it must fire although the state ends there.
    for (int i = 0; i < 30; ++i) animator->advance(0.1f);
    EXPECT_EQ(counter->calls["Waved"], 1);
}

TEST_F(AnimatorTest, SpeedZeroHoldsThePoseAndTheEvents) {
    trace::setEnabled(true);
    // Empties the record so that the comparison at the end sees just this test's entries.
    trace::takeEvents();
    animator->setTrigger("Go");
    run(0.1f);
    // Six frames after entering walk the clip is at 0.6: x is 6 and the event at 0.5 has fired
    // once.
    run(0.6f);
    const float held = armX();
    EXPECT_NEAR(held, 6.0f, 1e-3f);
    EXPECT_EQ(counter->calls["Step"], 1);

    animator->setSpeed(0.0f);
    animator->setSpeed(0.0f);  // no change, no second trace entry
    // With speed 0 the animator does not even take transitions: Back stays pending through the
    // next 20 frames and walk remains the current state.
    animator->setTrigger("Back");
    run(2.0f);  // would pass the event twice if time moved
    EXPECT_FLOAT_EQ(armX(), held);
    EXPECT_EQ(animator->currentState(), "walk");
    EXPECT_EQ(counter->calls["Step"], 1);

    animator->setSpeed(1.0f);
    // One frame at normal speed is enough to take the trigger that waited.
    run(0.1f);
    EXPECT_EQ(animator->currentState(), "wave");
    // A trigger is recorded when it is set, not when it is taken, so Back comes before the return
    // to speed 1. The repeated setSpeed(0) leaves a single entry.
    EXPECT_EQ(trace::takeEvents(), json::parse(R"([{"trigger": "Go"}, {"message": "Step"}, {"animSpeed": 0.0},
                                                  {"trigger": "Back"}, {"animSpeed": 1.0}])"));
}

TEST_F(AnimatorTest, ResetGoesBackToTheInitialStateAtOnce) {
    animator->setTrigger("Go");
    // The first frame enters walk and the other four bring x to about 4, well away from idle's 0,
    // so the reset has something to undo.
    run(0.5f);
    animator->setTrigger("Far");  // idle would take it
    ASSERT_GT(armX(), 1.0f);
    // No frame runs between this call and the checks below, so the reset itself has to write
    // idle's pose to the bones and not leave it to the next advance.
    animator->resetToInitialState();
    EXPECT_EQ(animator->currentState(), "idle");
    EXPECT_NEAR(armX(), 0.0f, 1e-5f);
    EXPECT_FALSE(animator->isTriggerSet("Far"));
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.0f);
    // Had Far survived the reset, idle would take it here and the state would become far.
    run(0.5f);
    EXPECT_EQ(animator->currentState(), "idle");
}

TEST_F(AnimatorTest, BlendMixesTheOutgoingPoseIntoTheIncoming) {
    animator->setTrigger("Far");
    run(0.1f);  // the transition starts: the pose is still idle's
    // The new state's name is reported as soon as the blend starts, while the pose still belongs
    // to the old one.
    EXPECT_EQ(animator->currentState(), "far");
    EXPECT_NEAR(armX(), 0.0f, 1e-4f);
    // The blend lasts 0.2 seconds. At 0.1 the poses weigh half each, (0 + 10) / 2 = 5; one more
    // frame completes it at 10.
    run(0.1f);
    EXPECT_NEAR(armX(), 5.0f, 1e-3f);
    run(0.1f);
    EXPECT_NEAR(armX(), 10.0f, 1e-4f);
}

TEST_F(AnimatorTest, WithNothingDrawnStatesAndEventsPlayButBonesStayWhereTheyAre) {
    scene.extension<AnimationSystem>().setPosesShown(false);
    // A marker position: if hidden poses were still written, the arm would end at far's 10 and not
    // at this 3.
    arm.setLocalPosition({3.0f, 0.0f, 0.0f});
    animator->setTrigger("Go");
    run(0.1f);
    run(0.6f);
    EXPECT_EQ(animator->currentState(), "walk");
    EXPECT_EQ(counter->calls["Step"], 1);
    animator->setTrigger("Back");
    // Twelve frames: one enters wave, ten play its full second, and the rest is spent in idle.
    // Events and exit times must work with poses hidden, since gameplay can hang on them.
    run(1.2f);
    EXPECT_EQ(counter->calls["Waved"], 1);
    EXPECT_EQ(animator->currentState(), "idle");
    animator->setTrigger("Far");
    run(0.3f);  // past the blend
    EXPECT_EQ(animator->currentState(), "far");
    EXPECT_FLOAT_EQ(armX(), 3.0f);

    // Drawn again, the next frame shows the state as it stands.
    scene.extension<AnimationSystem>().setPosesShown(true);
    run(0.1f);
    EXPECT_NEAR(armX(), 10.0f, 1e-4f);
}

TEST_F(AnimatorTest, InactiveFigureDoesNotAdvance) {
    animator->setTrigger("Go");
    figure.setActive(false);
    run(0.5f);
    EXPECT_FALSE(animator->isEnabled());
    // The trigger set before the switch-off is neither lost nor used up; the first active frame
    // takes it.
    EXPECT_TRUE(animator->isTriggerSet("Go"));
    figure.setActive(true);
    run(0.1f);
    EXPECT_EQ(animator->currentState(), "walk");
}

TEST_F(AnimatorTest, TemplateCopyMovesItsOwnBonesOnly) {
    SceneObject original = scene.createTemplate("Runner");
    SceneObject originalArm = scene.createObject("Arm", original);
    scene.createObject("Hand", originalArm);
    // Template and fixture figure use the same read-only controller data, so whatever differs
    // between figures, such as state, clip time and bones, has to live in each animator.
    original.addBehaviour<Animator>().controller = animator->controller;
    scene.startPending();

    SceneObject copy = scene.instantiate(original);
    // The copy is created after the earlier start, so its behaviours need a start of their own.
    scene.startPending();
    Animator* copied = copy.behaviour<Animator>();
    ASSERT_NE(copied, nullptr);
    copied->setTrigger("Go");
    // One frame to enter walk and five to play it, so the copy's arm is at 5 while the template's
    // arm and the fixture's own stay at 0.
    run(0.6f);
    EXPECT_NEAR(copy.child("Arm").localPosition().x, 5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(originalArm.localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(armX(), 0.0f);
}

// ---- controller files ----

namespace {

struct BadController {
    const char* name;
    // Merging works key by key on objects but replaces arrays whole. A patched "transitions" list
    // therefore leaves one transition at index 0, while a patched clip keeps the fields it does
    // not name, such as its length.
    const char* patch;  // JSON merge patch over the good controller
    const char* path;   // where the error is reported
};

// Needs no figure or scene, since parsing alone must find the fault.
class BadControllerTest : public ::testing::TestWithParam<BadController> {};

}  // namespace

TEST_P(BadControllerTest, NamesFileAndPath) {
    json data = testController();
    data.merge_patch(json::parse(GetParam().patch));
    EXPECT_TRUE(failsWithDataError([&] { AnimController::fromJson(data, "anim/bad.json", ""); },
                                   {.file = "anim/bad.json", .path = GetParam().path}));
}

// Each case breaks one rule and gives the JSON pointer of the exact place. In
// "/clips/walk/tracks/Arm/position/1/0" the 1 is the second key and the 0 its time: KeysOutOfOrder
// has 0.2 after 0.5, and KeyAfterTheClipEnds has time 2 while walk keeps its length of 1. A
// transition with neither trigger nor exit time is reported as a whole, as no single field is at
// fault. The names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadControllerTest,
    ::testing::Values(
        BadController{"UnknownStateInTransition",
                      R"({"transitions": [{"from": "idle", "to": "run", "trigger": "Go"}]})", "/transitions/0/to"},
        BadController{"UnknownFromState", R"({"transitions": [{"from": "jog", "to": "idle", "trigger": "Go"}]})",
                      "/transitions/0/from"},
        BadController{"UnknownTrigger", R"({"transitions": [{"from": "idle", "to": "walk", "trigger": "Jump"}]})",
                      "/transitions/0/trigger"},
        BadController{"TransitionWithoutCondition", R"({"transitions": [{"from": "idle", "to": "walk"}]})",
                      "/transitions/0"},
        BadController{"UnknownInitialState", R"({"initial": "sleep"})", "/initial"},
        BadController{"StateWithUnknownClip", R"({"states": {"idle": {"clip": "nap"}}})", "/states/idle/clip"},
        BadController{"TrackForUnlistedBone",
                      R"({"clips": {"idle": {"tracks": {"Leg": {"position": [[0, 0, 0, 0]]}}}}})",
                      "/clips/idle/tracks/Leg"},
        BadController{"KeysOutOfOrder",
                      R"({"clips": {"walk": {"tracks": {"Arm": {"position": [[0.5, 0, 0, 0], [0.2, 1, 0, 0]]}}}}})",
                      "/clips/walk/tracks/Arm/position/1/0"},
        BadController{"KeyAfterTheClipEnds",
                      R"({"clips": {"walk": {"tracks": {"Arm": {"position": [[0, 0, 0, 0], [2, 1, 0, 0]]}}}}})",
                      "/clips/walk/tracks/Arm/position/1/0"},
        BadController{"BoneLeavingTheFigure", R"({"bones": ["Arm", "../Other"]})", "/bones/1"},
        BadController{"NegativeBlend",
                      R"({"transitions": [{"from": "idle", "to": "walk", "trigger": "Go", "blend": -1}]})",
                      "/transitions/0/blend"},
        BadController{"MisspeltKey", R"({"states": {"idle": {"clip": "idle", "lop": true}}})", "/states/idle/lop"}),
    [](const ::testing::TestParamInfo<BadController>& test) { return std::string(test.param.name); });

namespace {

// A temporary asset folder with controller files written by the test.
struct ControllerFileTest : ::testing::Test {
    void SetUp() override {
        // Lets the scene loader find "Animator" by its type name in the scene text.
        registerAnimTypes();
        previousRoot = data::assetRoot();
        // The test's name is part of the folder name, which keeps the tests of one run out of each
        // other's files.
        root = std::filesystem::temp_directory_path() /
               ("swiperun-anim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "anim");
        data::setAssetRoot(root);
    }
    void TearDown() override {
        // The root is global and RunnerTest loads the real runner file through it, so it must not
        // go on pointing at the deleted folder.
        data::setAssetRoot(previousRoot);
        std::filesystem::remove_all(root);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a load reads it. The folder must already exist.
    void write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }
    // Arm and Hand are children of the figure so that the test controller's bones resolve. The
    // name is pasted in unescaped, which suits plain paths without quotes or backslashes.
    std::string sceneWith(const std::string& controllerName) const {
        return R"({"objects": [{"name": "Figure", "behaviours": [{"type": "Animator", "controller": ")" +
               controllerName + R"("}], "children": [{"name": "Arm", "children": [{"name": "Hand"}]}]}]})";
    }

    std::filesystem::path previousRoot;
    std::filesystem::path root;
    Scene scene;
};

}  // namespace

TEST_F(ControllerFileTest, SceneLoadReadsTheControllerAndItsClipFiles) {
    json controller = testController();
    // A clip may be given as a path to its own file in place of an inline object; the tests below
    // use this too.
    controller["clips"]["walk"] = "anim/walk.json";
    write("anim/walk.json", R"({"comment": "a clip of its own",
        "tracks": {"Arm": {"position": [[0, 0, 0, 0], [2, 4, 0, 0]]}}})");
    write("anim/figure.json", controller.dump());
    data::loadSceneFromText(scene, sceneWith("anim/figure.json"), "figure-scene.json");

    Animator* animator = scene.find("Figure").behaviour<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->controller.data);
    EXPECT_EQ(animator->controller.name, "anim/figure.json");
    // States refer to clips by index, so the lookup goes from state name to state index to clip
    // index.
    const AnimClip& walk = animator->controller.data->clips[static_cast<std::size_t>(
        animator->controller.data->states[static_cast<std::size_t>(animator->controller.data->stateIndex("walk"))]
            .clip)];
    EXPECT_FLOAT_EQ(walk.length, 2.0f);  // from its last key
    // Read once per scene: a second figure shares the data.
    EXPECT_EQ(scene.extension<AnimationSystem>().controller("anim/figure.json"), animator->controller.data);
}

TEST_F(ControllerFileTest, FaultInAControllerFileNamesThatFile) {
    json controller = testController();
    controller["initial"] = "sleep";
    write("anim/figure.json", controller.dump());
    // The expected file is the controller's path under the root, not the scene's name, and
    // "/initial" counts from the top of that file.
    EXPECT_TRUE(
        failsWithDataError([&] { data::loadSceneFromText(scene, sceneWith("anim/figure.json"), "figure-scene.json"); },
                           {.file = (root / "anim/figure.json").string(), .path = "/initial"}))
        << "a controller with an unknown initial state";
    // A failed load must leave nothing half built in the scene.
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(ControllerFileTest, FaultInAClipFileNamesThatFile) {
    json controller = testController();
    controller["clips"]["walk"] = "anim/walk.json";
    // A position key is a time and three coordinates, so three numbers are one short. The error
    // path starts at the clip file's own root, without "/clips/walk".
    write("anim/walk.json", R"({"length": 1, "tracks": {"Arm": {"position": [[0, 0, 0]]}}})");
    write("anim/figure.json", controller.dump());
    EXPECT_TRUE(
        failsWithDataError([&] { data::loadSceneFromText(scene, sceneWith("anim/figure.json"), "figure-scene.json"); },
                           {.file = (root / "anim/walk.json").string(), .path = "/tracks/Arm/position/0"}))
        << "a key with three numbers";
}

TEST_F(ControllerFileTest, MissingClipFileIsReportedWhereTheControllerNamesIt) {
    // The clip file is named but never written, so the fault belongs to the controller's
    // reference.
    json controller = testController();
    controller["clips"]["walk"] = "anim/walk.json";
    write("anim/figure.json", controller.dump());
    EXPECT_TRUE(
        failsWithDataError([&] { data::loadSceneFromText(scene, sceneWith("anim/figure.json"), "figure-scene.json"); },
                           {.file = (root / "anim/figure.json").string(), .path = "/clips/walk"}))
        << "a missing clip file";
}

TEST_F(ControllerFileTest, MissingBoneOrFileFailsTheSceneAtTheField) {
    json controller = testController();
    controller["bones"] = {"Arm", "Arm/Hand", "Arm/Hand/Finger"};
    write("anim/figure.json", controller.dump());
    // Three names that must fail: a controller with a bone the scene's figure lacks, a file that
    // does not exist, and a path that leaves the asset root before coming back into it. In each
    // the scene's own controller field is blamed.
    for (const std::string& name : {std::string("anim/figure.json"), std::string("anim/missing.json"),
                                    std::string("../" + root.filename().string() + "/anim/figure.json")}) {
        EXPECT_TRUE(failsWithDataError([&] { data::loadSceneFromText(scene, sceneWith(name), "figure-scene.json"); },
                                       {.file = "figure-scene.json", .path = "/objects/0/behaviours/0/controller"}))
            << name;
        // The same scene serves the next name, so it also has to be empty again for that load to
        // start clean.
        EXPECT_EQ(scene.objectCount(), 0u);
    }
}

// ---- the runner's controller ----

namespace {

struct RunnerTest : ::testing::Test {
    void SetUp() override {
        time::reset();
        controller = AnimController::load("anim/runner.json", data::assetRoot().string());
        character = scene.createObject("Character");
        // The figure as the file describes it.
        for (const std::string& path : controller->bones) {
            // "Hips/LegL" splits into parent "Hips" and name "LegL"; a path without a slash hangs
            // directly under the character. The parent is looked up among objects already made, so
            // the file has to list a parent before its children.
            const std::size_t slash = path.rfind('/');
            SceneObject parent = slash == std::string::npos ? character : character.findPath(path.substr(0, slash));
            scene.createObject(slash == std::string::npos ? path : path.substr(slash + 1), parent);
        }
        counter = &character.addBehaviour<EventCounter>();
        animator = &character.addBehaviour<Animator>();
        animator->controller = {"anim/runner.json", controller};
        scene.startPending();
    }
    void run(float seconds) {
        // Rounds to the nearest frame count, as cutting off a product just under a whole number
        // would lose a frame. The animator is stepped directly, without the scene clock.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0f)); ++i) animator->advance(1.0f / 60.0f);
    }

    std::shared_ptr<const AnimController> controller;
    Scene scene;
    SceneObject character;
    EventCounter* counter = nullptr;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(RunnerTest, HasTheFigureTheGameExpects) {
    for (const char* bone :
         {"Hips", "Spine", "Head", "ArmL", "ForearmL", "ArmR", "ForearmR", "LegL", "ShinL", "LegR", "ShinR"}) {
        const bool found = std::any_of(controller->bones.begin(), controller->bones.end(), [&](const std::string& p) {
            // Accepts the bone at the top level or at the end of a longer path. The slash in the
            // suffix stops a longer bone name that merely ends in the same letters from matching.
            return p == bone || p.ends_with(std::string("/") + bone);
        });
        EXPECT_TRUE(found) << bone;
    }
    // Names are matched as text, so spellings such as "Openning" must be the same in the file and
    // in the code that sets them. A missing name gives a negative index.
    for (const char* trigger : {"Openning", "Start", "Jump", "Sliding", "HitWall", "Continue", "GameOver", "Finish"})
        EXPECT_GE(controller->triggerIndex(trigger), 0) << trigger;
    for (const char* state :
         {"idle", "Openning", "Run", "Jump", "Sliding", "HitWall", "Continue", "GameOver", "Finish"})
        EXPECT_GE(controller->stateIndex(state), 0) << state;
    EXPECT_EQ(controller->states[static_cast<std::size_t>(controller->initialState)].name, "idle");
}

TEST_F(RunnerTest, PlaysARunWithAJumpAndAKnockBack) {
    animator->setTrigger("Openning");
    run(1.0f);
    EXPECT_EQ(animator->currentState(), "Openning");
    animator->setTrigger("Start");
    run(1.0f);
    EXPECT_EQ(animator->currentState(), "Run");
    const Quat stride = character.findPath("Hips/LegL").localRotation();
    run(0.3f);
    // The absolute dot product of two unit quaternions is 1 for equal rotations, whichever sign
    // they carry. Below 0.999 means the leg has turned by more than about 5 degrees.
    EXPECT_LT(std::abs(glm::dot(stride, character.findPath("Hips/LegL").localRotation())), 0.999f) << "legs move";

    // The game holds the top of the jump by setting the speed to 0 from the event.
    animator->setTrigger("Jump");
    // Speed stays at normal here, so the jump plays through: its event has come within half a
    // second, and a second later the state is Run again without another trigger.
    run(0.2f);
    EXPECT_EQ(animator->currentState(), "Jump");
    run(0.3f);
    EXPECT_EQ(counter->calls["JumpMotionEvent"], 1);
    run(1.0f);
    EXPECT_EQ(animator->currentState(), "Run");
    EXPECT_EQ(counter->calls["JumpMotionEvent"], 1);

    animator->setTrigger("HitWall");
    // Three seconds without a trigger must not end the knock-back; it waits for Continue, which
    // then finds its own way back to Run.
    run(3.0f);
    EXPECT_EQ(animator->currentState(), "HitWall");
    animator->setTrigger("Continue");
    run(2.0f);
    EXPECT_EQ(animator->currentState(), "Run");
    animator->resetTrigger("continue");  // a name the controller lacks is harmless
    animator->setTrigger("Finish");
    run(0.5f);
    EXPECT_EQ(animator->currentState(), "Finish");
    animator->resetToInitialState();
    EXPECT_EQ(animator->currentState(), "idle");
}
