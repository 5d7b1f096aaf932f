// The runner's figure as it is drawn: the figure of the game's own prefab and
// controller, posed by its animator and drawn off-screen alone against a plain
// background. A figure whose limbs are separate pieces shows notches or gaps
// at the joints once they bend, and a slide pose can poke a limb up into the
// bar it passes under.
#include "GameRegistration.h"

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/QualityGovernor.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 400;
constexpr float kFov = 40.0f;
// Pure green, a colour nowhere on the figure.
constexpr ColorRGBA kBackground{0.0f, 1.0f, 0.0f, 1.0f};

// Where the figure is seen from: beside it (limbs bend in the picture's
// plane) and from behind and above, as the follow camera sees it.
struct View {
    const char* name;
    Vec3 eye;
};
const std::array<View, 2> kViews{{{"side", {3.2f, 0.9f, 0.0f}}, {"behind", {0.0f, 2.2f, -2.8f}}}};
const Vec3 kLookAt{0.0f, 0.85f, 0.0f};

// The bones where two limbs meet, each of whose joint must be closed.
const std::array<const char*, 9> kJoints{"Hips/Lean/Spine/Head",
                                         "Hips/Lean/Spine/ArmL",
                                         "Hips/Lean/Spine/ArmR",
                                         "Hips/Lean/Spine/ArmL/ForearmL",
                                         "Hips/Lean/Spine/ArmR/ForearmR",
                                         "Hips/LegL",
                                         "Hips/LegR",
                                         "Hips/LegL/ShinL",
                                         "Hips/LegR/ShinR"};
// Smaller than every limb's half thickness: a closed joint covers this
// disc round its centre whichever way the limbs bend.
constexpr float kJointRadius = 0.035f;

class Mask {
public:
    Mask(const std::vector<std::uint8_t>& rgba, int width, int height) : width_(width), height_(height) {
        on_.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < on_.size(); ++i) {
            const std::uint8_t* p = &rgba[i * 4];
            on_[i] = !(p[1] > 200 && p[0] < 60 && p[2] < 60);
        }
    }
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_ && on_[index(x, y)]; }
    int count() const { return static_cast<int>(std::count(on_.begin(), on_.end(), true)); }

    // Pixels whose whole 3 × 3 neighbourhood is figure: a joint held by a
    // single pixel's corner no longer counts as joined.
    Mask eroded() const {
        Mask out = *this;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                bool all = true;
                for (int dy = -1; dy <= 1 && all; ++dy)
                    for (int dx = -1; dx <= 1 && all; ++dx) all = at(x + dx, y + dy);
                out.on_[index(x, y)] = all;
            }
        return out;
    }

    // Pieces of four-connected figure pixels.
    int regions() const {
        std::vector<bool> seen(on_.size(), false);
        int found = 0;
        std::vector<std::pair<int, int>> stack;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                if (!at(x, y) || seen[index(x, y)]) continue;
                ++found;
                stack.assign(1, {x, y});
                seen[index(x, y)] = true;
                while (!stack.empty()) {
                    const auto [cx, cy] = stack.back();
                    stack.pop_back();
                    for (const auto& [nx, ny] : {std::pair{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}}) {
                        if (!at(nx, ny) || seen[index(nx, ny)]) continue;
                        seen[index(nx, ny)] = true;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
        return found;
    }

    // Background pixels within `radius` pixels of `centre`.
    int holesAround(Vec2 centre, float radius) const {
        int holes = 0;
        const int r = static_cast<int>(std::ceil(radius));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (static_cast<float>(dx * dx + dy * dy) > radius * radius) continue;
                if (!at(static_cast<int>(std::lround(centre.x)) + dx, static_cast<int>(std::lround(centre.y)) + dy))
                    ++holes;
            }
        return holes;
    }

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    int width_, height_;
    std::vector<bool> on_;
};

class RunnerFigureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string whyNot;
        renderer_ = render::OffscreenRenderer::create(kWidth, kHeight, whyNot).release();
        if (!renderer_) reason_ = new std::string(whyNot);
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
        delete reason_;
        reason_ = nullptr;
    }

    void SetUp() override {
        registerAllTypes();
        scene.setLayerName(8, "Navi");  // as the main scene names it, for the runner's guide
        // The figure alone: the character object of the runner prefab, with
        // its animator and meshes; nothing runs it but the test.
        const SceneObject player = data::prefab(scene, "runner/Player");
        figure = scene.instantiate(player.child("Character"));
        ASSERT_TRUE(figure);
        animator = figure.behaviour<Animator>();
        ASSERT_NE(animator, nullptr);
        scene.startPending();
    }

    // Into `state` by the game's own trigger.
    void enter(const std::string& trigger, const std::string& state) {
        animator->setTrigger(trigger);
        animator->advance(1.0f / 60.0f);
        ASSERT_EQ(animator->currentState(), state);
    }
    // On to `time` seconds of the current state, in frames.
    void advanceTo(float time) {
        while (animator->stateTime() < time - 1e-4f)
            animator->advance(std::min(1.0f / 60.0f, time - animator->stateTime()));
    }

    void placeCamera(const View& view) {
        if (!eye) {
            eye = scene.createObject("Eye");
            Camera& camera = eye.addBehaviour<Camera>();
            camera.fieldOfView = kFov;
            camera.nearClip = 0.1f;
            camera.farClip = 50.0f;
            camera.clearColor = kBackground;
            RenderSettings& s = scene.extension<RenderSettings>();
            s.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
            s.lightColor = {0.0f, 0.0f, 0.0f, 1.0f};
            s.fog = false;
            scene.startPending();
        }
        eye.setPosition(view.eye);
        eye.setRotation(math::lookRotation(kLookAt - view.eye));
    }

    Mask draw(const View& view) {
        placeCamera(view);
        renderer_->renderer().setQuality(render::QualityGovernor::kLevels.front());
        return Mask(renderer_->draw(scene), kWidth, kHeight);
    }

    // A world point in the picture, x from the left and y from the top, as
    // the renderer projects it; `radius` metres across the view become pixels.
    Vec2 project(const View& view, Vec3 point, float& radius) const {
        const glm::mat4 projection =
            glm::perspectiveLH_NO(glm::radians(kFov), static_cast<float>(kWidth) / kHeight, 0.1f, 50.0f);
        const glm::mat4 viewMatrix = glm::mat4_cast(glm::conjugate(math::lookRotation(kLookAt - view.eye))) *
                                     glm::translate(glm::mat4(1.0f), -view.eye);
        const auto toScreen = [&](Vec3 p) {
            const glm::vec4 clip = projection * viewMatrix * glm::vec4(p, 1.0f);
            const Vec2 ndc = Vec2(clip) / clip.w;
            return Vec2((ndc.x * 0.5f + 0.5f) * kWidth, (0.5f - ndc.y * 0.5f) * kHeight);
        };
        const Vec2 centre = toScreen(point);
        radius = glm::length(toScreen(point + Vec3(0.0f, radius, 0.0f)) - centre);
        return centre;
    }

    // The highest point any of the figure's meshes reaches, from each mesh's
    // box (capsules are two units tall), so at least as high as the mesh.
    float topOfFigure() const {
        float top = -1e9f;
        const std::function<void(SceneObject)> visit = [&](SceneObject o) {
            if (const auto* mesh = o.behaviour<MeshRenderer>()) {
                const float half = mesh->mesh == MeshShape::Capsule ? 1.0f : 0.5f;
                const glm::mat4 m = o.localToWorld();
                for (float x : {-0.5f, 0.5f})
                    for (float y : {-half, half})
                        for (float z : {-0.5f, 0.5f}) top = std::max(top, (m * glm::vec4(x, y, z, 1.0f)).y);
            }
            for (std::size_t i = 0; i < o.childCount(); ++i) visit(o.childAt(i));
        };
        visit(figure);
        return top;
    }

    static render::OffscreenRenderer* renderer_;
    static std::string* reason_;
    Scene scene;
    SceneObject figure;
    SceneObject eye;
    Animator* animator = nullptr;
};

render::OffscreenRenderer* RunnerFigureTest::renderer_ = nullptr;
std::string* RunnerFigureTest::reason_ = nullptr;

TEST_F(RunnerFigureTest, RunPoseIsOneClosedShapeAtEveryJoint) {
    if (!renderer_) GTEST_SKIP() << "no EGL display for off-screen drawing: " << *reason_;
    enter("Start", "Run");
    advanceTo(0.6f);  // past the blend from idle, at the loop's start
    for (int step = 0; step < 6; ++step) {
        advanceTo(animator->stateTime() + 0.1f);
        for (const View& view : kViews) {
            const Mask mask = draw(view);
            const std::string at = std::string(view.name) + " view, " + std::to_string(animator->stateTime()) + " s";
            ASSERT_GT(mask.count(), kWidth * kHeight / 50) << at << ": the figure is not in the picture";
            EXPECT_EQ(mask.eroded().regions(), 1) << at << ": the figure falls apart at a joint";
            if (std::string(view.name) != "side") continue;
            for (const char* joint : kJoints) {
                float radius = kJointRadius;
                const Vec2 centre = project(view, figure.findPath(joint).position(), radius);
                EXPECT_EQ(mask.holesAround(centre, radius), 0) << at << ": the joint of " << joint << " is open";
            }
        }
    }
}

TEST_F(RunnerFigureTest, SlidePoseStaysUnderTheBar) {
    // The underside of the slide piece's bar, a box on the piece's floor.
    const SceneObject bar = data::prefab(scene, "pieces/Sliding").child("Bar");
    ASSERT_TRUE(bar);
    const float underside = bar.localPosition().y - bar.localScale().y / 2.0f;
    enter("Start", "Run");
    advanceTo(0.6f);
    enter("Sliding", "Sliding");
    for (float time = 0.2f; time <= 1.3f; time += 0.25f) {
        advanceTo(time);
        EXPECT_LT(topOfFigure(), underside) << "at " << time << " s of the slide";
    }
}

}  // namespace
