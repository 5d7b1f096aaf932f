/*
 * Loads a small scene from JSON text and checks that the interface behaviours come out with the
 * fields the text gives them. Type registration comes first, then the load, then one block of
 * checks for each object. References written as names or paths are compared with the objects found
 * by walking the same scene, while numbers, flags, vectors and strings are compared with the
 * literals in the text. A field that registration left out would keep its default and fail its
 * check.
 */
#include "GameRegistration.h"
#include "ui/AutoRotate.h"
#include "ui/FadeMaskController.h"
#include "ui/GUIManager.h"
#include "ui/MyCursor.h"
#include "ui/NaviAreaController.h"
#include "ui/NaviController.h"
#include "ui/ResultController.h"
#include "ui/StageSelectController.h"
#include "ui/StartGoalDraw.h"
#include "ui/UVScroll.h"

#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

namespace {

using engine::SceneObject;

// Scene data names every field the interface behaviours take from it.
const char* const kInterfaceScene = R"({
  "objects": [
    {"name": "HUD",
     "behaviours": [{"type": "GUIManager",
                     "labelDistance": "GUI1/Distance", "labelCoin": "GUI1/Coin",
                     "labelTime": "GUI1/Time", "labelScore": "GUI2/Score",
                     "lifeMax": 2, "life": 1, "lifeObj": ["GUI1/Slot/Icon"], "lifeAnimNo": 3}],
     "children": [
       {"name": "GUI1", "children": [
         {"name": "Distance", "behaviours": [{"type": "TextLabel"}]},
         {"name": "Coin", "behaviours": [{"type": "TextLabel"}]},
         {"name": "Time", "behaviours": [{"type": "TextLabel"}]},
         {"name": "Slot", "children": [{"name": "Icon"}]}]},
       {"name": "GUI2", "children": [{"name": "Score", "behaviours": [{"type": "TextLabel"}]}]}]},
    {"name": "Result",
     "behaviours": [{"type": "ResultController", "stage": "Stage", "time": "Time", "coins": "Coins",
                     "score": "Score", "newRecord": "NewRecord", "_isTapWindow": true}],
     "children": [
       {"name": "Stage", "behaviours": [{"type": "TextLabel"}]},
       {"name": "Time", "behaviours": [{"type": "TextLabel"}]},
       {"name": "Coins", "behaviours": [{"type": "TextLabel"}]},
       {"name": "Score", "behaviours": [{"type": "TextLabel"}]},
       {"name": "NewRecord", "behaviours": [{"type": "TextLabel"}]}]},
    {"name": "StageSelect",
     "behaviours": [{"type": "StageSelectController", "stages": ["Window1", "Window2"]}],
     "children": [{"name": "Window1"}, {"name": "Window2"}]},
    {"name": "FadeMask", "behaviours": [{"type": "SpriteWidget"}, {"type": "FadeMaskController", "startAlpha": 0.25}]},
    {"name": "StartGoal", "behaviours": [{"type": "TextLabel"}, {"type": "StartGoalDraw"}]},
    {"name": "Guide", "behaviours": [{"type": "NaviController"}]},
    {"name": "NaviArea", "behaviours": [{"type": "MeshRenderer"}, {"type": "NaviAreaController"}]},
    {"name": "Windmill", "behaviours": [{"type": "AutoRotate", "rotateValue": [0, 0, 45]}]},
    {"name": "Water", "behaviours": [{"type": "MeshRenderer"}, {"type": "UVScroll", "speed": [0.5, 0], "offset": [0.25, -0.5]}]},
    {"name": "Pointer", "behaviours": [{"type": "MyCursor", "myCursor": "hand", "hotSpot": [4, 1]}]}
  ]
})";

TEST(InterfaceRegistration, SceneDataFillsEveryField) {
    // The scene text names its behaviours by type, so the types have to be registered before the
    // load can create them.
    registerAllTypes();
    engine::Scene scene;
    // No frame is run after the load, so the checks see the values as they were loaded and not
    // what the behaviours make of them once they start.
    engine::data::loadSceneFromText(scene, kInterfaceScene, "interface.json");

    SceneObject hudObj = scene.find("HUD");
    auto* hud = hudObj.behaviour<GUIManager>();
    // An assertion and not an expectation, because the lines below dereference the pointer and the
    // test has to stop here if it is null.
    ASSERT_NE(hud, nullptr);
    // The text gives a path from the HUD object, and the label reference must end at the behaviour
    // on exactly that object. The four paths differ, so two labels bound the wrong way round would
    // fail.
    EXPECT_EQ(hud->labelDistance.object(), hudObj.findPath("GUI1/Distance"));
    EXPECT_EQ(hud->labelCoin.object(), hudObj.findPath("GUI1/Coin"));
    EXPECT_EQ(hud->labelTime.object(), hudObj.findPath("GUI1/Time"));
    EXPECT_EQ(hud->labelScore.object(), hudObj.findPath("GUI2/Score"));
    // The three life numbers are all different, 2, 1 and 3, so a value loaded into the wrong one
    // of these fields is caught.
    EXPECT_EQ(hud->lifeMax, 2);
    EXPECT_EQ(hud->life, 1);
    // The size is asserted first because the next line indexes the list.
    ASSERT_EQ(hud->lifeObj.size(), 1u);
    EXPECT_EQ(hud->lifeObj[0], hudObj.findPath("GUI1/Slot/Icon"));
    EXPECT_EQ(hud->lifeAnimNo, 3);

    SceneObject resultObj = scene.find("Result");
    auto* result = resultObj.behaviour<ResultController>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->stage.object(), resultObj.child("Stage"));
    // The HUD also has objects called Time and Score. Comparing with the direct child of Result
    // proves that the name was looked up from the owning object and not across the whole scene.
    EXPECT_EQ(result->time.object(), resultObj.child("Time"));
    EXPECT_EQ(result->coins.object(), resultObj.child("Coins"));
    EXPECT_EQ(result->score.object(), resultObj.child("Score"));
    EXPECT_EQ(result->newRecord.object(), resultObj.child("NewRecord"));
    // Start-up clears this flag, so it can only be seen as loaded while no frame has run.
    EXPECT_TRUE(result->_isTapWindow);

    SceneObject panel = scene.find("StageSelect");
    auto* select = panel.behaviour<StageSelectController>();
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->stages.size(), 2u);
    // The second entry is checked because it also shows that the list keeps the order of the text.
    EXPECT_EQ(select->stages[1], panel.child("Window2"));

    // 0.25 has an exact binary form, as do the other fractions in the text, so plain equality is
    // enough.
    EXPECT_EQ(scene.find("FadeMask").behaviour<FadeMaskController>()->startAlpha, 0.25f);
    // The text sets no fields on this behaviour or on the next two, so their presence on the
    // object is the whole check.
    EXPECT_NE(scene.find("StartGoal").behaviour<StartGoalDraw>(), nullptr);
    EXPECT_NE(scene.find("Guide").behaviour<NaviController>(), nullptr);
    EXPECT_NE(scene.find("NaviArea").behaviour<NaviAreaController>(), nullptr);
    // A JSON array fills a vector in x, y, z order; the 45 in last place must arrive as z.
    EXPECT_EQ(scene.find("Windmill").behaviour<AutoRotate>()->rotateValue, engine::Vec3(0.0f, 0.0f, 45.0f));
    auto* scroll = scene.find("Water").behaviour<UVScroll>();
    EXPECT_EQ(scroll->speed, engine::Vec2(0.5f, 0.0f));
    EXPECT_EQ(scroll->offset, engine::Vec2(0.25f, -0.5f));
    auto* cursor = scene.find("Pointer").behaviour<MyCursor>();
    EXPECT_EQ(cursor->myCursor, "hand");
    EXPECT_EQ(cursor->hotSpot, engine::Vec2(4.0f, 1.0f));
}

}  // namespace
