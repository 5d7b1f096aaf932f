/*
 * Routes named waypoint messages to GameController and keeps track of the tutorial prompt.
 * receive() looks the name up in a table and calls the matching handler; the handlers reach the
 * game through controller(), which fetches the instance if initialize() has not done so yet.
 * Course messages shift the chain of pieces or run a corner or slide test, while the tutorial ones
 * end by setting currentTutorial.
 */
#include "course/EventHandler.h"

#include "course/Tutorial.h"
#include "game/GameController.h"

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Tweens.h"

#include <string>

void EventHandler::initialize() { gc = engine::Ref<GameController>(GameController::GetInstance()); }

bool EventHandler::receive(std::string_view name, engine::SceneObject) {
    return dispatch(this, name,
                    {{"event1", &EventHandler::event1},
                     {"CornerLeft", &EventHandler::CornerLeft},
                     {"CornerRight", &EventHandler::CornerRight},
                     {"Sliding", &EventHandler::Sliding},
                     {"tutorial0", &EventHandler::tutorial0},
                     {"tutorial1", &EventHandler::tutorial1},
                     {"tutorial2", &EventHandler::tutorial2},
                     {"tutorial3", &EventHandler::tutorial3},
                     {"tutorial4", &EventHandler::tutorial4},
                     {"tutorial4b", &EventHandler::tutorial4b},
                     {"tutorial5", &EventHandler::tutorial5},
                     {"tutorial5b", &EventHandler::tutorial5b},
                     {"tutorial6", &EventHandler::tutorial6}});
}

GameController& EventHandler::controller() {
    // A message can arrive before this behaviour's own first frame (a
    // follower started in the same frame), so the instance is taken late too.
    if (!gc) gc = engine::Ref<GameController>(GameController::GetInstance());
    // A GameController must exist by the time a handler gets here.
    return *gc;
}

void EventHandler::event1() {
    engine::log::info("Next Parts!!");
    controller().SetNextParts();
}

void EventHandler::CornerLeft() {
    engine::log::info("Corner Left!!");
    // The turn has to be requested before this message arrives: CheckCorner() compares the stored
    // direction at once, and a mismatch goes to HitWall().
    controller().CheckCorner(turnDirection::left);
}

void EventHandler::CornerRight() {
    engine::log::info("Corner Right!!");
    controller().CheckCorner(turnDirection::right);
}

void EventHandler::Sliding() {
    engine::log::info("Sliding!!");
    controller().CheckSliding();
}

void EventHandler::logPrompt(std::string_view name) {
    engine::log::info(std::string(name) + "! :" + engine::toText(controller().distance));
}

void EventHandler::tutorial0() {
    logPrompt("tutorial0");
    engine::tweenAlpha(controller().tutorialObj, 0.3f, 0.0f);
    currentTutorial = 0;
}

void EventHandler::showPrompt(std::string_view name, int page, int step) {
    logPrompt(name);
    const engine::SceneObject panel = controller().tutorialObj;
    panel.setActive(true);
    // The zero-length tween makes the panel transparent first, so the 0.3 fade-in starts from
    // nothing even if the previous prompt is still showing.
    engine::tweenAlpha(panel, 0.0f, 0.0f);
    engine::tweenAlpha(panel, 0.3f, 1.0f);
    if (auto* tutorial = panel.behaviour<Tutorial>()) tutorial->showScene(page);
    if (name == "tutorial5b") controller().boostModeObj.setActive(true);
    currentTutorial = step;
}

void EventHandler::tutorial1() { showPrompt("tutorial1", 0, 1); }
void EventHandler::tutorial2() { showPrompt("tutorial2", 1, 2); }
void EventHandler::tutorial3() { showPrompt("tutorial3", 2, 3); }
void EventHandler::tutorial4() { showPrompt("tutorial4", 3, 4); }
// Shows the same page 3 as tutorial4 but records step 5, so from here on the step is two ahead of
// the page instead of one: tutorial6 is page 6, step 8.
void EventHandler::tutorial4b() { showPrompt("tutorial4b", 3, 5); }
void EventHandler::tutorial5() { showPrompt("tutorial5", 4, 6); }
void EventHandler::tutorial5b() { showPrompt("tutorial5b", 5, 7); }
void EventHandler::tutorial6() { showPrompt("tutorial6", 6, 8); }
