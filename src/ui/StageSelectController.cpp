/*
 * Writes lock state and scores into the stage entries, addressed by index; missing entries or
 * children are skipped.
 */
#include "ui/StageSelectController.h"

#include "engine/ui/Widgets.h"

#include <string>

namespace {

void hideLockMask(engine::SceneObject entry) {
    if (engine::SceneObject lockMask = entry ? entry.child("LockMask") : engine::SceneObject{})
        lockMask.setActive(false);
}

}  // namespace

// Masks are hidden here but not brought back by a smaller value. With unlock 4 and five entries
// the loop clears 0 to 3 and the last line clears 4.
void StageSelectController::updateLock(int unlock) {
    if (unlock < 1) return;
    const int entries = static_cast<int>(stages.size());
    for (int i = 0; i < unlock && i < entries; ++i) hideLockMask(stages[i]);
    // The two endless modes open together.
    if (unlock >= 4 && entries > 4) hideLockMask(stages[4]);
}

void StageSelectController::setScore(int stage, int rank, int score) {
    if (stage < 0 || stage >= static_cast<int>(stages.size())) return;
    if (rank < 0 || rank >= kRankCount) return;
    engine::SceneObject entry = stages[stage];
    if (!entry) return;
    // Ranks count from 0, the child names from 1.
    engine::SceneObject line = entry.child("rank" + std::to_string(rank + 1));
    if (!line) return;
    if (auto* label = line.behaviour<engine::TextLabel>()) label->text = prefix[rank] + std::to_string(score);
}
