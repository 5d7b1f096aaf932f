/*
 * Tests three small scenery behaviours: a texture offset that scrolls and wraps, an object that
 * turns steadily, and a pointer image set at start. Each test sets the public fields, steps frames
 * of known length and compares the outcome with values worked out by hand. Time scale and cursor
 * state belong to the engine and not to a scene, so the order of changing them and stepping frames
 * matters.
 */
#include "ui/AutoRotate.h"
#include "ui/MyCursor.h"
#include "ui/UVScroll.h"

#include "UiTestScene.h"

#include "engine/render/Cursor.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

class UVScrollTest : public uitest::UiTest {
protected:
    UVScrollTest() {
        obj = scene.createObject("Water");
        renderer = &obj.addBehaviour<engine::MeshRenderer>();
        scroll = &obj.addBehaviour<UVScroll>();
    }

    SceneObject obj;
    engine::MeshRenderer* renderer = nullptr;
    UVScroll* scroll = nullptr;
};

TEST_F(UVScrollTest, WrapsJustPastOneAndCarriesOn) {
    scroll->speed = {0.5f, 0.0f};
    float previous = 0.0f;
    int wrappedAt = 0;
    for (int i = 1; i <= 90; ++i) {
        // At 0.5 per second a frame of 1/30 s adds 1/60, so 60 frames reach 1. The 61st goes past
        // it to about 1.0167 and wraps to about 0.0167.
        frame(1.0f / 30.0f);
        const float x = scroll->offset.x;
        EXPECT_GE(x, -1.0f);
        EXPECT_LE(x, 1.0f);
        EXPECT_EQ(renderer->material.textureOffset, scroll->offset);
        // A falling value marks the wrap, since the speed is positive. Only the first one is
        // recorded.
        if (x < previous && wrappedAt == 0) {
            wrappedAt = i;
            EXPECT_GT(x, 0.0f) << "continues from a little above 0";
            EXPECT_LT(x, 0.05f);
        }
        previous = x;
    }
    // The one frame of tolerance covers rounding: the sum after 60 steps may land just above 1 and
    // wrap already.
    EXPECT_NEAR(wrappedAt, 61, 1);
    EXPECT_EQ(scroll->offset.y, 0.0f);
}

TEST_F(UVScrollTest, WrapsBelowMinusOneToJustBelowZero) {
    scroll->speed = {0.0f, -0.2f};
    scroll->offset = {0.0f, -0.985f};
    frames(3, 0.05f);  // steps of -0.01: -0.995, -1.005 wraps to -0.005, then -0.015
    EXPECT_NEAR(scroll->offset.y, -0.015f, 1e-4f);
    EXPECT_LT(scroll->offset.y, 0.0f);
}

TEST_F(UVScrollTest, TheBoundsThemselvesStay) {
    struct Case {
        Vec2 offset;
        Vec2 speed;
        Vec2 expected;
    };
    // Half-second frames keep every step exact in binary.
    const Case cases[] = {
        {{1.0f, -1.0f}, {0.0f, 0.0f}, {1.0f, -1.0f}},
        {{0.5f, -0.5f}, {1.0f, -1.0f}, {1.0f, -1.0f}},
        {{0.9f, -0.9f}, {0.4f, -0.4f}, {0.1f, -0.1f}},
    };
    for (const Case& c : cases) {
        scroll->offset = c.offset;
        scroll->speed = c.speed;
        // Half of the speed is added. 0.5 + 0.5 gives exactly 1 and stays, because only values
        // beyond the bound wrap; 0.9 + 0.2 gives 1.1 and wraps to 0.1. The y column mirrors this
        // below zero.
        frame(0.5f);
        EXPECT_NEAR(scroll->offset.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(scroll->offset.y, c.expected.y, 1e-5f);
    }
}

TEST_F(UVScrollTest, StandsStillWhilePausedAndScrollsEachRendererAlone) {
    SceneObject second = scene.createObject("Water2");
    auto& secondRenderer = second.addBehaviour<engine::MeshRenderer>();
    scroll->speed = {0.5f, 0.25f};
    frames(6);
    const Vec2 before = scroll->offset;
    engine::time::setScale(0.0f);
    frames(30);
    EXPECT_EQ(scroll->offset, before);
    EXPECT_EQ(secondRenderer.material.textureOffset, Vec2(0.0f, 0.0f));
}

// The dot product of two unit quaternions is the cosine of half the angle between them. The
// absolute value is taken because q and -q are the same rotation, and the cap at 1 keeps rounding
// from pushing acos out of its domain.
float angleBetween(engine::Quat a, engine::Quat b) {
    const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    return glm::degrees(2.0f * std::acos(d));
}

class AutoRotateTest : public uitest::UiTest {};

TEST_F(AutoRotateTest, TurnsAboutItsOwnAxesWhateverTheParent) {
    SceneObject parent = scene.createObject("Parent");
    parent.setLocalEulerAngles({0.0f, 0.0f, 45.0f});
    SceneObject obj = scene.createObject("Spinner", parent);
    obj.setLocalEulerAngles({30.0f, 0.0f, 0.0f});
    const engine::Quat start = obj.localRotation();
    obj.addBehaviour<AutoRotate>().rotateValue = {0.0f, 90.0f, 0.0f};

    frames(60);
    // Sixty frames make one second, so the whole turn is 90 degrees. Multiplying on the right
    // applies it about the object's own tilted axes; the tilt is what makes the two orders of
    // multiplication differ.
    const engine::Quat expected = start * engine::math::fromEuler({0.0f, 90.0f, 0.0f});
    EXPECT_LT(angleBetween(obj.localRotation(), expected), 0.05f);
    EXPECT_GT(angleBetween(obj.localRotation(), engine::math::fromEuler({0.0f, 90.0f, 0.0f}) * start), 10.0f)
        << "the step goes after the current rotation, not before it";
}

TEST_F(AutoRotateTest, RateIsDegreesPerSecondOfGameTime) {
    SceneObject obj = scene.createObject("Spinner");
    obj.addBehaviour<AutoRotate>().rotateValue = {0.0f, 0.0f, 36.0f};
    frames(30);
    EXPECT_NEAR(obj.localEulerAngles().z, 18.0f, 0.01f);
    engine::time::setScale(0.0f);
    frames(30);
    EXPECT_NEAR(obj.localEulerAngles().z, 18.0f, 0.01f);
    // Thirty frames are half a second: 18 degrees at normal speed, none while stopped, and 36 at
    // double speed, which brings the total to 54.
    engine::time::setScale(2.0f);
    frames(30);
    EXPECT_NEAR(obj.localEulerAngles().z, 54.0f, 0.02f);
}

class MyCursorTest : public uitest::UiTest {
protected:
    MyCursorTest() {
        engine::cursor::reset();
        // Hidden beforehand, so that the pointer being visible after the first frame can only come
        // from the behaviour.
        engine::cursor::setVisible(false);
    }
    // The cursor outlives the scene, so it is put back for the tests that follow.
    ~MyCursorTest() override { engine::cursor::reset(); }
};

TEST_F(MyCursorTest, SetsThePointerOnceAtStart) {
    SceneObject obj = scene.createObject("Cursor");
    auto& cursor = obj.addBehaviour<MyCursor>();
    cursor.myCursor = "hand";
    cursor.hotSpot = {6.0f, 2.0f};
    EXPECT_FALSE(engine::cursor::visible());
    frame();
    EXPECT_EQ(engine::cursor::image(), "hand");
    EXPECT_EQ(engine::cursor::hotSpot(), Vec2(6.0f, 2.0f));
    EXPECT_TRUE(engine::cursor::visible());

    // The fields are read at start only; changing them afterwards must leave the pointer as it
    // was.
    cursor.myCursor = "arrow";
    cursor.hotSpot = {0.0f, 0.0f};
    frames(3);
    EXPECT_EQ(engine::cursor::image(), "hand");
    EXPECT_EQ(engine::cursor::hotSpot(), Vec2(6.0f, 2.0f));
}

}  // namespace
