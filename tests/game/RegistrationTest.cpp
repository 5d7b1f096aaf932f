#include "GameRegistration.h"
#include "course/PartsInfo.h"
#include "course/StageData.h"
#include "engine/data/SceneLoader.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "game/GameController.h"

#include <gtest/gtest.h>

#include <mutex>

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
                                         "effects": ["/Fx", null]}]},
        {"name": "Player", "children": [{"name": "Figure"},
                                        {"name": "Cam", "behaviours": [{"type": "Camera"}]}]},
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
