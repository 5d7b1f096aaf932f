/*
 * Tests a camera flight along keys, both sampled directly and played over time. The fixture flies
 * a separate target object through three keys; tests either seek, which places the target at once,
 * or play and step frames through the animation phase. Progress runs from 0 to 1 and the keys
 * share it evenly, so the middle one sits at 0.5. The last test builds a path from scene text and
 * checks that a contradictory key is refused.
 */
#include "engine/EngineTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/CameraPath.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "support/DataErrorAt.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct CameraPathTest : ::testing::Test {
    void SetUp() override {
        time::reset();
        camera = scene.createObject("EventCamera");
        SceneObject holder = scene.createObject("StartCameraPath");
        path = &holder.addBehaviour<CameraPath>();
        path->target = camera;
        path->duration = 1.0f;
        // With linear easing and a duration of 1, seconds and progress are the same number, which
        // keeps the expected values simple.
        path->easing = CameraEasing::Linear;
        path->keys = {CameraKey{{0, 1, 0}, {0, 0, 0}}, CameraKey{{10, 1, 0}, {0, 90, 0}},
                      CameraKey{{10, 1, 10}, {30, 180, 0}}};
        scene.startPending();
    }
    void frame(float seconds) {
        // The flight moves by the clock's frame time, so the clock is stepped before the phase
        // runs.
        time::beginFrame(seconds);
        scene.runPhase(FramePhase::Animation);
    }

    Scene scene;
    SceneObject camera;
    CameraPath* path = nullptr;
};

// The dot product of unit quaternions is the cosine of half the angle, hence the doubling. Its
// absolute value treats q and -q as the same rotation, and the cap at 1 keeps rounding from making
// acos return NaN.
float angleBetween(Quat a, Quat b) { return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b))))); }

}  // namespace

TEST_F(CameraPathTest, SeekPlacesTheTargetOnTheKeysAtOnce) {
    path->seek(1.0f);
    EXPECT_TRUE(math::nearlyEqual(camera.position(), {10, 1, 10}));
    EXPECT_LT(angleBetween(camera.rotation(), math::fromEuler({30, 180, 0})), 0.01f);
    // The curve passes through the middle key.
    path->seek(0.5f);
    EXPECT_TRUE(math::nearlyEqual(camera.position(), {10, 1, 0}));
    EXPECT_LT(angleBetween(camera.rotation(), math::fromEuler({0, 90, 0})), 0.01f);
    path->seek(0.0f);
    EXPECT_TRUE(math::nearlyEqual(camera.position(), {0, 1, 0}));
    EXPECT_LT(angleBetween(camera.rotation(), math::identity()), 0.01f);
    EXPECT_FALSE(path->isPlaying());

    path->seek(-3.0f);  // clamped
    EXPECT_FLOAT_EQ(path->progress(), 0.0f);
}

TEST_F(CameraPathTest, CurveIsSmoothBetweenKeys) {
    // Catmull-Rom leaves the straight line between keys: it bulges toward
    // where the path goes next.
    const Vec3 quarter = path->positionAt(0.25f);
    EXPECT_GT(quarter.x, 4.0f);
    EXPECT_LT(quarter.x, 6.0f);
    // A quarter of the path is the middle of the first segment, where Catmull-Rom gives the key
    // after next a weight of -1/16. The third key's z of 10 thus makes about -0.6, though both
    // ends of the segment have z 0.
    EXPECT_LT(quarter.z, 0.0f);
    // Rotation turns evenly between its two keys, halfway from 0 to 90 degrees, and does not
    // follow the bulge.
    EXPECT_LT(angleBetween(path->rotationAt(0.25f), math::fromEuler({0, 45, 0})), 0.01f);
    // Easing slows both ends: a quarter of the time covers less than a quarter of the way.
    path->easing = CameraEasing::EaseInOut;
    EXPECT_LT(path->positionAt(0.25f).x, quarter.x);
    // Easing is symmetric, so half the time is still half the way.
    EXPECT_TRUE(math::nearlyEqual(path->positionAt(0.5f), {10, 1, 0}));
}

TEST_F(CameraPathTest, PlayRunsForItsDurationThenStops) {
    path->seek(0.0f);
    path->play();
    EXPECT_TRUE(path->isPlaying());
    for (int i = 0; i < 3; ++i) frame(0.25f);
    EXPECT_TRUE(path->isPlaying());
    EXPECT_TRUE(math::nearlyEqual(camera.position(), path->positionAt(0.75f)));
    // The fourth quarter-second reaches the duration: the flight stops in that frame and leaves
    // the target on the last key.
    frame(0.25f);
    EXPECT_FALSE(path->isPlaying());
    EXPECT_TRUE(math::nearlyEqual(camera.position(), {10, 1, 10}));

    // From the middle, only the rest of the way is left to run.
    path->seek(0.5f);
    // Play goes on from the current progress and does not rewind, so half of one second remains,
    // which is two frames.
    path->play();
    frame(0.25f);
    EXPECT_TRUE(path->isPlaying());
    frame(0.25f);
    EXPECT_FALSE(path->isPlaying());
}

TEST_F(CameraPathTest, PausedTimeHoldsTheFlight) {
    path->play();
    time::setScale(0.0f);
    // Frames still come, but with scale 0 they add no time, so the flight neither moves nor ends.
    for (int i = 0; i < 10; ++i) frame(0.25f);
    time::setScale(1.0f);
    EXPECT_TRUE(path->isPlaying());
    EXPECT_FLOAT_EQ(path->progress(), 0.0f);
}

TEST_F(CameraPathTest, SixtyFramesASecondEndOnTheLastFrame) {
    path->duration = 3.0f;
    path->play();
    // Three seconds at 60 frames are 180 steps of a value floats cannot hold exactly. The sum must
    // not end the flight a frame early or need a 181st.
    for (int i = 0; i < 179; ++i) frame(1.0f / 60.0f);
    EXPECT_TRUE(path->isPlaying());
    frame(1.0f / 60.0f);
    EXPECT_FALSE(path->isPlaying());
}

TEST_F(CameraPathTest, LookAtKeyTurnsTheTargetTowardItsPoint) {
    path->keys = {CameraKey{{0, 5, -10}, {}, true, {0, 0, 0}}, CameraKey{{10, 5, 0}, {}, true, {0, 0, 0}}};
    path->seek(1.0f);
    // From (10, 5, 0) the origin lies along (-10, -5, 0); the key's empty rotation plays no part.
    EXPECT_TRUE(math::nearlyEqual(camera.forward(), glm::normalize(Vec3{-10, -5, 0})));
}

TEST(CameraPathDataTest, KeysComeFromSceneData) {
    registerAnimTypes();
    Scene scene;
    data::loadSceneFromText(scene, R"({"objects": [
        {"name": "Cam"},
        {"name": "Flight", "behaviours": [{"type": "CameraPath", "target": "/Cam", "duration": 2, "easing": "Linear",
            "keys": [{"position": [0, 1, 0], "rotation": [0, 0, 0]}, {"position": [0, 1, 8], "lookAt": [0, 0, 20]}]}]}
    ]})",
                            "flight.json");
    CameraPath* path = scene.find("Flight").behaviour<CameraPath>();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->keys.size(), 2u);
    // The flag is set by the presence of "lookAt" in the data, not by a field of its own.
    EXPECT_TRUE(path->keys[1].hasLookAt);
    path->seek(1.0f);
    EXPECT_TRUE(math::nearlyEqual(scene.find("Cam").position(), {0, 1, 8}));

    Scene bad;
    EXPECT_TRUE(testsupport::failsWithDataError(
        [&] {
            // The error names the key as a whole, since either field would be valid without the
            // other.
            data::loadSceneFromText(bad, R"({"objects": [{"name": "Flight", "behaviours": [{"type": "CameraPath",
            "keys": [{"position": [0, 1, 0]}, {"position": [0, 1, 8], "rotation": [0, 0, 0], "lookAt": [0, 0, 1]}]}]}]})",
                                    "flight.json");
        },
        {.path = "/objects/0/behaviours/0/keys/1"}))
        << "a key with both a rotation and a look-at point";
}
