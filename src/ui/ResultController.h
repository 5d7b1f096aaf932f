// The window shown after a run: stage, time, coins, score and a line for a
// new record or an unlock. The result sequence fills and reveals the lines;
// the window only remembers whether it has been tapped.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"

#include <string>
#include <string_view>

class ResultController : public engine::BehaviourOf<ResultController> {
public:
    engine::Ref<engine::TextLabel> stage;
    engine::Ref<engine::TextLabel> time;
    engine::Ref<engine::TextLabel> coins;
    engine::Ref<engine::TextLabel> score;
    engine::Ref<engine::TextLabel> newRecord;
    // Stays set until someone clears it: the result sequence writes false
    // here directly once it has used a tap.
    bool _isTapWindow = false;

    void init();
    void setValue(const std::string& st, const std::string& tm, const std::string& co, const std::string& sc);
    void setValueScore(const std::string& sc);
    void showStage();
    void showTime();
    void showCoins();
    void showScore();
    void showNewRecord();
    void tapWindow();
    bool isTapWindow() const;

    bool receive(std::string_view name, engine::SceneObject argument) override;
};
