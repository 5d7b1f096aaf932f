/*
 * Tests how a canvas of 640 by 1136 units is fitted to a window and how a point on it finds the
 * control to press. The fit is checked by its scale and by mapping points both ways. For hit tests
 * the fixture lays out overlapping, switched-off, scaled and turned controls, and draw order
 * decides which one wins.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

TEST(CanvasFitTest, TheShorterSideDecidesAndTheCanvasStaysCentred) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    // The scale is the smaller of width / 640 and height / 1136. For 1920 by 1136 the ratios are 3
    // and 1, so it is 1; for 540 by 960 they are 0.84375 and about 0.845, so the width decides.
    for (const Case& c : {Case{{640, 1136}, 1.0f}, Case{{320, 568}, 0.5f}, Case{{1920, 1136}, 1.0f},
                          Case{{640, 2272}, 1.0f}, Case{{540, 960}, 540.0f / 640.0f}}) {
        const CanvasFit fit = CanvasFit::forScreen(c.screen);
        EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(fit.toCanvas(c.screen * 0.5f), Vec2(0.0f)) << "the screen's middle is the canvas origin";
        // A corner of the canvas as seen from its centre, which must still be on the screen: on
        // one 1920 wide it lands at x 960 + 320 = 1280.
        const Vec2 corner = fit.toScreen({320.0f, 568.0f});
        EXPECT_LE(corner.x, c.screen.x + 1e-3f);
        EXPECT_LE(corner.y, c.screen.y + 1e-3f);
        EXPECT_NEAR(glm::length(fit.toCanvas(fit.toScreen({123.0f, -45.0f})) - Vec2(123.0f, -45.0f)), 0.0f, 1e-3f);
    }
    EXPECT_GT(CanvasFit::forScreen({0.0f, 0.0f}).scale, 0.0f) << "a window without pixels divides by nothing";
}

// Two overlapping controls, a switched-off one on top of both, and one
// inside a scaled panel.
class ControlAtTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject ui = scene.createObject("UI");
        // Covers x from -100 to 100 and y from -50 to 50. Upper covers x from 30 to 130 at the
        // same height, so the two overlap between 30 and 100.
        lower = control("Lower", ui, {0.0f, 0.0f}, {200.0f, 100.0f});
        upper = scene.createObject("Upper", ui);
        upper.setLocalPosition({80.0f, 0.0f, 0.0f});
        upper.addBehaviour<ToggleButton>().hitSize = {100.0f, 100.0f};
        hidden = control("Hidden", ui, {0.0f, 0.0f}, {400.0f, 400.0f});
        hidden.setActive(false);
        SceneObject panel = scene.createObject("Panel", ui);
        panel.setLocalPosition({0.0f, -300.0f, 0.0f});
        panel.setLocalScale({2.0f, 2.0f, 1.0f});
        panel.setLocalEulerAngles({0.0f, 0.0f, 90.0f});
        // After the panel's turn and scale it covers x from -20 to 20 and y from -400 to -200.
        inPanel = control("InPanel", panel, {0.0f, 0.0f}, {100.0f, 20.0f});
        scene.startPending();
    }

    SceneObject control(const std::string& name, SceneObject parent, Vec2 at, Vec2 hit) {
        SceneObject o = scene.createObject(name, parent);
        o.setLocalPosition({at, 0.0f});
        Button& b = o.addBehaviour<Button>();
        b.hitSize = hit;
        b.onClick.clear();
        return o;
    }

    Scene scene;
    SceneObject lower, upper, hidden, inPanel;
};

TEST_F(ControlAtTest, TheTopmostActiveControlUnderThePointWins) {
    struct Case {
        Vec2 point;
        const char* expected;
    };
    const Case cases[] = {
        {{-90.0f, 0.0f}, "Lower"},     // only the lower one
        {{60.0f, 10.0f}, "Upper"},     // both: the later one is drawn on top
        {{125.0f, 45.0f}, "Upper"},    // past the lower one's edge, inside the upper one
        {{0.0f, 70.0f}, ""},           // above both; the switched-off one does not count
        {{0.0f, -300.0f}, "InPanel"},  // the panel turns its child a quarter and doubles it
        {{0.0f, -390.0f}, "InPanel"},  // 100 wide turned upright and doubled: 200 tall
        {{30.0f, -300.0f}, ""},        // 20 high turned sideways and doubled: 40 wide
    };
    for (const Case& c : cases) {
        // An empty handle becomes an empty text, so a miss and a hit go through the same
        // comparison.
        const SceneObject found = controlAt(scene, c.point);
        EXPECT_EQ(found ? found.name() : std::string(), c.expected) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(ControlAtTest, ClickingAnObjectPressesItsControl) {
    ToggleButton* toggle = upper.behaviour<ToggleButton>();
    EXPECT_TRUE(clickObject(upper));
    EXPECT_TRUE(toggle->getValue());
    EXPECT_FALSE(clickObject(hidden)) << "switched off";
    EXPECT_FALSE(clickObject(scene.find("UI"))) << "no control on it";
    EXPECT_FALSE(clickObject(SceneObject{})) << "no object";
    upper.setActive(false);
    EXPECT_FALSE(clickObject(upper));
    // The refused click must also leave the switch as the first click set it.
    EXPECT_TRUE(toggle->getValue());
}

TEST_F(ControlAtTest, DrawOrderIsParentsFirstThenChildrenInOrder) {
    std::vector<std::string> order;
    forEachInDrawOrder(scene, [&](SceneObject o) { order.push_back(o.name()); });
    // Hidden is missing because it is switched off. Upper coming after Lower is what makes it win
    // where they overlap.
    EXPECT_EQ(order, (std::vector<std::string>{"UI", "Lower", "Upper", "Panel", "InPanel"}));
}

}  // namespace
