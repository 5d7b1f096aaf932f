#include "GameRegistration.h"
#include "course/PartsInfo.h"
#include "course/StageData.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "game/GameController.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace {

void registerOnce() {
    static std::once_flag once;
    std::call_once(once, [] { registerAllTypes(); });
}

}  // namespace

TEST(GameRegistrationTest, SceneDataFillsTheControllerStageAndPieceFields) {
    registerOnce();
    engine::Scene scene;
    engine::data::loadSceneFromText(scene, R"({
      "objects": [
        {"name": "Game", "behaviours": [{"type": "GameController", "player": "/Player",
                                         "character": "/Player/Figure", "mainCamera": "/Player/Cam",
                                         "eventCamera": "/EventCam", "earthObj": "/UI", "GUIObj": "/UI",
                                         "fadeMask": "/UI", "GuiObject": "/UI", "TitleObject": "/UI",
                                         "ResultObject": "/UI", "effects": ["/Fx", null]}]},
        {"name": "Player", "children": [{"name": "Figure"},
                                        {"name": "Cam", "behaviours": [{"type": "Camera"}]}]},
        {"name": "EventCam", "behaviours": [{"type": "Camera"}]},
        {"name": "UI"},
        {"name": "Fx"},
        {"name": "Piece", "behaviours": [{"type": "PartsInfo", "damping": 12.5, "nextJointAngle": -90,
                                          "respawn": "Spawn", "itemList": ["Coin"], "jamaList": []}],
         "children": [{"name": "Spawn"}, {"name": "Coin", "active": false}]},
        {"name": "StageData", "behaviours": [{"type": "StageData", "Mode": "RANDOM", "startParts": "/Piece",
                                              "partsList": ["/Piece", "/Piece"]}]}
      ]})", "registration.json");

    auto* gc = scene.find("Game").behaviour<GameController>();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->player, scene.find("Player"));
    EXPECT_EQ(gc->character, scene.find("Player").child("Figure"));
    ASSERT_TRUE(gc->mainCamera);
    EXPECT_EQ(gc->mainCamera.object(), scene.find("Player").child("Cam"));
    ASSERT_EQ(gc->effects.size(), 2u);
    EXPECT_EQ(gc->effects[0], scene.find("Fx"));

    auto* info = scene.find("Piece").behaviour<PartsInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_FLOAT_EQ(info->damping, 12.5f);
    EXPECT_FLOAT_EQ(info->nextJointAngle, -90.0f);
    EXPECT_EQ(info->respawn, scene.find("Piece").child("Spawn"));
    ASSERT_EQ(info->itemList.size(), 1u);

    auto* stage = scene.find("StageData").behaviour<StageData>();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->Mode, StageData::mode::RANDOM);
    EXPECT_EQ(stage->partsList.size(), 2u);
}

TEST(GameRegistrationTest, AnUnknownStageModeNamesItsPlace) {
    registerOnce();
    engine::Scene scene;
    try {
        engine::data::loadSceneFromText(
            scene, R"({"objects": [{"name": "S", "behaviours": [{"type": "StageData", "Mode": "SHUFFLE"}]}]})",
            "stages.json");
        FAIL() << "loaded a stage with an unknown mode";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(e.file(), "stages.json");
        EXPECT_EQ(e.path(), "/objects/0/behaviours/0/Mode");
        EXPECT_NE(e.expected().find("FIXED"), std::string::npos);
        EXPECT_NE(e.expected().find("RANDOM"), std::string::npos);
    }
    EXPECT_EQ(scene.objectCount(), 0u);
}

// One bad value per kind of numeric field, engine's and game's: each names its
// place and the range it expected, and the same field takes its edge values.
TEST(GameRegistrationTest, NumericFieldsRefuseValuesOutsideTheirRange) {
    registerOnce();
    const struct {
        const char* type;
        const char* field;
        const char* bad;
        const char* good;
        const char* expected;
        // What else the behaviour cannot do without, and the behaviours that holds.
        const char* required = "";
    } cases[] = {
        {"ItemBehaviour", "itemValue", "1000000000", "10000", "a number from 0 to 10000"},
        {"ItemBehaviour", "itemValue", "1e300", "0", "a finite number"},
        {"ItemBehaviour", "itemValue", "-1", "0", "a number from 0 to 10000"},
        {"CWaypointMover", "movementSpeed", "-10", "10000", "a number from 0 to 10000"},
        {"CWaypointMover", "numberOfLoops", "-1", "1000000", "an integer from 0 to 1000000"},
        {"CWaypointMover", "direction", "0", "-1", "1 or -1"},
        {"CWaypoint", "delay", "1e9", "86400", "a number from 0 to 86400"},
        {"GameCameraController", "defaultPosition", "[0, 1e7, 0]", "[0, -1000000, 0]",
         "an array of 3 numbers [x, y, z], each from -1000000 to 1000000",
         R"(, "camera": ".", "target": "."}, {"type": "Camera")"},
        {"GUIManager", "lifeMax", "100", "99", "an integer from 0 to 99",
         R"(, "labelDistance": ".", "labelCoin": ".", "labelTime": ".", "labelScore": "."}, {"type": "TextLabel")"},
        {"FadeMaskController", "startAlpha", "1.01", "1", "a number from 0 to 1"},
        {"UVScroll", "speed", "[0, 1e38]", "[0, -1000]", "an array of 2 numbers [x, y], each from -1000 to 1000"},
        {"Collider", "radius", "-0.5", "0", "a number from 0 to 1000000"},
        {"Camera", "fieldOfView", "0", "179", "a number from 1 to 179"},
        {"SelfDestruct", "lifetime", "-1", "0", "a number from 0 to 86400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.bad);
        const auto sceneWith = [&](const char* value) {
            return std::string(R"({"objects": [{"name": "A", "behaviours": [{"type": ")") + c.type + R"(", ")" +
                   c.field + R"(": )" + value + c.required + "}]}]}";
        };
        engine::Scene good;
        EXPECT_NO_THROW(engine::data::loadSceneFromText(good, sceneWith(c.good), "good.json"));
        engine::Scene scene;
        try {
            engine::data::loadSceneFromText(scene, sceneWith(c.bad), "bad.json");
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.path(), std::string("/objects/0/behaviours/0/") + c.field);
            EXPECT_EQ(e.expected(), c.expected);
        }
    }
}

// A scene with every reference the game cannot do without; each case takes one
// away, by leaving it out or by setting it to null.
TEST(GameRegistrationTest, AMissingRequiredReferenceFailsAtLoadWithItsPlace) {
    registerOnce();
    const nlohmann::json complete = nlohmann::json::parse(R"({
      "objects": [
        {"name": "Game", "behaviours": [{"type": "GameController", "player": "/Player",
                                         "character": "/Player/Figure", "mainCamera": "/Player/Cam",
                                         "eventCamera": "/EventCam", "earthObj": "/UI", "GUIObj": "/UI/HUD",
                                         "fadeMask": "/UI", "GuiObject": "/UI", "TitleObject": "/UI",
                                         "ResultObject": "/UI"}]},
        {"name": "Player", "children": [
          {"name": "Figure"},
          {"name": "Cam", "behaviours": [{"type": "Camera"},
                                         {"type": "GameCameraController", "camera": ".", "target": "../Figure"}]}]},
        {"name": "EventCam", "behaviours": [{"type": "Camera"}]},
        {"name": "UI", "children": [
          {"name": "HUD", "behaviours": [{"type": "GUIManager", "labelDistance": "L", "labelCoin": "L",
                                          "labelTime": "L", "labelScore": "L"}],
           "children": [{"name": "L", "behaviours": [{"type": "TextLabel"}]}]}]},
        {"name": "Piece", "behaviours": [{"type": "PartsInfo", "respawn": "Spawn"}], "children": [{"name": "Spawn"}]},
        {"name": "Stage", "behaviours": [{"type": "StageData", "startParts": "/Piece"}]}
      ]})");
    {
        engine::Scene scene;
        ASSERT_NO_THROW(engine::data::loadSceneFromText(scene, complete.dump(), "required.json"));
    }

    struct Case {
        const char* behaviour;  // JSON pointer of the behaviour in `complete`
        const char* field;
    };
    const Case cases[] = {
        {"/objects/0/behaviours/0", "player"},      {"/objects/0/behaviours/0", "character"},
        {"/objects/0/behaviours/0", "mainCamera"},  {"/objects/0/behaviours/0", "eventCamera"},
        {"/objects/0/behaviours/0", "earthObj"},    {"/objects/0/behaviours/0", "GUIObj"},
        {"/objects/0/behaviours/0", "fadeMask"},    {"/objects/0/behaviours/0", "GuiObject"},
        {"/objects/0/behaviours/0", "TitleObject"}, {"/objects/0/behaviours/0", "ResultObject"},
        {"/objects/1/children/1/behaviours/1", "camera"},
        {"/objects/1/children/1/behaviours/1", "target"},
        {"/objects/3/children/0/behaviours/0", "labelDistance"},
        {"/objects/3/children/0/behaviours/0", "labelCoin"},
        {"/objects/3/children/0/behaviours/0", "labelTime"},
        {"/objects/3/children/0/behaviours/0", "labelScore"},
        {"/objects/4/behaviours/0", "respawn"},
        {"/objects/5/behaviours/0", "startParts"},
    };
    for (const Case& c : cases) {
        for (const bool leftOut : {true, false}) {
            nlohmann::json data = complete;
            nlohmann::json& behaviour = data[nlohmann::json::json_pointer(c.behaviour)];
            ASSERT_TRUE(behaviour.contains(c.field)) << c.behaviour << " " << c.field;
            if (leftOut) behaviour.erase(c.field);
            else behaviour[c.field] = nullptr;
            SCOPED_TRACE(std::string(c.behaviour) + "/" + c.field + (leftOut ? " left out" : " set to null"));
            engine::Scene scene;
            try {
                engine::data::loadSceneFromText(scene, data.dump(), "required.json");
                ADD_FAILURE() << "loaded without it";
            } catch (const engine::DataError& e) {
                EXPECT_EQ(e.file(), "required.json");
                EXPECT_EQ(e.path(), std::string(c.behaviour) + "/" + c.field);
                EXPECT_NE(e.expected().find(c.field), std::string::npos) << e.what();
            }
            EXPECT_EQ(scene.objectCount(), 0u);
        }
    }
}
