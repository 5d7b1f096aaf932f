// What the daily course keeps beside the save, the best replay and the ghost
// of the day, when the day changes and when other games share the folder:
// both follow the day's first place in the save as the games merged it.
#include "engine/core/InputRecorder.h"
#include "engine/core/SettingsStore.h"
#include "game/GhostRunner.h"
#include "game/ReplayShelf.h"
#include "support/MainSceneFixture.h"

#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersion = "swiperun test";
constexpr DailyDate kDay{2026, 12, 24};

std::string ghostText(DailyDate date, int score) {
    GhostTrack track;
    track.date = date;
    track.score = score;
    track.add({0.0f, engine::Vec3(0.0f), 0.0f, 'r'});
    return track.render();
}

std::string bestText(DailyDate date, int score) {
    return "# replay 1\n# version " + std::string(kVersion) + "\n# seed 1\n# mode daily\n# score " +
           std::to_string(score) + "\n# day " + date.text() + "\n0 quit\n";
}

class DailyKeepsTest : public MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        recorder.setHeader("# replay 1\n# version " + std::string(kVersion) + "\n# seed 3\n", kVersion);
        engine::setActiveInputRecorder(&recorder);
        gc->gameMode = GameMode::DAILY;
    }
    // A daily run of `date` begins and ends with `score`, as the result
    // window keeps it.
    void finishRun(DailyDate date, int score) {
        gc->dailyDate = date;
        gc->dailyGhost.behaviour<GhostRunner>()->beginRun(date);
        gc->placeDailyScore(score);
        gc->keepReplay(score);
    }
    std::optional<int> ghostScore(DailyDate date) const {
        const std::optional<GhostTrack> ghost = GhostRunner::load(GhostRunner::ghostFile(), date);
        return ghost ? std::optional<int>(ghost->score) : std::nullopt;
    }
    std::optional<int> bestScore() const {
        bool damaged = false;
        return ReplayShelf::keptScore(ReplayShelf(dir).bestFile("daily"), kVersion, damaged);
    }
    // What another game on the same folder committed and kept meanwhile.
    void otherGameKept(DailyDate date, int score) const {
        std::ofstream(dir / "settings.json") << "{\"DataVersion\": 1, \"Unlock\": 4, \"DailyDate\": " << date.number()
                                             << ", \"Daily1\": " << score << "}";
        std::ofstream(GhostRunner::ghostFile()) << ghostText(date, score);
        std::ofstream(ReplayShelf(dir).bestFile("daily")) << bestText(date, score);
    }

    engine::InputRecorder recorder;
};

}  // namespace

TEST_F(DailyKeepsTest, AnotherGamesBetterRunOrLaterDayKeepsItsGhostAndItsBest) {
    const DailyDate tomorrow{2026, 12, 25};
    struct Case {
        const char* what;
        DailyDate otherDay;
        int otherScore;
        int score;
        bool kept;   // the run becomes the ghost and the best
        int daily1;  // the first place in the merged save
    };
    const Case cases[] = {
        {"a better run of the day", kDay, 6000, 5000, false, 6000},
        {"a worse run of the day", kDay, 6000, 7000, true, 7000},
        {"an equal run of the day", kDay, 6000, 6000, true, 6000},
        {"a later day", tomorrow, 100, 9000, false, 100},
        {"an earlier day", DailyDate{2026, 12, 23}, 99999, 100, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This game read the save before the other game wrote its run.
        engine::SettingsStore::instance().open(dir);
        otherGameKept(c.otherDay, c.otherScore);
        finishRun(kDay, c.score);
        const int winner = c.kept ? c.score : c.otherScore;
        const DailyDate day = c.kept ? kDay : c.otherDay;
        EXPECT_EQ(ghostScore(day), winner);
        EXPECT_EQ(bestScore(), winner);
        EXPECT_EQ(engine::settings::getInt("Daily1"), c.daily1);
        // The last run is the last run, whoever leads.
        bool damaged = false;
        EXPECT_EQ(ReplayShelf::keptScore(ReplayShelf(dir).lastFile("daily"), kVersion, damaged), c.score);
    }
}

TEST_F(DailyKeepsTest, ARunKeepsTheDayItsCourseWasDrawnForPastMidnight) {
    // The run began on the 24th; the clock says the 25th when it ends.
    gc->fixedDate = DailyDate{2026, 12, 25};
    finishRun(kDay, 4200);
    std::ifstream in(ReplayShelf(dir).lastFile("daily"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\n# day 2026-12-24\n"), std::string::npos) << text;
    EXPECT_EQ(ghostScore(kDay), 4200);
    EXPECT_EQ(bestScore(), 4200);
}
