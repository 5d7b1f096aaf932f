// The runner's objects without the scene machine: a game controller whose
// object is switched off (so its scene and counters stay as a test sets
// them), the carrier with its follower and event handler, the character
// with its contact sensing and animator, and the HUD that keeps the lives.
#pragma once

#include "course/CharaController.h"
#include "course/EventHandler.h"
#include "game/GameController.h"
#include "path/CWaypointMover.h"
#include "ui/GUIManager.h"

#include "engine/anim/Animator.h"
#include "engine/app/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace coursetest {

class RunnerFixture : public ::testing::Test {
protected:
    RunnerFixture() {
        engine::time::reset();
        engine::time::setScale(1.0f);
        // Sounds are read back from the trace, which records every effect played.
        engine::trace::setEnabled(true);
        engine::trace::takeEvents();
        logId_ = engine::log::addListener(
            [this](engine::log::Level, std::string_view line) { logLines.emplace_back(line); });

        controllerObj = scene.createObject("GameController");
        controllerObj.setActive(false);
        gc = &controllerObj.addBehaviour<GameController>();

        player = scene.createObject("Player");
        mover = &player.addBehaviour<CWaypointMover>();
        events = &player.addBehaviour<EventHandler>();
        character = scene.createObject("Character", player);
        chara = &character.addBehaviour<CharaController>();
        animator = &character.addBehaviour<engine::Animator>();

        const engine::SceneObject hudObj = scene.createObject("HUD");
        hud = &hudObj.addBehaviour<GUIManager>();
        // The labels a loaded scene must give the HUD.
        for (engine::Ref<engine::TextLabel>* label :
             {&hud->labelDistance, &hud->labelCoin, &hud->labelTime, &hud->labelScore})
            *label = &scene.createObject("Label", hudObj).addBehaviour<engine::TextLabel>();

        gc->player = player;
        gc->character = character;
        gc->gm = engine::Ref<GUIManager>(hud);
        gc->gameMode = GameMode::EASY;
        gc->scene = GameScene::GAME;
        mover->enable = true;
        frame();
    }
    ~RunnerFixture() override {
        engine::log::removeListener(logId_);
        engine::trace::takeEvents();
        engine::trace::setEnabled(false);
        engine::time::setScale(1.0f);
    }

    // Names of the effects played since the last call.
    std::vector<std::string> takeSounds() {
        std::vector<std::string> names;
        for (const auto& event : engine::trace::takeEvents())
            if (event.contains("sound")) names.push_back(event["sound"].get<std::string>());
        return names;
    }

    void frame(float seconds = 1.0f / 64.0f) { engine::app::runFrame(scene, seconds); }
    void frames(int count, float seconds = 1.0f / 64.0f) {
        for (int i = 0; i < count; ++i) frame(seconds);
    }

    engine::SceneObject makeObject(const std::string& name, const std::string& tag = "Untagged") {
        const engine::SceneObject o = scene.createObject(name);
        o.setTag(tag);
        return o;
    }
    engine::ContactReport contactWith(engine::SceneObject other) const {
        engine::ContactReport report;
        report.other = other;
        return report;
    }

    bool logged(const std::string& line) const {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }

    engine::Scene scene;
    engine::SceneObject controllerObj;
    engine::SceneObject player;
    engine::SceneObject character;
    GameController* gc = nullptr;
    CWaypointMover* mover = nullptr;
    EventHandler* events = nullptr;
    CharaController* chara = nullptr;
    engine::Animator* animator = nullptr;
    GUIManager* hud = nullptr;
    std::vector<std::string> logLines;

private:
    int logId_ = 0;
};

}  // namespace coursetest
