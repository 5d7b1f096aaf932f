// The stage select panel of the title screen: five stage entries, each with
// a lock mask and its three best scores. It only displays; the mode buttons
// decide what may be started.
#pragma once

#include "engine/scene/Scene.h"

#include <array>
#include <iterator>
#include <string>
#include <vector>

class StageSelectController : public engine::BehaviourOf<StageSelectController> {
public:
    static constexpr int kStageCount = 5;
    static constexpr int kRankCount = 3;

    // Entry i shows record row i: easy, normal, hard, endless, endless 2.
    std::vector<engine::SceneObject> stages;

    void updateLock(int unlock);
    void setScore(int stage, int rank, int score);

    // Takes any table indexable as scores[stage][rank] (the controller's
    // records). Rows or ranks the table does not have are skipped.
    template <class Table>
    void setScoreAll(const Table& scores) {
        const int rows = static_cast<int>(std::size(scores));
        for (int s = 0; s < kStageCount && s < rows; ++s) {
            const int ranks = static_cast<int>(std::size(scores[s]));
            for (int r = 0; r < kRankCount && r < ranks; ++r) setScore(s, r, scores[s][r]);
        }
    }

private:
    std::array<std::string, kRankCount> prefix{"[ffff00]1st[-]:", "[cccccc]2nd[-]:", "[cc8800]3rd[-]:"};
};
