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

#include "engine/scene/TypeRegistry.h"

void registerInterfaceTypes() {
    auto& registry = engine::TypeRegistry::instance();
    registry.add<GUIManager>("GUIManager")
        .field("labelDistance", &GUIManager::labelDistance).required()
        .field("labelCoin", &GUIManager::labelCoin).required()
        .field("labelTime", &GUIManager::labelTime).required()
        .field("labelScore", &GUIManager::labelScore).required()
        .field("lifeMax", &GUIManager::lifeMax)
        .field("life", &GUIManager::life)
        .field("lifeObj", &GUIManager::lifeObj)
        .field("lifeAnimNo", &GUIManager::lifeAnimNo);
    registry.add<ResultController>("ResultController")
        .field("stage", &ResultController::stage)
        .field("time", &ResultController::time)
        .field("coins", &ResultController::coins)
        .field("score", &ResultController::score)
        .field("newRecord", &ResultController::newRecord)
        .field("_isTapWindow", &ResultController::_isTapWindow);
    registry.add<StageSelectController>("StageSelectController").field("stages", &StageSelectController::stages);
    registry.add<FadeMaskController>("FadeMaskController")
        .field("startAlpha", &FadeMaskController::startAlpha)
        .internalReference(&FadeMaskController::mask);
    registry.add<StartGoalDraw>("StartGoalDraw");
    registry.add<NaviController>("NaviController");
    registry.add<NaviAreaController>("NaviAreaController");
    registry.add<AutoRotate>("AutoRotate").field("rotateValue", &AutoRotate::rotateValue);
    registry.add<UVScroll>("UVScroll").field("speed", &UVScroll::speed).field("offset", &UVScroll::offset);
    registry.add<MyCursor>("MyCursor").field("myCursor", &MyCursor::myCursor).field("hotSpot", &MyCursor::hotSpot);
}
