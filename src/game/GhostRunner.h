// The translucent runner of the daily course: it replays the day's best run
// beside the player's and records the run in progress, which becomes the
// ghost when it takes the day's first place. It is a picture only: no
// collider, no body, no draw from any generator, so it changes nothing of
// the run's rules. Its file lies in `replays/` beside the save.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/SceneObject.h"
#include "game/GhostTrack.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>

class GameController;

class GhostRunner : public engine::BehaviourOf<GhostRunner> {
public:
    static constexpr const char* kFileName = "daily-ghost.txt";

    // The translucent figure, shown while the ghost runs.
    engine::SceneObject figure;

    // `replays/daily-ghost.txt` beside the save file; empty without a save folder.
    static std::filesystem::path ghostFile();
    // Reads the ghost of `date` from `file`. A missing file or another day's
    // ghost gives none; a damaged one gives none and a warning.
    static std::optional<GhostTrack> load(const std::filesystem::path& file, DailyDate date);

    // A daily run begins: the best of the day is read, recording starts afresh.
    void beginRun(DailyDate date);
    // The run just finished took the day's first place: its track becomes
    // the ghost, written atomically, when it still leads the day in the save
    // that games sharing the folder merged. False when it does not, or (with
    // a warning) when it cannot be written; with the save in memory it is
    // kept in memory, and false.
    bool keepAsBest(int score);

    void tick() override;
    // What the trace shows of the ghost, under the game's "daily".
    void describe(nlohmann::json& out) const;

    const std::optional<GhostTrack>& best() const { return best_; }
    const GhostTrack& recording() const { return recording_; }

private:
    void show(const GameController& gc);

    std::optional<GhostTrack> best_;
    GhostTrack recording_;
    bool visible_ = false;
};
