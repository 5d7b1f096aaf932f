#include "engine/physics/Physics.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace engine;
using engine::render::OffscreenRenderer;

namespace {

constexpr int kWidth = 180;
constexpr int kHeight = 320;

struct Pixel {
    int r, g, b;
};

// One off-screen renderer for the whole suite: making a GL context is slow.
class DrawingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string whyNot;
        renderer_ = OffscreenRenderer::create(kWidth, kHeight, whyNot).release();
        if (!renderer_) reason_ = new std::string(whyNot);
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
        delete reason_;
        reason_ = nullptr;
    }
    void SetUp() override {
        if (!renderer_) GTEST_SKIP() << "no off-screen GL: " << *reason_;
    }

    // A camera at the origin looking along +z, with a plain background.
    SceneObject addCamera(ColorRGBA clear = {0.0f, 0.0f, 1.0f, 1.0f}) {
        SceneObject eye = scene.createObject("Camera");
        Camera& camera = eye.addBehaviour<Camera>();
        camera.clearColor = clear;
        return eye;
    }

    SceneObject addBox(const std::string& name, Vec3 position, ColorRGBA color, Vec3 scale = Vec3(1.0f)) {
        SceneObject box = scene.createObject(name);
        box.setLocalPosition(position);
        box.setLocalScale(scale);
        box.addBehaviour<MeshRenderer>().material.color = color;
        return box;
    }

    // Lights everything fully and evenly, so colours come out as set.
    void flatLight() {
        RenderSettings& s = scene.extension<RenderSettings>();
        s.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        s.lightColor = {0.0f, 0.0f, 0.0f, 1.0f};
    }

    void draw() {
        scene.startPending();
        pixels = renderer_->draw(scene);
    }

    // x from the left, y from the top.
    Pixel at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Pixel centre() const { return at(kWidth / 2, kHeight / 2); }

    static OffscreenRenderer* renderer_;
    static std::string* reason_;
    Scene scene;
    std::vector<std::uint8_t> pixels;
};

OffscreenRenderer* DrawingTest::renderer_ = nullptr;
std::string* DrawingTest::reason_ = nullptr;

bool isRed(Pixel p) { return p.r > 150 && p.g < 60 && p.b < 60; }
bool isBlue(Pixel p) { return p.b > 200 && p.r < 30 && p.g < 30; }

TEST_F(DrawingTest, RedCubeInFrontOfBlueBackground) {
    addCamera();
    addBox("Cube", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    draw();
    EXPECT_TRUE(isRed(centre())) << centre().r << "," << centre().g << "," << centre().b;
    EXPECT_TRUE(isBlue(at(2, 2)));
    EXPECT_TRUE(isBlue(at(kWidth - 3, kHeight - 3)));
    EXPECT_EQ(renderer_->renderer().sceneRenderer().lastFrame().drawn, 1);
}

}  // namespace
