// The end of a run: the score, its count-up on the result window, its rank in
// the records, the announcement of a rank or an unlock, and the way back to
// start-up after a tap.
#include "game/GameController.h"

#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "ui/FadeMaskController.h"
#include "ui/GUIManager.h"
#include "ui/ResultController.h"

#include "engine/audio/Audio.h"

#include <string>

namespace {

// A timed score starts from `base` and gains for each second under `par`; the endless modes have
// rows for their text alone, as endlessScore reads neither number.
struct StageRule {
    GameMode mode;
    const char* text;
    int base;
    float par;
};

constexpr StageRule kStageRules[] = {
    {GameMode::TUTORIAL, "tutorial", 0, 0.0f},  {GameMode::EASY, "easy", 2000, 60.0f},
    {GameMode::NORMAL, "normal", 4000, 120.0f}, {GameMode::HARD, "hard", 6000, 240.0f},
    {GameMode::INFINITE, "infinite", 0, 0.0f},  {GameMode::INFINITE2, "infinite-2", 0, 0.0f},
    {GameMode::DAILY, "daily", 4000, 120.0f},
};

// Null for a mode without a row, such as NONE; both callers then fall back to an empty text or to
// zeros.
const StageRule* ruleOf(GameMode mode) {
    for (const StageRule& rule : kStageRules)
        if (rule.mode == mode) return &rule;
    return nullptr;
}

constexpr float kCountUpSeconds = 3.0f;
constexpr float kAnnouncePause = 1.0f;

}  // namespace

const char* GameController::stageText(GameMode mode) {
    const StageRule* rule = ruleOf(mode);
    return rule ? rule->text : "";
}

// Each second under par gives 80 points and each coin 8. A normal run of 100 seconds with 50 coins
// scores 4000 + 400 + 20 * 80 = 6000; one slower than par gets no bonus but loses nothing. The sum
// is made in double and saturated, so huge counts cannot overflow the int.
int GameController::timedScore(GameMode mode, float runTime, int coinCount) {
    const StageRule* rule = ruleOf(mode);
    const int base = rule ? rule->base : 0;
    const float par = rule ? rule->par : 0.0f;
    int bonus = engine::math::saturatedInt((par - runTime) * 80.0f);
    if (bonus < 0) bonus = 0;
    return engine::math::saturatedInt(static_cast<double>(base) + static_cast<double>(coinCount) * 8.0 + bonus);
}

// Distance counts as it is and each coin adds 10: 1200 with 20 coins gives 1400.
int GameController::endlessScore(float distanceScore, int coinCount) {
    return engine::math::saturatedInt(static_cast<double>(distanceScore + static_cast<float>(coinCount) * 10.0f));
}

// Easy has no case of its own and takes row 0 by default. Tutorial and daily would land there too,
// so tickResult keeps them away from setNewScore.
int GameController::recordRow(GameMode mode) {
    switch (mode) {
    case GameMode::NORMAL: return 1;
    case GameMode::HARD: return 2;
    case GameMode::INFINITE: return 3;
    case GameMode::INFINITE2: return 4;
    default: return 0;
    }
}

int GameController::setNewScore(GameMode gmode, int newScore) { return placeScore(scores[recordRow(gmode)], newScore); }

// Expects the row sorted from high to low and keeps it so. Placing 500 in {900, 500, 300} returns
// 1 and leaves {900, 500, 500}: a tie goes above the older score and the last one drops out. A
// return of 3 means not placed, row unchanged.
int GameController::placeScore(std::array<int, 3>& row, int newScore) {
    for (int place = 0; place < 3; ++place) {
        if (row[place] > newScore) continue;
        // Runs from the end down, so each score is copied before it is overwritten.
        for (int i = 2; i > place; --i) row[i] = row[i - 1];
        row[place] = newScore;
        return place;
    }
    return 3;
}

// `rank` indexes rankMessage and must be 0 to 2; callers filter out the 3 of an unplaced run.
void GameController::announceRank(int rank, bool withUnlock) {
    playSound(Sound::Fanfare);
    engine::TextLabel* line = Result ? Result->newRecord.get() : nullptr;
    std::string text = rankMessage[rank];
    if (withUnlock && rank == 0) {
        const bool opensNext = (unlockCount == 1 && gameMode == GameMode::EASY) ||
                               (unlockCount == 2 && gameMode == GameMode::NORMAL) ||
                               (unlockCount == 3 && gameMode == GameMode::HARD);
        if (opensNext) {
            // The level rises before it picks the message: a first place on easy at level 1 makes
            // it 2 and shows rankMessage[4]. Index 3 is the tutorial's.
            ++unlockCount;
            text += "\n" + rankMessage[unlockCount + 2];
        }
    }
    if (line) line->text = text;
    if (Result) Result->showNewRecord();
    // Comes last so that the new record and a level just opened are saved together.
    saveScores();
}

// A state machine stepped by `task`: fill the window, pause, count up, wait for a tap, fade.
// Endless and tutorial runs go from the pause straight to the tap. Score placing and keepReplay
// happen on the step into task 3, so they run once per result.
void GameController::tickResult() {
    const float dt = engine::time::delta();
    switch (task) {
    case 0: {
        std::string timeText;
        std::string scoreText;
        if (isEndlessMode()) {
            score = endlessScore(scoref, coins);
            timeText = "--'--\"--";
            scoreText = std::to_string(score);
        } else {
            // `work` holds the final score while `score` counts up to it from zero.
            work = timedScore(gameMode, time, coins);
            score = 0;
            if (gm && gm->labelTime) timeText = gm->labelTime->text;
            scoreText = "0";
        }
        if (Result) {
            Result->setValue(stageText(gameMode), timeText, std::to_string(coins), scoreText);
            Result->showStage();
            Result->showTime();
            Result->showCoins();
            if (gameMode != GameMode::TUTORIAL) Result->showScore();
        }
        ResultObject.setActive(true);
        // The zero-length move gives the slide its starting point, 580 units down.
        engine::tweenPosition(ResultObject, 0.0f, {0.0f, -580.0f, 0.0f});
        engine::tweenPosition(ResultObject, 0.3f, {0.0f, 0.0f, 0.0f});
        workF = 0.0f;
        task = 1;
        break;
    }
    case 1:
        workF += dt;
        if (workF < kAnnouncePause) break;
        // The count-up uses workF as its own clock and needs it to start at zero.
        workF = 0.0f;
        if (isEndlessMode()) {
            if (Result) Result->_isTapWindow = false;
            const int rank = setNewScore(gameMode, score);
            if (rank <= 2) announceRank(rank, false);
            keepReplay(score);
            task = 3;
        } else if (gameMode == GameMode::TUTORIAL) {
            if (Result) Result->_isTapWindow = false;
            playSound(Sound::Fanfare);
            // Finishing the tutorial opens the first stage; it never takes back a level already earned.
            if (unlockCount < 1) unlockCount = 1;
            if (Result && Result->newRecord) Result->newRecord->text = rankMessage[3];
            if (Result) Result->showNewRecord();
            saveScores();
            // With a score of 0 no tutorial run beats a kept one, so its best replay stays while
            // the last is renewed.
            keepReplay(0);
            task = 3;
        } else {
            task = 2;
        }
        break;
    case 2: {
        workF += dt;
        // A score of 6000 climbs by 2000 a second and shows 3000 after 1.5 seconds.
        score = engine::math::saturatedInt(workF * (static_cast<float>(work) / kCountUpSeconds));
        const bool tapped = Result && Result->isTapWindow();
        if (score >= work || workF >= kCountUpSeconds || tapped) {
            // Uses up the tap that cut the count short, so closing the window takes another one.
            if (Result) Result->_isTapWindow = false;
            score = work;
            const bool daily = gameMode == GameMode::DAILY;
            const int rank = daily ? placeDailyScore(work) : setNewScore(gameMode, work);
            if (rank <= 2) announceRank(rank, !daily);
            // Must follow the placing: for a daily run keepReplay asks leadsTheDay whether this
            // score leads the day.
            keepReplay(work);
            task = 3;
        }
        if (Result) Result->setValueScore(std::to_string(score));
        break;
    }
    case 3:
        if (Result && Result->isTapWindow()) {
            playSound(Sound::Select);
            engine::audio::stopMusic();
            fadeOut();
            task = 4;
        }
        break;
    case 4: fadeWait(); break;
    default: break;
    }
}
