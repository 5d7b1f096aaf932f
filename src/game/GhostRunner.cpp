/*
 * Plays back the day's best run next to the player and records the run in progress. beginRun()
 * loads the track of the day and empties the recording; tick() then samples the runner and poses
 * the figure, both by the run clock in GameController, so the two runs compare at equal run times.
 * keepAsBest() closes the cycle by putting the score on the recording and making it the new ghost.
 * beginRun() has to come before a run's first tick, or samples pile onto the previous recording.
 */
#include "game/GhostRunner.h"

#include "course/CharaController.h"
#include "engine/core/DataError.h"
#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsFile.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Text.h"
#include "engine/scene/Scene.h"
#include "game/GameController.h"
#include "game/ReplayShelf.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <system_error>

namespace {

// A scene that falls to the default stops the sampling and hides the figure until a listed scene
// returns; the recording itself is kept.
bool inRun(GameScene scene) {
    switch (scene) {
    case GameScene::GAME:
    case GameScene::HITWALL1:
    case GameScene::HITWALL2:
    case GameScene::FALL1:
    case GameScene::FALL3: return true;
    default: return false;
    }
}

// Lying back in a slide, upright otherwise.
constexpr float kSlidePitch = -70.0f;

}  // namespace

std::filesystem::path GhostRunner::ghostFile() {
    const std::filesystem::path& save = engine::SettingsStore::instance().file();
    // With no save file the path stays empty, which load(), beginRun() and keepAsBest() take as
    // "nothing on disk".
    if (save.empty()) return {};
    return save.parent_path() / "replays" / kFileName;
}

std::optional<GhostTrack> GhostRunner::load(const std::filesystem::path& file, DailyDate date) {
    if (file.empty()) return std::nullopt;
    const engine::FileText read = engine::readFileText(file, GhostTrack::kMaxFileBytes);
    if (read.status == engine::FileText::Status::Missing) return std::nullopt;
    if (!read.ok()) {
        engine::log::warn("ghost: " + engine::safeForMessage(file.string()) + ": " + read.problem + "; no ghost");
        return std::nullopt;
    }
    try {
        GhostTrack track = GhostTrack::parse(read.text, file.string());
        // A leftover from another day is ordinary, so it is logged as information, not as a
        // warning.
        if (!(track.date == date)) {
            engine::log::info("ghost: " + engine::safeForMessage(file.string()) + " is of " + track.date.text() +
                              ", not of " + date.text() + "; no ghost");
            return std::nullopt;
        }
        return track;
    } catch (const engine::DataError& e) {
        engine::log::warn(std::string("ghost: ") + e.what() + "; no ghost");
        return std::nullopt;
    }
}

void GhostRunner::beginRun(DailyDate date) {
    const std::filesystem::path file = ghostFile();
    // What a game killed while writing its ghost left, as beside the save.
    std::error_code ec;
    // The error code overload reports a missing folder as false instead of throwing.
    if (!file.empty() && std::filesystem::is_directory(file.parent_path(), ec))
        engine::removeStrayTemporaryFiles(file, std::chrono::minutes(1));
    // A save kept in memory (a replay playing) keeps the session's ghost in memory too.
    if (!file.empty() || !best_ || !(best_->date == date)) best_ = load(file, date);
    // Old samples must go: their late times would keep due() false through the start of the new
    // run.
    recording_ = GhostTrack{};
    recording_.date = date;
}

bool GhostRunner::keepAsBest(int score) {
    // Set first, because both the rendered text and the check of the lead read the score from the
    // recording.
    recording_.score = score;
    const std::filesystem::path file = ghostFile();
    if (file.empty()) {
        best_ = recording_;
        return false;
    }
    // Another game on the same save may have taken the day's first place
    // meanwhile: its ghost stays, and so does a later day's.
    const GhostTrack& run = recording_;
    // Handed over as a function, so the lead is judged when keepIf() asks, not when the text is
    // rendered.
    const auto leads = [&run] { return GameController::leadsTheDay(run.date, run.score); };
    if (!ReplayShelf(file.parent_path().parent_path()).keepIf(file, recording_.render(), leads)) return false;
    // Reached only after a successful write, so a refused run leaves the ghost in memory as it
    // was.
    best_ = recording_;
    return true;
}

void GhostRunner::tick() {
    const GameController* gc = GameController::GetInstance();
    const bool running = gc && gc->gameMode == GameMode::DAILY && inRun(gc->scene);
    // While the run clock stands still, add() refuses a second sample of the same time, so a pause
    // adds nothing.
    if (running && recording_.due(gc->time)) {
        GhostSample s;
        s.time = gc->time;
        s.position = gc->character.position();
        s.yaw = gc->player.eulerAngles().y;
        if (const CharaController* c = gc->character.behaviour<CharaController>())
            s.pose = c->isSliding ? 's' : (c->isJump ? 'j' : 'r');
        recording_.add(s);
    }
    if (running) show(*gc);
    else visible_ = false;
    // The figure is switched only when its state differs from the wanted one.
    if (figure && figure.activeSelf() != visible_) figure.setActive(visible_);
}

void GhostRunner::show(const GameController& gc) {
    // Outside the recorded times at() gives nothing, so the ghost disappears once its own run is
    // over.
    const std::optional<GhostSample> s = best_ ? best_->at(gc.time) : std::nullopt;
    visible_ = s.has_value();
    if (!s || !figure) return;
    figure.setPosition(s->position);
    figure.setEulerAngles({s->pose == 's' ? kSlidePitch : 0.0f, s->yaw, 0.0f});
}

void GhostRunner::describe(nlohmann::json& out) const {
    nlohmann::json& ghost = out;
    ghost["loaded"] = best_.has_value();
    ghost["score"] = best_ ? nlohmann::json(best_->score) : nlohmann::json(nullptr);
    ghost["shown"] = visible_;
    ghost["position"] = visible_ && figure
                            ? nlohmann::json::array({figure.position().x, figure.position().y, figure.position().z})
                            : nlohmann::json(nullptr);
    ghost["recorded"] = recording_.samples.size();
}
