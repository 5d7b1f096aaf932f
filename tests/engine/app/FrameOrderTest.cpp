// The order of a frame as a whole: each step leaves one line in a journal,
// written by the real services where they act (the gesture recogniser and
// its delivery, the physics world's reports, the animator's events, the
// tweens, queued destruction, the save commit), so that moving any step of
// runFrame changes the sequence.
#include "engine/anim/AnimController.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/app/Frame.h"
#include "engine/core/SaveFolderFixture.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Tweens.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// What the recognised and not yet delivered gestures are, as one word each.
std::string pendingGestures() {
    // Joins the names with single spaces, as in "TouchStart TouchDown"; with nothing pending the
    // result is empty.
    std::string names;
    for (const GestureRecord& g : GestureService::instance().pending())
        names += (names.empty() ? "" : " ") + std::string(gestureEventName(g.event));
    return names;
}

// Lives on the probe object: its start, its tick, its trigger report and the
// animation event its animator calls.
struct Recorder : BehaviourOf<Recorder> {
    // Belongs to the test and must be set before the first frame, because initialize() already
    // writes through it.
    Journal* journal = nullptr;
    SceneObject doomed;

    // Runs inside the frame, not when the behaviour is added. Finding both gestures still pending
    // places it after the input step and before their delivery.
    void initialize() override { journal->push_back("initialize, recognised: " + pendingGestures()); }
    void onTriggerEnter(const ContactReport& r) override { journal->push_back("trigger enter " + r.other.name()); }
    void tick() override {
        journal->push_back("tick");
        // Gives the save something to commit. Without this change the store would have no
        // unwritten record, and the later "written" and "not yet written" lines could not show
        // when the commit happens.
        settings::setInt("frameOrderProbe", 1);
        // Only queues the removal: Mortal reports its end after the tweens phase, not here in the
        // middle of the tick.
        scene().destroy(doomed);
    }
    bool receive(std::string_view name, SceneObject) override {
        // Four characters of std::to_string's six decimals are kept, so 1.000000 becomes "1.00".
        // An alpha of 1.00 shows that the fade has not yet moved in this frame when the animation
        // event fires.
        journal->push_back("animation event " + std::string(name) + ", alpha " +
                           std::to_string(object().alpha()).substr(0, 4));
        return true;
    }
};

// Its last act notes whether the store still holds unwritten records, which places queued
// destruction before the save commit.
struct Mortal : BehaviourOf<Mortal> {
    Journal* journal = nullptr;
    void onDestroyed() override {
        journal->push_back(std::string("destroyed, save ") +
                           (SettingsStore::instance().dirty() ? "not yet written" : "written"));
    }
};

// Joins every phase after the services that hang off the scene before it.
struct PhaseWatch : SceneExtension {
    explicit PhaseWatch(Scene& s) : scene(s) {}
    void onPhase(FramePhase phase) override {
        // Indexed by the numeric value of the phase, so the names must stay in the order of
        // FramePhase and cover each value that onPhase receives.
        static const char* const names[] = {"physics", "deliver", "animation", "tweens"};
        std::string line = std::string("phase ") + names[static_cast<int>(phase)];
        // The probe must still exist under this name. Its alpha shows that the fade has already
        // advanced by the time this line is written.
        if (phase == FramePhase::Tweens) line += ", alpha " + std::to_string(scene.find("Probe").alpha()).substr(0, 4);
        journal->push_back(line);
    }
    Scene& scene;
    Journal* journal = nullptr;
};

// The gesture service, the settings store and the clock are shared by the whole process, so they
// are reset on both sides of a test to keep one test's state out of the next.
class FrameOrderTest : public SaveFolderFixture {
protected:
    void SetUp() override {
        // The base class goes first because the store is opened on its folder, dir.
        SaveFolderFixture::SetUp();
        time::reset();
        GestureService::instance().reset();
        SettingsStore::instance().open(dir);
    }
    void TearDown() override {
        GestureService::instance().reset();
        // The store lets go of the folder before the base class tears down.
        SettingsStore::instance().close();
        time::reset();
        SaveFolderFixture::TearDown();
    }
};

TEST_F(FrameOrderTest, OneFrameRunsItsStepsInTheirOrder) {
    Scene scene;
    Journal journal;

    SceneObject probe = scene.createObject("Probe");
    // Trigger and ball are both left at their default position, so they overlap from the start and
    // the first physics step has an entry to report.
    Collider& trigger = probe.addBehaviour<Collider>();
    trigger.isTrigger = true;
    trigger.size = Vec3(2.0f);
    Recorder& recorder = probe.addBehaviour<Recorder>();
    recorder.journal = &journal;
    Animator& animator = probe.addBehaviour<Animator>();
    // The event sits at time 0 of a clip one second long. A frame of 0.5 seconds passes it once
    // and does not reach the loop, so "Beat" is expected exactly once.
    animator.controller = {"beat.json", AnimController::fromJson(nlohmann::json::parse(R"({
        "bones": [], "triggers": [], "transitions": [], "initial": "beat", "states": {"beat": {"clip": "beat", "loop": true}},
        "clips": {"beat": {"length": 1, "events": [{"time": 0, "operation": "Beat"}]}}})"),
                                                                 "beat.json", "")};

    SceneObject ball = scene.createObject("Ball");
    ball.addBehaviour<Collider>().shape = ColliderShape::Sphere;
    // Without gravity the ball stays inside the trigger.
    ball.addBehaviour<RigidBody>().useGravity = false;

    SceneObject doomed = scene.createObject("Doomed");
    doomed.addBehaviour<Mortal>().journal = &journal;
    recorder.doomed = doomed;

    // Started before the frame, the fade counts this frame's time.
    tweenAlpha(probe, 1.0f, 0.0f);
    // PhaseWatch is asked for last, so its line closes a phase: "trigger enter Ball" comes before
    // "phase physics", and the Beat event before "phase animation".
    scene.extension<PhysicsWorld>();
    scene.extension<AnimationSystem>();
    scene.extension<PhaseWatch>().journal = &journal;

    GestureService& gestures = GestureService::instance();
    for (GestureEvent event : {GestureEvent::TouchStart, GestureEvent::TouchDown})
        gestures.subscribe(event, [&journal](const GestureRecord& g) {
            journal.push_back(std::string("gesture ") + gestureEventName(g.event));
        });

    app::FrameHooks hooks;
    hooks.input = [&] {
        // The frame time already reads 0.50 here, so the clock must have been advanced before the
        // input hook is called.
        journal.push_back("input, frame time " + std::to_string(time::delta()).substr(0, 4));
        // One press is enough for both TouchStart and TouchDown to be recognised at once; their
        // subscribers hear of them only in the deliver phase.
        gestures.pointerDown(0, Vec2(100.0f, 100.0f), time::realNow());
    };
    hooks.deliver = [&] { journal.push_back("clicks"); };

    // Half a second takes the fade half way, hence the alpha of 0.50 in the tweens line.
    app::runFrame(scene, 0.5f, hooks);
    journal.push_back(std::string("after the frame, save ") +
                      (SettingsStore::instance().dirty() ? "not yet written" : "written"));

    // Comparing the whole journal catches a step that is missing or runs twice as well as one that
    // has moved.
    EXPECT_EQ(journal, (Journal{
                           "input, frame time 0.50",
                           "initialize, recognised: TouchStart TouchDown",
                           "trigger enter Ball",
                           "phase physics",
                           "gesture TouchStart",
                           "gesture TouchDown",
                           "phase deliver",
                           "clicks",
                           "tick",
                           "animation event Beat, alpha 1.00",
                           "phase animation",
                           "phase tweens, alpha 0.50",
                           "destroyed, save not yet written",
                           "after the frame, save written",
                       }));
}

}  // namespace
