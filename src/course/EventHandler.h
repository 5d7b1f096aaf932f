// Answers the messages that course waypoints send to the runner: course
// hand-over, corner and slide tests, and the tutorial prompts.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

#include <string_view>

class GameController;

class EventHandler : public engine::BehaviourOf<EventHandler> {
public:
    // The tutorial prompt shown last; the respawn distance in the tutorial depends on it.
    int currentTutorial = 0;

    void initialize() override;
    bool receive(std::string_view name, engine::SceneObject argument) override;

    void event1();
    void CornerLeft();
    void CornerRight();
    void Sliding();
    void tutorial0();
    void tutorial1();
    void tutorial2();
    void tutorial3();
    void tutorial4();
    void tutorial4b();
    void tutorial5();
    void tutorial5b();
    void tutorial6();

private:
    GameController& controller();
    void logPrompt(std::string_view name);
    void showPrompt(std::string_view name, int page, int step);

    engine::Ref<GameController> gc;
};
