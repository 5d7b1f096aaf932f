#include "engine/render/ViewClearance.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

using namespace engine;
using engine::render::clearEye;
using engine::render::WorldBox;

namespace {

// A low camera four metres behind a sliding runner's hips, along -z.
constexpr Vec3 kFocus{0.0f, 0.4f, 0.0f};
constexpr Vec3 kEye{0.0f, 1.0f, -4.0f};
constexpr float kClearance = 0.5f;

// A bar across the lane, its underside at 1.025, centred at `z`.
WorldBox barAt(float z) { return {{-2.3f, 1.025f, z - 0.125f}, {2.3f, 1.275f, z + 0.125f}}; }

Vec3 cleared(std::vector<WorldBox> boxes, Vec3 eye = kEye, Vec3 focus = kFocus) {
    return clearEye(eye, focus, kClearance, boxes);
}

void expectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

}  // namespace

TEST(ViewClearanceTest, EyeStaysWhereNothingIsInTheWay) {
    struct Case {
        const char* what;
        std::vector<WorldBox> boxes;
    };
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"the floor under both", {{{-2.0f, -1.0f, -20.0f}, {2.0f, 0.0f, 20.0f}}}},
        {"a bar ahead of the runner", {barAt(3.0f)}},
        {"a bar well above the eye", {{{-2.3f, 2.0f, -2.0f}, {2.3f, 2.3f, -1.8f}}}},
        {"a wall beside the lane", {{{2.5f, 0.0f, -10.0f}, {3.0f, 3.0f, 10.0f}}}},
        {"a bar far behind the eye", {barAt(-8.0f)}},
    };
    for (const Case& c : cases) expectNear(cleared(c.boxes), kEye, c.what);
    expectNear(clearEye(kEye, kFocus, 0.0f, std::vector<WorldBox>{barAt(-4.0f)}), kEye, "no clearance asked");
}

TEST(ViewClearanceTest, BarBetweenRunnerAndEyeLowersTheEyeSmoothlyUnderIt) {
    // The eye is lowered more the nearer the bar comes, never jumps, and
    // passes under it with its clearance.
    float last = kEye.y;
    for (float z = 0.0f; z >= -4.0f; z -= 0.05f) {
        const Vec3 eye = cleared({barAt(z)});
        EXPECT_EQ(eye.x, kEye.x);
        EXPECT_EQ(eye.z, kEye.z) << "only lowered, never pulled in";
        EXPECT_LE(eye.y, last + 1e-5f) << z;
        EXPECT_LT(last - eye.y, 0.1f) << "a jump at " << z;
        last = eye.y;
    }
    EXPECT_NEAR(cleared({barAt(-4.0f)}).y, 1.025f - kClearance, 1e-4f);
    // Once behind the eye it lets the eye rise again, gradually.
    const float justBehind = cleared({barAt(-4.7f)}).y;
    EXPECT_GT(justBehind, 1.025f - kClearance);
    EXPECT_LT(justBehind, kEye.y);
}

TEST(ViewClearanceTest, FloorBetweenAFallenRunnerAndTheEyePullsTheEyeInFrontOfIt) {
    // The runner lies in a pit beyond the floor's end at z = 1; the eye,
    // above the floor, would see only the floor.
    const Vec3 focus{0.0f, -4.5f, 1.5f};
    const Vec3 eye{0.0f, 3.5f, -2.5f};
    const WorldBox floor{{-2.0f, -1.0f, -20.0f}, {2.0f, 0.0f, 1.0f}};
    const Vec3 moved = clearEye(eye, focus, kClearance, std::vector<WorldBox>{floor});
    const Vec3 along = (moved - focus) / glm::length(eye - focus);
    EXPECT_NEAR(glm::length(glm::cross(along, glm::normalize(eye - focus))), 0.0f, 1e-4f)
        << "on the line to the runner";
    EXPECT_LT(glm::length(moved - focus), glm::length(eye - focus));
    EXPECT_LE(moved.y, floor.min.y - kClearance + 1e-4f) << "under the floor, in sight of the runner";
}

TEST(ViewClearanceTest, WhatTheFocusStandsInNeverMovesTheEye) {
    // A box around the runner itself (its own shelter, a tunnel it runs in).
    const WorldBox around{{-1.0f, 0.0f, -1.0f}, {1.0f, 2.0f, 1.0f}};
    expectNear(cleared({around}), kEye, "box around the focus");
}

TEST(ViewClearanceTest, AnEyeLoweredUnderABarIsNotPulledUpAgainstTheRunnerByWhatItLooksPast) {
    // A sliding runner's hips, the bar 2.5 m behind them: the eye goes under
    // the bar, its line of sight passing just above the floor. Things on the
    // floor that the line only passes near hide nothing.
    const Vec3 focus{0.0f, 0.31f, 0.0f};
    const std::vector<WorldBox> under{barAt(-2.5f), {{-2.0f, -1.0f, -3.2f}, {2.0f, 0.0f, 20.0f}}};
    struct Case {
        const char* what;
        WorldBox box;
    };
    const Case cases[] = {
        {"the striped band on the floor under the bar", {{-2.0f, 0.001f, -2.95f}, {2.0f, 0.011f, -2.05f}}},
        {"the floor of the piece behind", {{-2.0f, -1.0f, -30.0f}, {2.0f, 0.0f, -3.2f}}},
    };
    for (const Case& c : cases) {
        std::vector<WorldBox> boxes = under;
        boxes.push_back(c.box);
        const Vec3 eye = cleared(boxes, kEye, focus);
        EXPECT_EQ(eye.z, kEye.z) << c.what << ": the eye keeps its distance behind the runner";
        const WorldBox bar = barAt(-2.5f);
        const float alongToBar = (focus.z - (bar.min.z - kClearance)) / (focus.z - eye.z);
        EXPECT_LE(focus.y + (eye.y - focus.y) * alongToBar, bar.min.y - kClearance + 1e-4f)
            << c.what << ": the line to the runner passes under the bar";
        EXPECT_GE(eye.y, kClearance) << c.what << ": clear of the floor";
    }
}

TEST(ViewClearanceTest, AnEyeTooNearABoxComesAwayFromItThoughItsLineIsOpen) {
    // A wall beside the eye, 0.3 m off its line.
    const WorldBox wall{{0.3f, 0.0f, -5.0f}, {1.0f, 3.0f, -3.0f}};
    const Vec3 eye = cleared({wall});
    EXPECT_NEAR(eye.z, wall.max.z + kClearance, 1e-4f);
    EXPECT_GT(eye.y, kFocus.y);
}

namespace {

// A camera following a runner along +z, 4.1 m behind, one picture a frame:
// each picture is told the height the one before was drawn from.
struct Follow {
    float focusY;
    float eyeStartY;
    float eyeRisePerFrame;  // the camera's own height, as it rises after a slide
};

constexpr int kFollowFrames = 80;

// The camera's own place and its focus in `frame`.
std::pair<Vec3, Vec3> eyeAndFocus(const Follow& f, int frame) {
    const float z = -6.0f + 0.1f * static_cast<float>(frame);
    return {{0.0f, f.eyeStartY + f.eyeRisePerFrame * static_cast<float>(frame), z}, {0.0f, f.focusY, z + 4.1f}};
}

std::vector<Vec3> followPast(const WorldBox& box, const Follow& f) {
    std::vector<Vec3> pictures;
    float held = std::numeric_limits<float>::infinity();
    for (int frame = 0; frame < kFollowFrames; ++frame) {
        const auto [eye, focus] = eyeAndFocus(f, frame);
        pictures.push_back(clearEye(eye, focus, kClearance, std::vector<WorldBox>{box}, held));
        held = pictures.back().y;
    }
    return pictures;
}

}  // namespace

TEST(ViewClearanceTest, AnEyeComesOutFromUnderABarWithoutAJumpThoughTheCameraRisesPastIt) {
    // As seen in an endless run: the runner slides under the bar, the camera
    // lowered to 1.2 m rises again as the eye passes under the bar, its own
    // height passing the underside's clearance just as the eye leaves it.
    const WorldBox bar = barAt(-1.5f);
    const Follow slide{0.316f, 1.2f, 0.02f};
    const std::vector<Vec3> pictures = followPast(bar, slide);
    const Vec3 lo = bar.min - Vec3(kClearance - 1e-3f), hi = bar.max + Vec3(kClearance - 1e-3f);
    bool wentUnder = false;
    for (std::size_t i = 1; i < pictures.size(); ++i) {
        const Vec3 p = pictures[i];
        EXPECT_LT(glm::length(p - pictures[i - 1]), 0.35f) << "a jump at picture " << i;
        EXPECT_FALSE(glm::all(glm::greaterThan(p, lo)) && glm::all(glm::lessThan(p, hi)))
            << "within the clearance of the bar at picture " << i;
        wentUnder = wentUnder || (p.z > bar.min.z && p.z < bar.max.z && p.y < bar.min.y);
    }
    EXPECT_TRUE(wentUnder) << "the eye passes under the bar";
    EXPECT_NEAR(pictures.back().y, eyeAndFocus(slide, kFollowFrames - 1).first.y, 1e-4f)
        << "and is back at the camera's height after it";
}

TEST(ViewClearanceTest, AnEyeNeverHeldDownFollowsOnAsIfDrawnAlone) {
    // What the last picture was drawn from changes nothing for a camera that
    // no box held down: high over a bar, level under one overhead, rising
    // over a low block.
    const struct {
        const char* what;
        WorldBox box;
        Follow follow;
    } cases[] = {
        {"the usual camera over a low bar", barAt(-1.5f), {0.96f, 3.5f, 0.0f}},
        {"a bar well above a rising camera", {{-2.3f, 4.0f, -2.0f}, {2.3f, 4.3f, -1.8f}}, {0.96f, 1.5f, 0.02f}},
        {"a block beside the lane", {{1.0f, 0.0f, -3.0f}, {2.0f, 2.0f, -1.0f}}, {0.96f, 1.5f, 0.02f}},
    };
    for (const auto& c : cases) {
        const std::vector<Vec3> pictures = followPast(c.box, c.follow);
        for (int frame = 0; frame < kFollowFrames; ++frame) {
            const auto [eye, focus] = eyeAndFocus(c.follow, frame);
            expectNear(pictures[static_cast<std::size_t>(frame)],
                       clearEye(eye, focus, kClearance, std::vector<WorldBox>{c.box}), c.what);
        }
    }
}
