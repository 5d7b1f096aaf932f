/*
 * Draws small scenes into an off-screen picture and checks the pixels that come back, along with
 * the renderer's own counts of what it drew. A test fills the fixture's scene through the helpers,
 * calls draw(), which stores the picture in `pixels`, and reads it back through at(), atCanvas()
 * and countIn(). The renderer is shared by the fixture's tests and keeps its settings between
 * them, so SetUp() puts quality and light back to a known start, while the scene is new for each
 * test. Colours are judged by thresholds or small tolerances, except where two pictures from the
 * same run are compared byte by byte. The last case stands outside the fixture because it needs a
 * renderer of its own for OpenGL ES. Without an EGL display the tests skip instead of failing.
 */
#include "engine/physics/Physics.h"
#include "engine/render/DrawingThread.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/QualityGovernor.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

using namespace engine;
using engine::render::OffscreenRenderer;

namespace {

// Several tests name picture rows and columns outright, such as row 268 or the square from 40,110
// to 140,210, so a change of size means working those out again.
constexpr int kWidth = 180;
constexpr int kHeight = 320;

// Holds the channels as int so that differences can go below zero and values print as numbers, not
// characters. The picture's fourth byte is left out.
struct Pixel {
    int r, g, b;
};

// Lets a failing check print the pixel it saw, as in `<< centre()`.
std::ostream& operator<<(std::ostream& out, Pixel p) { return out << "(" << p.r << ", " << p.g << ", " << p.b << ")"; }

// The colour tests leave gaps between them on purpose: an edge pixel of (128, 0, 128) is neither
// red nor blue, so a blended pixel cannot pass for a plain one.
bool isRed(Pixel p) { return p.r > 150 && p.g < 60 && p.b < 60; }
bool isBlue(Pixel p) { return p.b > 200 && p.r < 30 && p.g < 30; }
bool isGreen(Pixel p) { return p.g > 150 && p.r < 60 && p.b < 60; }
bool isBlack(Pixel p) { return p.r < 8 && p.g < 8 && p.b < 8; }

// One off-screen renderer for the whole suite: making a GL context is slow.
class DrawingTest : public ::testing::Test {
protected:
    // GoogleTest runs this once before the suite's first test. Either renderer_ or reason_ is set
    // afterwards, not both, and the fixture owns whichever it is until TearDownTestSuite(). A
    // failure is only noted here; SetUp() turns it into a skip for each test.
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
        // A skip in SetUp() also keeps the test's body from running, so the tests may use
        // renderer_ without checking it. reason_ is read only on this path, where it is known to
        // be set.
        if (!renderer_) GTEST_SKIP() << "no EGL display for off-screen drawing: " << *reason_;
        // Some tests lower the quality of the shared renderer, and this keeps the change from
        // reaching the next test.
        renderer_->renderer().setQuality(render::QualityGovernor::kLevels.front());
        // Full, even light, so that colours come out as they are set.
        RenderSettings& s = scene.extension<RenderSettings>();
        // With white ambient and a black sun, a surface shows its material colour unchanged: red
        // 1.0 arrives as 255. Tests about light overwrite these values after SetUp().
        s.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        s.lightColor = {0.0f, 0.0f, 0.0f, 1.0f};
    }

    // A camera at `position` looking along +z, with a plain background.
    Camera& addCamera(const std::string& name = "Camera", ColorRGBA clear = {0.0f, 0.0f, 1.0f, 1.0f},
                      Vec3 position = Vec3(0.0f)) {
        // The object and its camera belong to the scene; the returned reference is good until that
        // object is destroyed. The default blue background is what the isBlue() checks look for.
        SceneObject eye = scene.createObject(name);
        eye.setLocalPosition(position);
        Camera& camera = eye.addBehaviour<Camera>();
        camera.clearColor = clear;
        return camera;
    }

    // A camera whose sky is plain blue from top to bottom.
    Camera& addBlueSkyCamera() {
        Camera& camera = addCamera();
        camera.skyGradient = true;
        camera.skyTop = {0.0f, 0.0f, 1.0f, 1.0f};
        camera.skyBottom = {0.0f, 0.0f, 1.0f, 1.0f};
        return camera;
    }

    // The position is the shape's centre and the scale its full size, so a box of scale 1 at z = 4
    // has its front face at z = 3.5. The returned reference belongs to the scene, and tests change
    // the material through it between draws.
    MeshRenderer& addShape(const std::string& name, Vec3 position, ColorRGBA color, MeshShape mesh = MeshShape::Box,
                           Vec3 scale = Vec3(1.0f)) {
        SceneObject object = scene.createObject(name);
        object.setLocalPosition(position);
        object.setLocalScale(scale);
        MeshRenderer& r = object.addBehaviour<MeshRenderer>();
        r.mesh = mesh;
        r.material.color = color;
        return r;
    }

    // Objects may be added between two calls, since pending behaviours are started each time
    // before drawing. Each call replaces `pixels`, so a test that compares two pictures must copy
    // the first.
    void draw() {
        scene.startPending();
        pixels = renderer_->draw(scene);
    }

    // x from the left, y from the top.
    Pixel at(int x, int y) const {
        // Four bytes per pixel, rows from the top: at(2, 2) starts at byte (2 * 180 + 2) * 4 =
        // 1448. There is no range check, so x must be below kWidth and y below kHeight.
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Pixel centre() const { return at(kWidth / 2, kHeight / 2); }
    // A canvas point (centre origin, y up) in picture pixels.
    Pixel atCanvas(float x, float y) const {
        // The canvas of 640 by 1136 is fitted whole into the picture, so the smaller ratio counts:
        // 180 / 640 = 0.28125. The canvas point (195, 195) lies 54.8 pixels from the centre both
        // ways and lands on pixel (144, 105).
        const float scale = std::min(kWidth / 640.0f, kHeight / 1136.0f);
        return at(static_cast<int>(kWidth / 2 + x * scale), static_cast<int>(kHeight / 2 - y * scale));
    }
    // The right and bottom bounds are left out of the range, and a range with no rows or columns
    // counts 0, which some table-driven tests rely on. The test is a plain function pointer, so a
    // lambda passed here must capture nothing.
    int countIn(int x0, int y0, int x1, int y1, bool (*test)(Pixel)) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }

    // These counts belong to the latest picture, so they are read after draw() and before the next
    // one.
    const render::SceneRenderer::Stats& stats() const { return renderer_->renderer().sceneRenderer().lastFrame(); }

    static OffscreenRenderer* renderer_;
    static std::string* reason_;
    // GoogleTest builds a new fixture object for every test, so this scene starts empty each time,
    // unlike the static renderer above.
    Scene scene;
    std::vector<std::uint8_t> pixels;
};

OffscreenRenderer* DrawingTest::renderer_ = nullptr;
std::string* DrawingTest::reason_ = nullptr;

TEST_F(DrawingTest, RedCubeInFrontOfBlueBackground) {
    addCamera();
    // The numbers in this suite fit a vertical field of view of 60 degrees. The front face at z =
    // 3.5 then reaches about 40 pixels from the centre each way, which leaves the corners to the
    // background.
    addShape("Cube", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    draw();
    EXPECT_TRUE(isRed(centre())) << centre();
    EXPECT_TRUE(isBlue(at(2, 2))) << at(2, 2);
    EXPECT_TRUE(isBlue(at(kWidth - 3, kHeight - 3))) << at(kWidth - 3, kHeight - 3);
    EXPECT_EQ(stats().drawn, 1);
}

TEST_F(DrawingTest, CullingMaskDecidesWhichLayersAppear) {
    Camera& camera = addCamera();
    MeshRenderer& guide = addShape("Guide", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    // Layer n answers to bit n of the mask, so this shape shows only to cameras with bit 8 set.
    guide.object().setLayer(8);
    struct Case {
        std::uint32_t mask;
        bool seen;
    };
    // In turn: every layer, every layer but 8, layer 8 alone, and layer 0 alone. The last shows
    // that a mask with some other bit set does not let the shape in.
    for (const Case& c : {Case{0xffffffffu, true}, Case{~(1u << 8), false}, Case{1u << 8, true}, Case{1u, false}}) {
        camera.cullingMask = c.mask;
        draw();
        EXPECT_EQ(isRed(centre()), c.seen) << "mask " << std::hex << c.mask << ": " << centre();
        // A hidden shape must leave the background behind, so a picture that failed to draw at all
        // does not pass for a hidden one.
        EXPECT_EQ(isBlue(centre()), !c.seen) << "mask " << std::hex << c.mask;
    }
}

TEST_F(DrawingTest, SwitchedOffCameraDrawsNothing) {
    Camera& camera = addCamera();
    addShape("Cube", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    // It is the camera's object that is switched off, not the camera itself. With no camera left,
    // not even the blue background is painted and all 180 * 320 pixels stay black.
    camera.object().setActive(false);
    draw();
    EXPECT_EQ(countIn(0, 0, kWidth, kHeight, isBlack), kWidth * kHeight);
    EXPECT_EQ(stats().cameras, 0);
}

TEST_F(DrawingTest, CamerasDrawInDepthOrderOverTheFirstOnesBackground) {
    // Made in the opposite order to their depths.
    Camera& front = addCamera("Front", {0.0f, 1.0f, 0.0f, 1.0f});
    // The higher depth draws later although this camera was made first. Its green background must
    // not appear, as it would wipe out the first camera's view.
    front.depth = 5;
    front.cullingMask = 1u << 9;
    Camera& back = addCamera("Back", {0.0f, 0.0f, 1.0f, 1.0f});
    back.depth = 0;
    back.cullingMask = 1u;
    addShape("Red", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    // Behind the red cube, yet the front camera draws it afterwards with
    // fresh depth, so it shows over the cube.
    addShape("White", {0.0f, 0.0f, 8.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, MeshShape::Box, {0.5f, 0.5f, 0.5f})
        .object()
        .setLayer(9);
    draw();
    EXPECT_TRUE(isBlue(at(2, 2))) << "the first camera paints the background: " << at(2, 2);
    const Pixel c = centre();
    EXPECT_TRUE(c.r > 200 && c.g > 200 && c.b > 200) << "the later camera draws over: " << c;
    // The white box is half as large and twice as far off, so it reaches only about 9 pixels from
    // the centre. Thirty rows down is past it but still on the red cube, which reaches about 40.
    EXPECT_TRUE(isRed(at(kWidth / 2, kHeight / 2 + 30))) << at(kWidth / 2, kHeight / 2 + 30);
    EXPECT_EQ(stats().cameras, 2);
}

TEST_F(DrawingTest, APictureHandedOverIsDrawnAsPreparedWhileTheNextIsPrepared) {
    Camera& camera = addCamera();
    MeshRenderer& cube = addShape("Cube", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    MeshRenderer& glass = addShape("Glass", {0.0f, -1.0f, 3.0f}, {0.0f, 1.0f, 0.0f, 0.5f});
    // The glass blends in the first state and has full alpha in the second, so the pictures depend
    // on material values as well as on positions.
    glass.material.transparent = true;
    // Two states of the scene, and their pictures drawn the plain way.
    const auto firstState = [&] {
        cube.object().setLocalPosition({0.0f, 0.0f, 4.0f});
        glass.material.color = {0.0f, 1.0f, 0.0f, 0.5f};
        camera.clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
    };
    const auto secondState = [&] {
        cube.object().setLocalPosition({1.0f, 0.5f, 4.0f});
        glass.material.color = {1.0f, 1.0f, 1.0f, 1.0f};
        camera.clearColor = {1.0f, 1.0f, 0.0f, 1.0f};
    };
    // The second state is drawn first so that the scene is left in the first one, which is what
    // the prepare() call further down needs.
    secondState();
    draw();
    const std::vector<std::uint8_t> second = pixels;
    firstState();
    draw();
    const std::vector<std::uint8_t> first = pixels;
    // If both states gave the same picture, the comparisons at the end could not tell a mixed-up
    // picture from a right one.
    ASSERT_FALSE(first == second);

    // The window's way: each picture drawn on the drawing thread while the
    // game goes on and prepares the next.
    render::Renderer& renderer = renderer_->renderer();
    std::vector<std::uint8_t> shownFirst, shownSecond;
    renderer.prepare(scene, kWidth, kHeight);
    renderer.handOver();
    {
        const render::OffscreenContext& context = renderer_->context();
        // The callback takes the GL context on the calling thread or lets it go, which is how the
        // context moves to the drawing thread. It holds `context` by reference, so `context` is
        // declared first and outlives the thread.
        render::DrawingThread drawing([&context](bool current) { return context.setCurrent(current); });
        EXPECT_TRUE(drawing.threaded());
        // The job writes shownFirst on the drawing thread, so this thread must not read it before
        // a wait().
        drawing.post([&] { shownFirst = renderer_->drawPrepared(); });
        secondState();
        // The first picture may still be drawing at this moment. The changed scene must therefore
        // not reach it, and preparing cannot count on having the GL context on this thread.
        renderer.prepare(scene, kWidth, kHeight);
        // The first picture has to be finished before the next is handed over, or the drawing
        // thread could still be using it during the exchange.
        drawing.wait();
        renderer.handOver();
        // What was drawn goes before its picture is.
        scene.destroy(cube.object());
        scene.destroy(camera.object());
        // The objects are gone after this, so `cube` and `camera`, and the two state lambdas that
        // use them, must not be touched again. The second picture is posted only now, which shows
        // that it needs nothing from the scene.
        scene.destroyPending();
        drawing.post([&] { shownSecond = renderer_->drawPrepared(); });
        drawing.wait();
    }
    EXPECT_TRUE(shownFirst == first) << "the first picture as it was prepared";
    EXPECT_TRUE(shownSecond == second) << "the second picture as it was prepared";

    // The drawing thread ended with the block above, so this thread can use the renderer directly
    // again.
    draw();
    EXPECT_TRUE(isBlack(centre())) << "the next picture has no camera: " << centre();
}

TEST_F(DrawingTest, ASeeThroughShapeAfterAnOpaqueOneOfTheSameShapeStillBlends) {
    addCamera();
    // Patterned like the see-through one would be, and nothing casts a
    // shadow between them: the two could have shared one draw call.
    MeshRenderer& wall = addShape("Wall", {0.0f, 2.5f, 6.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    wall.material.texture = TexturePattern::Stripes;
    MeshRenderer& glass = addShape("Glass", {0.0f, 0.0f, 4.0f}, {0.0f, 1.0f, 0.0f, 0.5f});
    glass.material.transparent = true;
    glass.material.texture = TexturePattern::Stripes;
    draw();
    // The wall's lower edge is about 100 rows above the centre, so what lies behind the glass here
    // is plain blue background.
    const Pixel c = centre();
    EXPECT_GT(c.b, std::max(c.r, c.g) + 60) << "the blue background shows through the glass: " << c;
    EXPECT_EQ(stats().calls, 3) << "the wall, its edges' fins, the glass";
}

TEST_F(DrawingTest, TintMultipliesAndLetsTheBackgroundThrough) {
    addCamera();
    MeshRenderer& area = addShape("Area", {0.0f, 0.0f, 4.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    // The tint is found by its name and multiplies the material's white. Its alpha of 0.5 makes
    // the shape blend although `transparent` is not set: red and blue both come to 0.5 * 255,
    // about 128, and green to 0.
    area.material.setColor("_TintColor", {1.0f, 0.0f, 0.0f, 0.5f});
    draw();
    const Pixel tinted = centre();
    EXPECT_NEAR(tinted.r, 128, 12) << tinted;
    EXPECT_LT(tinted.g, 12) << tinted;
    EXPECT_NEAR(tinted.b, 128, 12) << "half of the blue shows through: " << tinted;

    area.material.colors.clear();
    draw();
    // Green tells the two apart, since neither the blue background nor the red tint has any.
    EXPECT_GT(centre().g, 240) << "without the tint it is opaque white again";
}

TEST_F(DrawingTest, SunLightsTheSideItFallsOn) {
    addCamera();
    addShape("Ball", {0.0f, 0.0f, 4.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, MeshShape::Sphere);
    RenderSettings& s = scene.extension<RenderSettings>();
    // Ambient and sun add up to 1.0, so a point that faces the light reaches full white, and one
    // turned away keeps 0.2 * 255 = 51.
    s.ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    s.lightColor = {0.8f, 0.8f, 0.8f, 1.0f};
    // The direction is the way the light travels, not the way to the sun.
    s.lightDirection = {0.0f, 0.0f, 1.0f};  // from behind the camera onto the ball
    draw();
    EXPECT_GT(centre().r, 235) << "facing the light: " << centre();
    s.lightDirection = {0.0f, 0.0f, -1.0f};  // from behind the ball
    draw();
    EXPECT_NEAR(centre().r, 51, 8) << "ambient only: " << centre();
}

TEST_F(DrawingTest, FogHidesWhatIsFarAway) {
    addCamera();
    addShape("Far", {0.0f, 0.0f, 40.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, MeshShape::Box, Vec3(10.0f));
    RenderSettings& s = scene.extension<RenderSettings>();
    s.fogColor = {0.0f, 1.0f, 0.0f, 1.0f};
    s.fogStart = 5.0f;
    s.fogEnd = 20.0f;
    draw();
    // The fog's colour and distances are already set here, but without the `fog` switch they must
    // change nothing.
    EXPECT_TRUE(isRed(centre())) << "fog off: " << centre();
    // The box's front face is at z = 35, past the fog's end at 20, so the fog colour replaces the
    // red completely.
    s.fog = true;
    draw();
    EXPECT_TRUE(centre().g > 240 && centre().r < 15) << "fog on: " << centre();
}

TEST_F(DrawingTest, CheckerPatternShowsBothColours) {
    addCamera();
    MeshRenderer& board = addShape("Board", {0.0f, 0.0f, 3.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, MeshShape::Quad, Vec3(2.0f));
    board.material.texture = TexturePattern::Checker;
    // The white fields show that this colour stands in place of the material's red; multiplied
    // with it, they would come out red.
    board.material.textureColor = {1.0f, 1.0f, 1.0f, 1.0f};
    board.material.textureScale = {2.0f, 2.0f};
    draw();
    const auto isWhite = [](Pixel p) { return p.r > 240 && p.g > 240 && p.b > 240; };
    // The board is wider than the picture, so the whole square of 100 by 100 pixels lies on it.
    // Each colour must fill more than a fifth of it, which leaves room for blurred borders between
    // the fields.
    const int red = countIn(40, 110, 140, 210, isRed);
    const int white = countIn(40, 110, 140, 210, +isWhite);
    EXPECT_GT(red, 2000);
    EXPECT_GT(white, 2000);
}

TEST_F(DrawingTest, ShadowDarkensTheGroundBelowACaster) {
    Camera& camera = addCamera("Camera", {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 6.0f, -6.0f});
    // From (0, 6, -6), turned down by 45 degrees, the camera looks straight at the origin, where
    // the ground's top face lies at y = 0.
    camera.object().setLocalEulerAngles({45.0f, 0.0f, 0.0f});
    MeshRenderer& ground =
        addShape("Ground", {0.0f, -0.1f, 0.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, MeshShape::Box, {12.0f, 0.2f, 12.0f});
    ground.object().addBehaviour<Collider>();
    MeshRenderer& ball = addShape("Ball", {0.0f, 2.5f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, MeshShape::Sphere);
    draw();
    // This copy is the same view without the shadow, and every later difference is measured
    // against it.
    const std::vector<std::uint8_t> without = pixels;
    ball.castShadow = true;
    draw();
    EXPECT_EQ(stats().shadows, 1);
    int darkest = 0, brightest = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // Green is compared because the red ball has none: a change there comes from the ground,
        // whose green is 0.8 * 255 = 204. The bytes are widened first so that darkening gives a
        // negative number.
        const int change = static_cast<int>(pixels[i + 1]) - static_cast<int>(without[i + 1]);
        darkest = std::min(darkest, change);
        brightest = std::max(brightest, change);
    }
    EXPECT_LT(darkest, -40) << "the ground under the ball is darker";
    // One step is allowed for rounding.
    EXPECT_LE(brightest, 1) << "a shadow only darkens";

    renderer_->renderer().setQuality(render::QualityGovernor::kLevels.back());
    draw();
    EXPECT_EQ(stats().shadows, 0) << "the lowest quality draws no shadows";
}

TEST_F(DrawingTest, LabelIsDrawnWhereItSitsOnTheCanvas) {
    SceneObject ui = scene.createObject("UI");
    SceneObject title = scene.createObject("Title", ui);
    title.setLocalPosition({0.0f, 300.0f, 0.0f});
    TextLabel& label = title.addBehaviour<TextLabel>();
    label.text = "HELLO";
    label.fontSize = 80.0f;
    draw();
    // No camera: black everywhere the label is not.
    const float scale = std::min(kWidth / 640.0f, kHeight / 1136.0f);
    // The letters are 80 canvas units high around y = 300, so they lie between 260 and 340. That
    // is rows 64 to 86 of the picture, counted from the top.
    const int top = static_cast<int>(kHeight / 2 - 340 * scale), bottom = static_cast<int>(kHeight / 2 - 260 * scale);
    const auto lit = [](Pixel p) { return p.r > 128; };
    EXPECT_GT(countIn(30, top, 150, bottom, +lit), 60) << "the label's letters";
    EXPECT_EQ(countIn(0, kHeight / 2, kWidth, kHeight, +lit), 0) << "nothing below the middle";

    ui.setAlpha(0.0f);
    draw();
    EXPECT_EQ(countIn(0, 0, kWidth, kHeight, +lit), 0) << "faded out with its parent";
    // The alpha is put back so that the switched-off object alone can explain the empty picture
    // below.
    ui.setAlpha(1.0f);
    title.setActive(false);
    draw();
    EXPECT_EQ(countIn(0, 0, kWidth, kHeight, +lit), 0) << "switched off";
}

// The second prepare() replaces a picture that was not drawn. The glyphs baked for that lost
// picture must still be uploaded, or the label would come out blank.
TEST_F(DrawingTest, GlyphsBakedForAPictureShowEvenWhenItIsPreparedTwice) {
    SceneObject object = scene.createObject("Sign");
    TextLabel& label = object.addBehaviour<TextLabel>();
    // The shared renderer may already hold glyphs that other tests used, and then the first
    // prepare() would have nothing to bake. No other label in the suite may use these characters.
    label.text = "\u00a7\u00b6\u00a7";  // glyphs no other case of the suite bakes
    label.fontSize = 120.0f;
    // draw() is not used here, so the label has to be started by hand.
    scene.startPending();
    render::Renderer& renderer = renderer_->renderer();
    renderer.prepare(scene, kWidth, kHeight);  // bakes them
    renderer.prepare(scene, kWidth, kHeight);  // nothing new to bake
    renderer.handOver();
    pixels = renderer_->drawPrepared();
    const auto lit = [](Pixel p) { return p.r > 128; };
    EXPECT_GT(countIn(0, 0, kWidth, kHeight, +lit), 100) << "the glyphs reached the atlas's texture";
}

TEST_F(DrawingTest, LabelColourRunsKeepTheirColours) {
    SceneObject object = scene.createObject("Score");
    TextLabel& label = object.addBehaviour<TextLabel>();
    label.text = "[ff0000]MMM[-][00ff00]MMM[-]";
    label.fontSize = 100.0f;
    draw();
    const auto green = [](Pixel p) { return p.g > 150 && p.r < 60; };
    // Both runs have the same three letters and the label is centred, so red gives way to green at
    // column 90. The checks for the wrong colour allow 4 columns past that seam, where the two may
    // touch.
    const int middle = kWidth / 2;
    EXPECT_GT(countIn(0, 140, middle, 180, isRed), 40);
    EXPECT_EQ(countIn(0, 140, middle - 4, 180, +green), 0);
    EXPECT_GT(countIn(middle, 140, kWidth, 180, +green), 40);
    EXPECT_EQ(countIn(middle + 4, 140, kWidth, 180, isRed), 0);
}

TEST_F(DrawingTest, SpriteShapesCoverWhatTheyShow) {
    struct Case {
        SpriteShape shape;
        bool centre, corner;
    };
    for (const Case& c : {Case{SpriteShape::Rect, true, true}, Case{SpriteShape::Circle, true, false},
                          Case{SpriteShape::RoundRect, true, false}, Case{SpriteShape::Heart, true, false},
                          Case{SpriteShape::Pause, false, false}}) {
        // Each case gets a scene of its own, so no sprite of an earlier case shows. The picture
        // still goes into `pixels`, because atCanvas() reads from there.
        Scene fresh;
        SceneObject object = fresh.createObject("Sprite");
        SpriteWidget& sprite = object.addBehaviour<SpriteWidget>();
        sprite.color = {1.0f, 0.0f, 0.0f, 1.0f};
        // The sprite reaches 200 units from its centre, so (195, 195) is just inside its corner
        // and (230, 0) is outside. The circle misses the corner because that point is about 276
        // units away; the pause sign misses the centre because the gap between its bars lies
        // there.
        sprite.size = {400.0f, 400.0f};
        sprite.shape = c.shape;
        fresh.startPending();
        pixels = renderer_->draw(fresh);
        EXPECT_EQ(isRed(atCanvas(0.0f, 0.0f)), c.centre) << static_cast<int>(c.shape) << atCanvas(0.0f, 0.0f);
        EXPECT_EQ(isRed(atCanvas(195.0f, 195.0f)), c.corner) << static_cast<int>(c.shape);
        EXPECT_TRUE(isBlack(atCanvas(230.0f, 0.0f))) << "nothing beyond its size";
    }
}

TEST_F(DrawingTest, SpriteAlphaAndScaleFollowItsObject) {
    SceneObject panel = scene.createObject("Panel");
    SceneObject object = scene.createObject("Sprite", panel);
    object.setLocalPosition({100.0f, 0.0f, 0.0f});
    SpriteWidget& sprite = object.addBehaviour<SpriteWidget>();
    sprite.color = {1.0f, 1.0f, 1.0f, 1.0f};
    sprite.size = {100.0f, 100.0f};
    // The parent scales the child's position as well as its size, so the sprite covers x from 100
    // to 300 and y from -100 to 100. The point (280, 80) is inside and (80, 0) is just left of it.
    // White at the parent's alpha of 0.5 over black gives 128.
    panel.setLocalScale({2.0f, 2.0f, 1.0f});
    panel.setAlpha(0.5f);
    draw();
    // Scaled with its parent: centred at 200 and 200 wide.
    EXPECT_NEAR(atCanvas(200.0f, 0.0f).r, 128, 6);
    EXPECT_NEAR(atCanvas(280.0f, 80.0f).r, 128, 6);
    EXPECT_TRUE(isBlack(atCanvas(80.0f, 0.0f)));
}

// The contexts share one EGL display; one that closes leaves it open for
// the others, and only the last one closes it.
TEST_F(DrawingTest, AContextThatClosesLeavesTheOthersDrawing) {
    {
        // The second renderer is destroyed at the end of this block, so its context is already
        // closed when the display is asked about below.
        std::string whyNot;
        std::unique_ptr<OffscreenRenderer> other = OffscreenRenderer::create(kWidth, kHeight, whyNot);
        ASSERT_NE(other, nullptr) << whyNot;
    }
    EXPECT_TRUE(render::OffscreenContext::displayOpen());
    addCamera();
    addShape("Cube", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    draw();
    EXPECT_TRUE(isRed(centre())) << centre();
    EXPECT_TRUE(isBlue(at(4, 4))) << at(4, 4);
}

TEST_F(DrawingTest, FullScreenLayerHidesOrShowsTheViewByItsAlpha) {
    addCamera();
    addShape("Cube", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    SceneObject mask = scene.createObject("Mask");
    SpriteWidget& sprite = mask.addBehaviour<SpriteWidget>();
    sprite.color = {0.0f, 1.0f, 0.0f, 1.0f};
    // 2400 canvas units are 675 pixels, more than the picture in both directions, so this sprite
    // hides everything when it is opaque.
    sprite.size = {2400.0f, 2400.0f};
    struct Case {
        float alpha;
        int cubesDrawn;
        Pixel centre;  // expected, within a few steps
    };
    // An opaque layer spares the cube altogether. At alpha 0.5, green over the red cube gives
    // (128, 128, 0), and at 0 the cube shows unchanged. The cube counts as drawn in both of those
    // cases.
    for (const Case& c : {Case{1.0f, 0, {0, 255, 0}}, Case{0.5f, 1, {128, 128, 0}}, Case{0.0f, 1, {255, 0, 0}}}) {
        mask.setAlpha(c.alpha);
        draw();
        EXPECT_EQ(stats().drawn, c.cubesDrawn) << "alpha " << c.alpha;
        EXPECT_NEAR(centre().r, c.centre.r, 4) << "alpha " << c.alpha << ": " << centre();
        EXPECT_NEAR(centre().g, c.centre.g, 4) << "alpha " << c.alpha << ": " << centre();
        EXPECT_NEAR(at(2, 2).b, c.alpha >= 1.0f ? 0 : 255 * (1.0f - c.alpha), 4) << "the background, alpha " << c.alpha;
    }
    // A turned or smaller layer covers only part of the screen: the view is drawn.
    mask.setAlpha(1.0f);
    // 400 units are about 112 pixels, so the corners are free again and the view is needed,
    // although the layer still hides the cube in the middle.
    sprite.size = {400.0f, 400.0f};
    draw();
    EXPECT_EQ(stats().drawn, 1);
    EXPECT_TRUE(isBlue(at(2, 2))) << at(2, 2);
}

TEST_F(DrawingTest, SkyShowsOnlyWhereNothingCoversIt) {
    addBlueSkyCamera();
    addShape("Cube", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    draw();
    EXPECT_TRUE(isRed(centre())) << "the sky, drawn after the cube, stays behind it: " << centre();
    EXPECT_TRUE(isBlue(at(2, 2))) << at(2, 2);
    EXPECT_TRUE(isBlue(at(kWidth - 3, kHeight - 3))) << "every uncovered pixel is sky" << at(kWidth - 3, kHeight - 3);
}

// The sky's cells that a box hides whole are not drawn at all; every
// pixel a box does not hide still shows the sky.
TEST_F(DrawingTest, SkyCellsABoxHidesWholeAreLeftOut) {
    addBlueSkyCamera();
    MeshRenderer& wall =
        addShape("Wall", {0.0f, -5.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, MeshShape::Box, {20.0f, 10.0f, 0.5f});
    draw();
    // The sky is a grid of 12 by 20 cells, each 16 rows high. The wall's top is level with the
    // eye, so it hides the lower 10 rows of cells and about 120 of 240 remain. The limit of 160
    // leaves room for cells at the border.
    const int allCells = stats().skyCells;
    EXPECT_GT(allCells, 0);
    EXPECT_LT(allCells, 12 * 20 * 2 / 3) << "the cells under the horizon are hidden";
    // The rows next to the wall's upper edge are not checked, as colours may mix there.
    EXPECT_EQ(countIn(0, 0, kWidth, kHeight / 2 - 2, [](Pixel p) { return !isBlue(p); }), 0) << "sky above";
    EXPECT_EQ(countIn(0, kHeight / 2 + 2, kWidth, kHeight, [](Pixel p) { return !isRed(p); }), 0) << "wall below";
    // Centred on the eye, the wall reaches far past every side of the picture, so not one sky cell
    // is needed.
    wall.object().setLocalPosition({0.0f, 0.0f, 4.0f});
    draw();
    EXPECT_EQ(stats().skyCells, 0);
    EXPECT_EQ(countIn(0, 0, kWidth, kHeight, [](Pixel p) { return !isRed(p); }), 0);
}

// The ground is a plane, drawn from both sides: the sky cells it hides whole
// are left out whichever side of it the eye is on.
TEST_F(DrawingTest, SkyCellsAPlaneHidesWholeAreLeftOutFromEitherSide) {
    addBlueSkyCamera();
    scene.extension<RenderSettings>().fog = false;
    MeshRenderer& plane =
        addShape("Ground", {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, MeshShape::Plane, {400.0f, 1.0f, 400.0f});
    // The eye is at height 0, so the plane fills the lower half of the picture in the first case
    // and the upper half in the second. A finite plane stops a little short of the horizon, so the
    // 8 rows on either side of the middle are not checked.
    const struct {
        const char* where;
        float height;
        int skyFrom, skyTo;  // rows
    } cases[] = {{"below the eye", -1.0f, 0, kHeight / 2 - 8}, {"above the eye", 1.0f, kHeight / 2 + 8, kHeight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        plane.object().setLocalPosition({0.0f, c.height, 0.0f});
        draw();
        EXPECT_GT(stats().skyCells, 0);
        EXPECT_LT(stats().skyCells, 12 * 20 * 2 / 3) << "the cells on the plane's side are hidden";
        EXPECT_EQ(countIn(0, c.skyFrom, kWidth, c.skyTo, [](Pixel p) { return !isBlue(p); }), 0) << "sky";
        // The plane has the half that the sky does not: rows 168 to 320 when the sky starts at row
        // 0, otherwise rows 0 to 152.
        const int planeFrom = c.skyFrom == 0 ? kHeight / 2 + 8 : 0,
                  planeTo = c.skyFrom == 0 ? kHeight : kHeight / 2 - 8;
        EXPECT_EQ(countIn(0, planeFrom, kWidth, planeTo, [](Pixel p) { return isBlue(p); }), 0) << "the plane";
    }
}

// The ground is drawn only within the part of the screen where the boxes in
// front of it leave it showing; a box behind it hides none of it.
TEST_F(DrawingTest, TheGroundIsDrawnOnlyWhereNoBoxBeforeItHidesIt) {
    addBlueSkyCamera();
    scene.extension<RenderSettings>().fog = false;
    addShape("Ground", {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, MeshShape::Plane, {400.0f, 1.0f, 400.0f});
    // Its place and size here do not matter, since each case sets both before drawing.
    MeshRenderer& box = addShape("Box", {}, {0.0f, 1.0f, 0.0f, 1.0f});
    const struct {
        const char* where;
        Vec3 position, scale;
        bool clipped;
        int boxFrom;  // the row where the box starts to show below the ground, to the bottom
    } cases[] = {
        {"in front, across the foot of the screen", {0.0f, -0.7f, 1.0f}, {20.0f, 0.6f, 0.2f}, true, 268},
        {"beneath the ground", {0.0f, -3.0f, 6.0f}, {20.0f, 1.0f, 4.0f}, false, kHeight},
        {"in front, across the ground's half of the screen",
         {0.0f, -0.5f, 1.0f},
         {20.0f, 1.0f, 0.2f},
         true,
         kHeight / 2 + 2},
        {"in front, across the whole screen", {0.0f, 0.0f, 1.0f}, {20.0f, 20.0f, 0.2f}, true, 0},
    };
    // Keeps the number of draw calls from the case that still shows ground, for the comparison
    // after the loop.
    int callsWithGround = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        box.object().setLocalPosition(c.position);
        box.object().setLocalScale(c.scale);
        draw();
        // The box beneath the ground lies farther from the eye and must not narrow it. The other
        // boxes stand nearer and do.
        EXPECT_EQ(stats().clippedPlanes, c.clipped ? 1 : 0);
        EXPECT_EQ(countIn(0, 0, kWidth, std::min(c.boxFrom, kHeight / 2 - 4), [](Pixel p) { return !isBlue(p); }), 0)
            << "sky";
        EXPECT_EQ(countIn(0, kHeight / 2 + 6, kWidth, std::max(c.boxFrom - 8, kHeight / 2 + 6),
                          [](Pixel p) { return !isRed(p); }),
                  0)
            << "the ground";
        // For the box across the whole screen boxFrom is 0, so the sky and ground ranges above are
        // empty and this check covers every pixel. For the one beneath the ground it is kHeight,
        // so this range is empty instead.
        EXPECT_EQ(countIn(0, c.boxFrom, kWidth, kHeight, [](Pixel p) { return !isGreen(p); }), 0) << "the box";
        // 268 marks the first case. Its box shows from about row 261, and the ground is checked
        // only down to row 260, so the blurred edge falls between the two checks.
        if (c.boxFrom == 268) callsWithGround = stats().calls;
    }
    // stats() still describes the last case, so the box that covers the whole screen must stay
    // last in the table.
    EXPECT_LT(stats().calls, callsWithGround) << "a ground hidden whole is not drawn";
}

// Fogged ground far away takes the fog's colour; the sky just above the
// horizon must take the same, or a band shows where ground and sky meet.
TEST_F(DrawingTest, SkyAndFogMeetAtTheHorizon) {
    Camera& camera = addCamera("Camera", {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    camera.skyGradient = true;
    camera.skyTop = {0.1f, 0.3f, 0.9f, 1.0f};
    camera.skyBottom = {0.5f, 0.7f, 1.0f, 1.0f};
    camera.skyClouds = {1.0f, 1.0f, 1.0f, 0.8f};
    camera.skySun = {1.0f, 0.9f, 0.7f, 1.0f};
    // The top face lies at y = 0, one unit below the eye, and reaches far enough to seem to meet
    // the horizon.
    addShape("Ground", {0.0f, -0.05f, 0.0f}, {0.2f, 0.6f, 0.2f, 1.0f}, MeshShape::Box, {4000.0f, 0.1f, 4000.0f});
    RenderSettings& s = scene.extension<RenderSettings>();
    s.fog = true;
    s.fogColor = {0.85f, 0.8f, 0.7f, 1.0f};
    s.fogStart = 5.0f;
    s.fogEnd = 40.0f;
    // The sun stands opposite to the light's direction, at (0, 0.26, 0.966), which is 15 degrees
    // above the horizon.
    s.lightDirection = {0.0f, -0.26f, -0.966f};  // the sun ahead, low
    draw();
    const auto near = [](Pixel a, Pixel b) {
        return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
    };
    for (int x : {10, kWidth / 2, kWidth - 10}) {
        // Four rows below the horizon the ground is more than 60 units away, past the fog's end at
        // 40, so it has the plain fog colour.
        const Pixel ground = at(x, kHeight / 2 + 4), sky = at(x, kHeight / 2 - 2);
        EXPECT_TRUE(near(ground, sky)) << "column " << x << ": ground " << ground << ", sky " << sky;
    }
    const Pixel high = at(10, 5);
    EXPECT_GT(high.b, high.r + 40) << "higher up the sky turns blue: " << high;
    // The row follows from the angle: 160 * tan(15) / tan(30) is about 74 rows above the middle.
    const Pixel sun = at(kWidth / 2, kHeight / 2 - 74);  // 15 degrees up
    EXPECT_TRUE(sun.r > 250 && sun.g > 240) << "the sun where the light comes from: " << sun;
}

// The sky shades its hills' outline only in the cells near the horizon:
// every column must still show hills there, and none above them.
TEST_F(DrawingTest, HillsLineTheWholeHorizonAndNothingAboveThem) {
    Camera& camera = addBlueSkyCamera();
    // With alpha 0 the sun and the clouds add nothing. The sky itself is pure blue, so any red in
    // the picture comes from the hills.
    camera.skySun = {1.0f, 1.0f, 1.0f, 0.0f};
    camera.skyClouds = {1.0f, 1.0f, 1.0f, 0.0f};
    camera.skyHills = {1.0f, 0.0f, 0.0f, 1.0f};
    scene.extension<RenderSettings>().fog = false;
    draw();
    // Level at the horizon: the screen's middle row. The ridges stand 15 to
    // 31 rows (0.05 to 0.1 of the sky's height) over it; above 45 rows none.
    const int horizon = kHeight / 2;
    std::vector<int> bare;
    int above = 0, highest = 0;
    for (int x = 0; x < kWidth; ++x) {
        int hill = 0;
        for (int y = horizon - 40; y < horizon; ++y) {
            // Faint red does not count as hill, so a blended edge does not make a column pass.
            if (at(x, y).r <= 30) continue;
            ++hill;
            // Measured upward from the horizon: a hill pixel in row 138 gives 160 - 138 = 22.
            highest = std::max(highest, horizon - y);
        }
        if (hill < 4) bare.push_back(x);
        for (int y = 0; y < horizon - 45; ++y) above += at(x, y).r > 10 ? 1 : 0;
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(bare.empty()) << bare.size() << " columns without hills, the first " << bare.front();
    EXPECT_EQ(above, 0) << "pixels of hill colour high in the sky";
    // In this view the far ridge peaks some 22 rows up, over the cell row
    // 16 rows up.
    EXPECT_GT(highest, 18) << "the ridges are cut off";
}

// A highlight brightens a glossy surface where it mirrors the light toward
// the eye and nowhere else; a glowing one shows its colour with no light.
TEST_F(DrawingTest, HighlightsAndGlowFollowTheMaterial) {
    addCamera();
    MeshRenderer& ball = addShape("Ball", {0.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.0f, 1.0f}, MeshShape::Sphere, Vec3(2.0f));
    RenderSettings& s = scene.extension<RenderSettings>();
    s.ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    s.lightColor = {0.5f, 0.5f, 0.5f, 1.0f};
    s.lightDirection = {0.0f, 0.0f, 1.0f};  // from the eye onto the ball
    draw();
    // The ball's outline is about 70 pixels from the centre, so 45 is still on its surface but
    // turned well away from the eye.
    const Pixel matte = centre(), matteRim = at(kWidth / 2 + 45, kHeight / 2);
    ball.material.specular = 1.0f;
    ball.material.gloss = 64.0f;
    draw();
    // The ball's own colour has no green, so green here can only come from the white highlight.
    EXPECT_GT(centre().g, matte.g + 60) << "a white highlight where the ball faces the eye: " << centre();
    EXPECT_NEAR(at(kWidth / 2 + 45, kHeight / 2).g, matteRim.g, 6) << "and none toward its edge";

    // The ambient light is already black, so without the sun nothing lights the ball and its
    // colour has to come from emission alone.
    s.lightColor = {0.0f, 0.0f, 0.0f, 1.0f};
    ball.material.specular = 0.0f;
    draw();
    EXPECT_TRUE(isBlack(centre())) << "no light, no glow: " << centre();
    ball.material.emission = 1.0f;
    draw();
    // The material's red of 0.6 at full emission gives 0.6 * 255 = 153.
    EXPECT_NEAR(centre().r, 153, 10) << "its own colour: " << centre();
    EXPECT_LT(centre().g, 10) << centre();
}

// Ambient light comes from the sky above and the ground below, so that
// undersides read as shaded instead of flat.
TEST_F(DrawingTest, HemisphereAmbientLightsTopsFromTheSkyAndUndersidesFromTheGround) {
    addCamera();
    addShape("Ball", {0.0f, 0.0f, 4.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, MeshShape::Sphere, Vec3(2.0f));
    RenderSettings& s = scene.extension<RenderSettings>();
    s.ambient = {0.2f, 0.4f, 1.0f, 1.0f};
    draw();
    const Pixel evenTop = at(kWidth / 2, kHeight / 2 - 40), evenBottom = at(kWidth / 2, kHeight / 2 + 40);
    EXPECT_NEAR(evenTop.b, evenBottom.b, 4) << "without a ground colour the same from every side";
    // From here on `ambient` is the colour from above and groundAmbient the one from below. A side
    // face gets a mix of the two.
    s.hemisphere = true;
    s.groundAmbient = {0.6f, 0.3f, 0.1f, 1.0f};
    draw();
    // Sixty rows from the centre is close to the ball's outline at about 70, where the surface
    // faces almost straight up or down and one of the two colours prevails.
    const Pixel top = at(kWidth / 2, kHeight / 2 - 60), bottom = at(kWidth / 2, kHeight / 2 + 60);
    EXPECT_GT(top.b, top.r + 60) << "the top takes the sky's blue: " << top;
    EXPECT_GT(bottom.r, bottom.b + 40) << "the underside the ground's brown: " << bottom;
}

TEST_F(DrawingTest, EdgeSmoothingSoftensEdgesAndLeavesFlatAreas) {
    addCamera();
    MeshRenderer& cube = addShape("Cube", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    // Turned about the line of sight, the cube shows slanted edges that cross many pixels partway.
    // Upright edges could fall on pixel borders and mix hardly any.
    cube.object().setLocalEulerAngles({0.0f, 0.0f, 20.0f});
    // A pixel counts as mixed only if it holds a middle amount of both red and blue, which neither
    // the cube nor the background has.
    const auto between = [](Pixel p) { return p.r > 40 && p.r < 215 && p.b > 40 && p.b < 215; };
    struct Case {
        bool smoothing;
        bool softEdge;
    };
    // The case with smoothing comes last, so the shared renderer ends the test with it switched
    // on.
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        renderer_->renderer().setEdgeSmoothing(c.smoothing);
        draw();
        const int mixed = countIn(0, 0, kWidth, kHeight, +between);
        EXPECT_EQ(mixed > 40, c.softEdge) << "smoothing " << c.smoothing << ": " << mixed << " edge pixels mixed";
        EXPECT_TRUE(isRed(centre())) << centre();
        EXPECT_TRUE(isBlue(at(2, 2))) << at(2, 2);
    }
}

// A round shape's fins lie round its outline as the eye sees it; fins are
// depth-tested, so a shape's outline hidden behind another stays hidden.
TEST_F(DrawingTest, RoundOutlinesAreSmoothedAndHiddenOnesStayHidden) {
    addCamera();
    addShape("Ball", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, MeshShape::Sphere, Vec3(1.5f));
    const auto reddish = [](Pixel p) { return p.r > 40 && p.r < 215 && p.g < 60; };
    struct Case {
        bool smoothing;
        bool covered;
        bool mixed;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
        // The wall stays in the scene once it is added, so covered cases have to come after the
        // uncovered ones. find() keeps a second covered case from adding another.
        if (c.covered && !scene.find("Wall"))
            addShape("Wall", {0.0f, 0.0f, 3.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, MeshShape::Box, Vec3(3.0f, 3.0f, 0.2f));
        renderer_->renderer().setEdgeSmoothing(c.smoothing);
        draw();
        const int mixed = countIn(0, 0, kWidth, kHeight, +reddish);
        EXPECT_EQ(mixed > 40, c.mixed) << "smoothing " << c.smoothing << ", covered " << c.covered << ": " << mixed;
    }
}

// The fins of a box's foot lie over the floor it stands on, which rises
// toward the eye beyond the foot: they must still show there.
TEST_F(DrawingTest, TheFootOfABoxOnTheFloorIsSmoothed) {
    Camera& camera = addCamera("Camera", {0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 2.0f, 0.0f});
    camera.object().setLocalEulerAngles({20.0f, 0.0f, 0.0f});
    addShape("Floor", {0.0f, -0.5f, 6.0f}, {0.0f, 1.0f, 0.0f, 1.0f}, MeshShape::Box, Vec3(20.0f, 1.0f, 20.0f));
    MeshRenderer& box = addShape("Box", {0.0f, 0.5f, 6.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    box.object().setLocalEulerAngles({0.0f, 30.0f, 0.0f});
    // The hard picture comes first because its outline is exact: each pixel is box or floor, so
    // the foot can be found column by column.
    renderer_->renderer().setEdgeSmoothing(false);
    draw();
    // Under each column of the hard picture's box, the first floor pixel.
    std::vector<std::pair<int, int>> belowFoot;
    // Each column is searched from the bottom up, and the first red pixel is the box's foot. The
    // foot lies near the middle of the picture, so the row below it, which is kept, is inside the
    // picture too.
    for (int x = 0; x < kWidth; ++x)
        for (int y = kHeight - 1; y > 0; --y)
            if (isRed(at(x, y))) {
                belowFoot.emplace_back(x, y + 1);
                break;
            }
    // The share tested at the end would mean little for a handful of columns, and nothing at all
    // for none.
    ASSERT_GT(belowFoot.size(), 20u) << "the box shows";
    renderer_->renderer().setEdgeSmoothing(true);
    draw();
    std::size_t mixed = 0;
    for (auto [x, y] : belowFoot) {
        const Pixel p = at(x, y);
        mixed += p.r > 20 && p.g > 20 && p.b < 60 ? 1 : 0;  // some of the box's red over the floor
    }
    // With 60 columns, more than 45 must be softened. A few may be missed where the slanted edge
    // steps from one row to the next.
    EXPECT_GT(mixed, belowFoot.size() * 3 / 4) << "of " << belowFoot.size() << " columns";
}

// The interface is drawn in batches by kind of quad; a quad may join an
// earlier batch only where nothing drawn in between lies under it.
TEST_F(DrawingTest, InterfaceKeepsItsDrawingOrderAcrossBatches) {
    // Objects made later are drawn over earlier ones, so the order of these calls is the order the
    // test expects to see. The parameter `at` hides the fixture's at() inside the lambda.
    const auto addSprite = [&](const char* name, Vec2 at, Vec2 size, ColorRGBA color, SpriteShape shape) {
        SceneObject object = scene.createObject(name);
        object.setLocalPosition({at.x, at.y, 0.0f});
        SpriteWidget& sprite = object.addBehaviour<SpriteWidget>();
        sprite.color = color;
        sprite.size = size;
        sprite.shape = shape;
    };
    constexpr ColorRGBA kRed{1.0f, 0.0f, 0.0f, 1.0f}, kGreen{0.0f, 1.0f, 0.0f, 1.0f};
    addSprite("Panel", {0.0f, 0.0f}, {600.0f, 400.0f}, kRed, SpriteShape::RoundRect);
    SceneObject text = scene.createObject("Text");
    TextLabel& label = text.addBehaviour<TextLabel>();
    label.text = "MMMMMM";
    label.fontSize = 100.0f;
    label.outline = true;
    // Over the label's left half, and a panel of the first kind over that again.
    addSprite("Cover", {-150.0f, 0.0f}, {300.0f, 200.0f}, kGreen, SpriteShape::Rect);
    addSprite("OverCover", {-150.0f, 0.0f}, {120.0f, 120.0f}, kRed, SpriteShape::RoundRect);
    // Apart from everything: free to join the first panel's batch.
    addSprite("Apart", {0.0f, 450.0f}, {300.0f, 200.0f}, kRed, SpriteShape::RoundRect);
    draw();
    const auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    const auto green = [](Pixel p) { return p.g > 200 && p.r < 60 && p.b < 60; };
    const float scale = std::min(kWidth / 640.0f, kHeight / 1136.0f);
    const int top = static_cast<int>(kHeight / 2 - 40 * scale), bottom = static_cast<int>(kHeight / 2 + 40 * scale);
    // The cover spans x from -300 to 0, and the check stays 10 units inside it so that its edges
    // and the letters beyond them do not count.
    EXPECT_EQ(countIn(static_cast<int>(kWidth / 2 - 290 * scale), top, static_cast<int>(kWidth / 2 - 10 * scale),
                      bottom, +white),
              0)
        << "the cover lies over the label";
    EXPECT_GT(countIn(kWidth / 2 + 4, top, kWidth, bottom, +white), 40) << "the label over its panel";
    // This panel is of the same kind as the first one, but the cover lies between them. Had it
    // joined the first panel's batch, it would be drawn under the cover and this point would be
    // green.
    EXPECT_TRUE(isRed(atCanvas(-150.0f, 0.0f))) << "the last panel over the cover: " << atCanvas(-150.0f, 0.0f);
    // Still on the cover, which reaches 100 units up, but left of the last panel, which starts at
    // x = -210.
    EXPECT_TRUE(green(atCanvas(-270.0f, 80.0f))) << atCanvas(-270.0f, 80.0f);
    EXPECT_TRUE(isRed(atCanvas(0.0f, 450.0f))) << atCanvas(0.0f, 450.0f);
}

// Windows with text, as the title shows them: the draw calls do not grow
// with their number.
TEST_F(DrawingTest, WindowsAndTheirTextAreAFewDrawCallsHoweverMany) {
    for (int i = 0; i < 6; ++i) {
        SceneObject window = scene.createObject("Window");
        // The windows are 140 high and 160 apart, so 20 units stay free between them. As none
        // overlaps another, quads of one kind can share a batch.
        window.setLocalPosition({0.0f, 400.0f - 160.0f * static_cast<float>(i), 0.0f});
        SpriteWidget& panel = window.addBehaviour<SpriteWidget>();
        panel.color = {0.1f, 0.1f, 0.3f, 0.8f};
        panel.size = {500.0f, 140.0f};
        panel.shape = SpriteShape::RoundRect;
        SceneObject name = scene.createObject("Name", window);
        TextLabel& label = name.addBehaviour<TextLabel>();
        label.text = "mode " + std::to_string(i);
        label.fontSize = 40.0f;
        label.outline = true;
    }
    draw();
    // At most the panels' insides, their rims and their text.
    EXPECT_LE(renderer_->renderer().interfaceRenderer().lastBatchCount(), 3);
    // The point is right of the short text in the middle. The panel's blue of 0.3 at alpha 0.8
    // over black gives 0.3 * 0.8 * 255, about 61.
    EXPECT_NEAR(atCanvas(200.0f, 400.0f).b, 61, 4) << "a panel's inside: " << atCanvas(200.0f, 400.0f);
}

TEST_F(DrawingTest, FocusedControlHasARingAroundItsHitAreaAndOthersNone) {
    const auto addButton = [&](const std::string& name, Vec2 at) {
        SceneObject object = scene.createObject(name);
        object.setLocalPosition({at, 0.0f});
        Button& button = object.addBehaviour<Button>();
        button.hitSize = {200.0f, 100.0f};
        button.focusable = true;
    };
    addButton("Upper", {0.0f, 200.0f});
    addButton("Lower", {0.0f, -200.0f});
    draw();
    EXPECT_TRUE(isBlack(atCanvas(0.0f, -200.0f + 50.0f + 8.0f))) << "no ring before a key asks for the focus";
    // The first step gives the focus to a control and the second moves it on, so the ring is
    // expected round the lower button.
    scene.extension<KeyboardFocus>().move(FocusStep::Down);
    scene.extension<KeyboardFocus>().move(FocusStep::Down);
    draw();
    // The points below sit 8.5 units outside the hit area, the middle of the ring's bar. The bar
    // is only about 1.4 picture pixels thick, so a point near its edge could miss it.
    const auto lit = [](Pixel p) { return p.r > 150 && p.g > 120; };
    // The ring's bars lie 6 to 11 canvas pixels outside the hit area.
    EXPECT_TRUE(lit(atCanvas(0.0f, -200.0f + 50.0f + 8.5f))) << atCanvas(0.0f, -141.5f);
    EXPECT_TRUE(lit(atCanvas(0.0f, -200.0f - 50.0f - 8.5f)));
    EXPECT_TRUE(lit(atCanvas(100.0f + 8.5f, -200.0f)));
    EXPECT_TRUE(lit(atCanvas(-100.0f - 8.5f, -200.0f)));
    EXPECT_TRUE(isBlack(atCanvas(0.0f, -200.0f))) << "the control itself is left as it is";
    EXPECT_TRUE(isBlack(atCanvas(0.0f, 200.0f + 50.0f + 8.5f))) << "the other control has none";
}

// A lower quality draws the 3D view smaller and scales it up to the whole
// picture; the interface over it stays as sharp as at the top.
TEST_F(DrawingTest, LowerQualityShrinksOnlyThe3DView) {
    addCamera();
    MeshRenderer& cube = addShape("Cube", {0.0f, 0.0f, 4.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    cube.object().setLocalEulerAngles({0.0f, 0.0f, 20.0f});
    SceneObject title = scene.createObject("Title");
    title.setLocalPosition({0.0f, 400.0f, 0.0f});
    TextLabel& label = title.addBehaviour<TextLabel>();
    label.text = "SHARP";
    label.fontSize = 90.0f;
    label.color = {1.0f, 1.0f, 1.0f, 1.0f};
    // Where the label sits, over the plain background.
    const float scale = std::min(kWidth / 640.0f, kHeight / 1136.0f);
    // Rows 33 to 61 hold the label. The cube stays well below them, so its edges cannot change any
    // pixel in this band.
    const int top = static_cast<int>(kHeight / 2 - 450 * scale), bottom = static_cast<int>(kHeight / 2 - 350 * scale);
    // Takes a byte index into `pixels`: 24480 / 4 / 180 is row 34, which is inside the label's
    // band.
    const auto inLabel = [&](std::size_t i) {
        const int y = static_cast<int>(i / 4 / kWidth);
        return y >= top && y < bottom;
    };

    draw();
    // The picture at the highest quality, which SetUp() has chosen, is what each lower level is
    // compared with.
    const std::vector<std::uint8_t> high = pixels;
    const auto partly = [](Pixel p) { return p.r > 40 && p.r < 215; };
    // Letters with hard edges only could survive scaling unnoticed. Soft ones would change, so
    // their being equal means something.
    ASSERT_GT(countIn(0, top, kWidth, bottom, +partly), 0) << "the label has soft edges to compare";
    for (std::size_t level = 1; level < render::QualityGovernor::kLevels.size(); ++level) {
        renderer_->renderer().setQuality(render::QualityGovernor::kLevels[level]);
        draw();
        // Stops the test before the loop would index two pictures of different size.
        ASSERT_EQ(pixels.size(), high.size());
        int labelChanged = 0, viewChanged = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const bool same = pixels[i] == high[i] && pixels[i + 1] == high[i + 1] && pixels[i + 2] == high[i + 2];
            (inLabel(i) ? labelChanged : viewChanged) += same ? 0 : 1;
        }
        EXPECT_EQ(labelChanged, 0) << "level " << level << ": the interface is drawn at full resolution";
        EXPECT_GT(viewChanged, 0) << "level " << level << ": the 3D view is drawn smaller";
        // Levels that smooth edges themselves would mix colours anyway, so this check would show
        // nothing about scaling there.
        if (!render::QualityGovernor::kLevels[level].smoothing) {
            // Hard edges drawn straight would mix no colours; a smaller view scaled up does.
            const auto mixed = [](Pixel p) { return p.r > 40 && p.r < 215 && p.b > 40 && p.b < 215; };
            EXPECT_GT(countIn(0, bottom, kWidth, kHeight, +mixed), 40) << "level " << level << " is scaled up";
        }
        EXPECT_TRUE(isRed(centre())) << "level " << level << ": " << centre();
        // A view that was not scaled up to the full size would leave part of the picture without
        // the blue background.
        EXPECT_TRUE(isBlue(at(kWidth - 2, kHeight - 2))) << "level " << level << ": the view fills the picture";
        EXPECT_TRUE(isBlue(at(1, 1))) << "level " << level;
    }
}

// The browser build draws with OpenGL ES 3.0: the same calls and shaders
// must give the same picture there.
TEST(DrawingOnGlesTest, TheSamePictureOnOpenGlEs) {
    std::string whyNot;
    // The renderer asks for OpenGL ES expressly and is used by this test alone, so the fixture's
    // shared one stays as it is.
    std::unique_ptr<OffscreenRenderer> es = OffscreenRenderer::create(kWidth, kHeight, whyNot, 4, render::GlApi::Es);
    if (!es) GTEST_SKIP() << "no EGL display for off-screen drawing: " << whyNot;
    // Asking for ES does not ensure that an ES context comes back, so the result is checked before
    // anything is drawn.
    if (es->api() != render::GlApi::Es) GTEST_SKIP() << "the driver offers no OpenGL ES 3.0 context";
    Scene scene;
    SceneObject eye = scene.createObject("Camera");
    eye.addBehaviour<Camera>().clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
    SceneObject cube = scene.createObject("Cube");
    cube.setLocalPosition({0.0f, 0.0f, 4.0f});
    MeshRenderer& r = cube.addBehaviour<MeshRenderer>();
    r.material.color = {1.0f, 0.0f, 0.0f, 1.0f};
    r.material.texture = TexturePattern::Stripes;
    // The stripes have the material's own red, so the pattern is drawn but the centre is red
    // whichever stripe falls on it.
    r.material.textureColor = {1.0f, 0.0f, 0.0f, 1.0f};
    SceneObject heart = scene.createObject("Heart");
    heart.setLocalPosition({0.0f, 400.0f, 0.0f});
    SpriteWidget& sprite = heart.addBehaviour<SpriteWidget>();
    sprite.shape = SpriteShape::Heart;
    sprite.color = {0.0f, 1.0f, 0.0f, 1.0f};
    SceneObject label = scene.createObject("Label");
    label.setLocalPosition({0.0f, -400.0f, 0.0f});
    TextLabel& text = label.addBehaviour<TextLabel>();
    text.text = "ES";
    text.fontSize = 100.0f;
    text.color = {0.0f, 1.0f, 0.0f, 1.0f};
    text.outline = true;
    scene.startPending();
    const std::vector<std::uint8_t> picture = es->draw(scene);
    // Reads the local picture with the same layout as the fixture's at(), which is not available
    // here.
    const auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return Pixel{picture[i], picture[i + 1], picture[i + 2]};
    };
    // The scene keeps its default light, as the fixture's even light is not set, so the red is
    // only asked to be clearly present.
    EXPECT_GT(at(kWidth / 2, kHeight / 2).r, 100) << at(kWidth / 2, kHeight / 2);
    EXPECT_TRUE(isBlue(at(2, kHeight / 2))) << at(2, kHeight / 2);
    const float scale = std::min(kWidth / 640.0f, kHeight / 1136.0f);
    const auto green = [](Pixel p) { return p.g > 150 && p.r < 80; };
    EXPECT_TRUE(green(at(kWidth / 2, static_cast<int>(kHeight / 2 - 400 * scale)))) << "the heart";
    int letters = 0;
    // The label sits 400 units below the middle, and rows 264 to 279 cut through the middle of its
    // letters.
    for (int y = static_cast<int>(kHeight / 2 + 370 * scale); y < static_cast<int>(kHeight / 2 + 430 * scale); ++y)
        for (int x = 50; x < 130; ++x) letters += green(at(x, y)) ? 1 : 0;
    EXPECT_GT(letters, 30) << "the label";
}

}  // namespace
