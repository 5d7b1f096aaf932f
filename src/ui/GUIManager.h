// The in-game display over the running scene: distance, coins, elapsed time,
// endless score and the row of life icons. It also keeps the life count of
// the current run, which hazards, hearts and the game controller share.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/Widgets.h"

#include <string>
#include <vector>

class GUIManager : public engine::BehaviourOf<GUIManager> {
public:
    engine::Ref<engine::TextLabel> labelDistance;
    engine::Ref<engine::TextLabel> labelCoin;
    engine::Ref<engine::TextLabel> labelTime;
    engine::Ref<engine::TextLabel> labelScore;
    int lifeMax = 3;
    int life = 3;
    std::vector<engine::SceneObject> lifeObj;
    int lifeAnimNo = 0;

    void initialize() override;
    void tick() override;

    void setValueDistance(int v);
    void setValueCoin(int v);
    void setValueScore(int v);
    void setValueTime(float v);
    void initLife(int max);
    void lostLife();
    void addLife();
    int getLife() const;
    void ShowGUI(int n);

    // The clock text the time label shows: minutes, "'", seconds, '"',
    // hundredths, each at least two digits.
    static std::string formatTime(float v);

private:
    // Scales one life icon through a tween; a slot the scene did not fill is
    // left alone rather than read past the end of the row.
    void tweenIcon(int slot, float seconds, float scale) const;

    float m_time = 0.0f;
};
