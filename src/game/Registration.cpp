/*
 * Ties text names to C++ enum values and to the members of four types, so that both can be looked
 * up by string at run time. The enums come first, each as a list of name and value pairs; the
 * types follow, each as a chain of calls in which a field pairs a string with a pointer to member.
 * It all happens in one function, and none of these names is registered before that function runs.
 */
#include "GameRegistration.h"

#include "course/PartsInfo.h"
#include "course/StageData.h"
#include "engine/audio/Audio.h"
#include "engine/render/Render.h"
#include "engine/scene/TypeRegistry.h"
#include "game/GameController.h"
#include "game/GhostRunner.h"

// Strings and identifiers are joined by hand here: renaming an enumerator or a member in C++
// leaves its string as it was, and a new one gets no name by itself.
void registerGameControllerTypes() {
    using engine::registerEnum;
    registerEnum<GameScene>({{"INITIALIZE", GameScene::INITIALIZE},
                             {"TITLE", GameScene::TITLE},
                             {"STARTDEMO1", GameScene::STARTDEMO1},
                             {"STARTDEMO2", GameScene::STARTDEMO2},
                             {"STARTDEMO3", GameScene::STARTDEMO3},
                             {"COUNT", GameScene::COUNT},
                             {"GAME", GameScene::GAME},
                             {"HITWALL1", GameScene::HITWALL1},
                             {"HITWALL2", GameScene::HITWALL2},
                             {"FALL1", GameScene::FALL1},
                             {"FALL2", GameScene::FALL2},
                             {"FALL3", GameScene::FALL3},
                             {"GOAL", GameScene::GOAL},
                             {"RESULT", GameScene::RESULT}});
    // These spellings are separate from those of modeName and stageText: INFINITE2 here is
    // "infinite2" in a replay's file name and "infinite-2" on the result window.
    registerEnum<GameMode>({{"NONE", GameMode::NONE},
                            {"TUTORIAL", GameMode::TUTORIAL},
                            {"EASY", GameMode::EASY},
                            {"NORMAL", GameMode::NORMAL},
                            {"HARD", GameMode::HARD},
                            {"INFINITE", GameMode::INFINITE},
                            {"INFINITE2", GameMode::INFINITE2},
                            {"DAILY", GameMode::DAILY}});
    registerEnum<turnDirection>(
        {{"none", turnDirection::none}, {"left", turnDirection::left}, {"right", turnDirection::right}});
    registerEnum<StageData::mode>({{"FIXED", StageData::mode::FIXED}, {"RANDOM", StageData::mode::RANDOM}});

    auto& registry = engine::TypeRegistry::instance();
    // Each required() belongs to the field just before it, so a new field must not be put between
    // the two. Fields without it may be left unset; tapBackToTitle and ChangeBoostMode, for
    // example, test what they get from startCameraPath and boostModeObj before using it.
    registry.add<GameController>("GameController")
        .field("exitWindow", &GameController::exitWindow)
        .field("tutorialObj", &GameController::tutorialObj)
        .field("stageSelectObj", &GameController::stageSelectObj)
        .field("startGoalObj", &GameController::startGoalObj)
        .field("pauseObj", &GameController::pauseObj)
        .field("pauseButton", &GameController::pauseButton)
        .field("pauseMenu", &GameController::pauseMenu)
        .field("AreYouOkObj", &GameController::AreYouOkObj)
        .field("GUIObj", &GameController::GUIObj)
        .required()
        .field("earthObj", &GameController::earthObj)
        .required()
        .field("player", &GameController::player)
        .required()
        .field("character", &GameController::character)
        .required()
        .field("effects", &GameController::effects)
        .field("soundList", &GameController::soundList)
        .field("fadeMask", &GameController::fadeMask)
        .required()
        .field("GuiObject", &GameController::GuiObject)
        .required()
        .field("TitleObject", &GameController::TitleObject)
        .required()
        .field("ResultObject", &GameController::ResultObject)
        .required()
        .field("boostModeObj", &GameController::boostModeObj)
        .field("mainCamera", &GameController::mainCamera)
        .required()
        .field("eventCamera", &GameController::eventCamera)
        .required()
        .field("startCameraPath", &GameController::startCameraPath)
        .field("dailyObj", &GameController::dailyObj)
        .field("dailyGhost", &GameController::dailyGhost);

    registry.add<GhostRunner>("GhostRunner").field("figure", &GhostRunner::figure);

    // The field "Mode" holds the value, while the enum registered above is the nested type mode;
    // only the capital tells them apart.
    registry.add<StageData>("StageData")
        .field("Mode", &StageData::Mode)
        .field("startParts", &StageData::startParts)
        .required()
        .field("partsList", &StageData::partsList);

    // The ranges go with the fields as bounds: damping starts at zero, while the joint angle may
    // be negative as well.
    registry.add<PartsInfo>("PartsInfo")
        .field("damping", &PartsInfo::damping, engine::range(0, 1000))
        .field("nextJointAngle", &PartsInfo::nextJointAngle, engine::range(-360, 360))
        .field("respawn", &PartsInfo::respawn)
        .required()
        .field("itemList", &PartsInfo::itemList)
        .field("jamaList", &PartsInfo::jamaList);
}
