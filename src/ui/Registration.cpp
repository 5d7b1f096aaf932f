/*
 * Enters the interface's behaviour types in the engine's type registry under string names,
 * together with the fields that can be set by name and, for some, a value range.
 * registerInterfaceTypes() adds to the shared instance, so it has to run before anything looks one
 * of these types up. The strings are separate from the C++ identifiers: renaming a member leaves
 * its key as it was, and changing a key breaks data that uses the old one.
 */
#include "GameRegistration.h"

#include "ui/ActionFeedback.h"
#include "ui/AutoRotate.h"
#include "ui/FadeMaskController.h"
#include "ui/GUIManager.h"
#include "ui/InputHint.h"
#include "ui/MyCursor.h"
#include "ui/NaviAreaController.h"
#include "ui/NaviController.h"
#include "ui/ResultController.h"
#include "ui/ScreenEdge.h"
#include "ui/StageSelectController.h"
#include "ui/StartGoalDraw.h"
#include "ui/SwitchIcon.h"
#include "ui/UVScroll.h"
#include "ui/VibrationSwitch.h"

#include "engine/scene/TypeRegistry.h"

void registerInterfaceTypes() {
    auto& registry = engine::TypeRegistry::instance();
    // required() takes no argument and belongs to the field() call just before it, so the two must
    // stay together. The ranges cover one field at a time; no relation between life and lifeMax is
    // expressed here.
    registry.add<GUIManager>("GUIManager")
        .field("labelDistance", &GUIManager::labelDistance)
        .required()
        .field("labelCoin", &GUIManager::labelCoin)
        .required()
        .field("labelTime", &GUIManager::labelTime)
        .required()
        .field("labelScore", &GUIManager::labelScore)
        .required()
        .field("lifeMax", &GUIManager::lifeMax, engine::range(0, 99))
        .field("life", &GUIManager::life, engine::range(0, 99))
        .field("lifeObj", &GUIManager::lifeObj)
        .field("lifeAnimNo", &GUIManager::lifeAnimNo, engine::range(0, 3));
    // None of the labels is required: ResultController tests a label before writing or showing it,
    // so a window without one of the lines still works.
    registry.add<ResultController>("ResultController")
        .field("stage", &ResultController::stage)
        .field("time", &ResultController::time)
        .field("coins", &ResultController::coins)
        .field("score", &ResultController::score)
        .field("newRecord", &ResultController::newRecord)
        .field("_isTapWindow", &ResultController::_isTapWindow);
    // The order of stages matters, since updateLock() and setScore() address the entries by index.
    registry.add<StageSelectController>("StageSelectController").field("stages", &StageSelectController::stages);
    registry.add<FadeMaskController>("FadeMaskController")
        .field("startAlpha", &FadeMaskController::startAlpha, engine::ranges::kFraction)
        .internalReference(&FadeMaskController::mask);
    // No fields: the banner finds its label on its own object in initialize().
    registry.add<StartGoalDraw>("StartGoalDraw");
    registry.add<ActionFeedback>("ActionFeedback")
        .field("turnSound", &ActionFeedback::turnSound)
        .field("pauseSound", &ActionFeedback::pauseSound)
        .field("resumeSound", &ActionFeedback::resumeSound)
        .field("boostOnSound", &ActionFeedback::boostOnSound)
        .field("boostOffSound", &ActionFeedback::boostOffSound)
        .field("tiltSound", &ActionFeedback::tiltSound)
        .field("fallSound", &ActionFeedback::fallSound)
        .field("pausedMusicShare", &ActionFeedback::pausedMusicShare, engine::ranges::kFraction)
        .field("turnLeft", &ActionFeedback::turnLeft)
        .field("turnRight", &ActionFeedback::turnRight)
        .field("gameOver", &ActionFeedback::gameOver)
        .field("lean", &ActionFeedback::lean)
        .field("leanDegrees", &ActionFeedback::leanDegrees, engine::range(0, 45));
    registry.add<NaviController>("NaviController");
    registry.add<NaviAreaController>("NaviAreaController");
    registry.add<AutoRotate>("AutoRotate").field("rotateValue", &AutoRotate::rotateValue, engine::ranges::kDegrees);
    // Texture sizes per second and a place within one texture size.
    registry.add<UVScroll>("UVScroll")
        .field("speed", &UVScroll::speed, engine::range(-1000, 1000))
        .field("offset", &UVScroll::offset, engine::range(-1, 1));
    registry.add<MyCursor>("MyCursor")
        .field("myCursor", &MyCursor::myCursor)
        .field("hotSpot", &MyCursor::hotSpot, engine::ranges::kPixels);
    registry.add<InputHint>("InputHint").field("touch", &InputHint::touch).field("both", &InputHint::both);
    registry.add<SwitchIcon>("SwitchIcon").field("off", &SwitchIcon::off).field("on", &SwitchIcon::on);
    registry.add<VibrationSwitch>("VibrationSwitch");
    // shift() looks at the sign of a component alone, so 0.5 acts like 1.
    registry.add<ScreenEdge>("ScreenEdge").field("edge", &ScreenEdge::edge, engine::range(-1, 1));
}
