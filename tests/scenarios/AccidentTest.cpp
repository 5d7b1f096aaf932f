// Accidents on the main scene's course, played headless: a missed corner
// knocks the runner back and costs a life, the last life ends a timed stage
// at the title and an endless one at the result, and a pause holds every
// timer of the run and of the knock-back.
#include "scenarios/ScriptedPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

const PlaySetup kEasy{savedSettings(1), "7", 1500};

double along(const nlohmann::json& game, const nlohmann::json& other) {
    const auto& a = game["player"];
    const auto& b = other["player"];
    return std::hypot(a[0].get<double>() - b[0].get<double>(), a[2].get<double>() - b[2].get<double>());
}

std::vector<std::string> sounds(const nlohmann::json& frame) {
    std::vector<std::string> found;
    for (const auto& e : frame["events"])
        if (e.contains("sound")) found.push_back(e["sound"]);
    return found;
}

bool atCorner(const HeadlessRun& run, long at) {
    return run.findEvent({{"message", "CornerLeft"}}, at) == at ||
           run.findEvent({{"message", "CornerRight"}}, at) == at;
}

// The course is drawn at random: the plays below clear every hazard but the
// kind they are about, so they hold for any seed's order of pieces.
const AccidentFilter kAllButCorners = [](const HeadlessRun& run, long at) { return !atCorner(run, at); };
const AccidentFilter kFalls = [](const HeadlessRun& run, long at) { return run.game(at)["scene"] == "FALL1"; };

}  // namespace

TEST(Accident, MissedCornerCostsALifeAndKnocksTheRunnerBack) {
    const Played played = playThrough("10 click Window1\n", kEasy, 40, kAllButCorners);
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& run = played.run;
    const long hit = firstAccident(run);
    ASSERT_GT(hit, 0);
    EXPECT_EQ(run.game(hit)["scene"], "HITWALL1");
    EXPECT_TRUE(atCorner(run, hit));
    EXPECT_EQ(sounds(run.frames[hit]), (std::vector<std::string>{"impact", "damage"}));
    EXPECT_EQ(run.findEvent({{"trigger", "HitWall"}}, hit), hit);
    EXPECT_EQ(run.game(hit - 1)["life"], 3);
    EXPECT_EQ(run.game(hit)["life"], 2);

    float knockBack = 3.0f;
    const long resumed = hit + countDown(knockBack, 0.0f);
    for (long f = hit + 1; f < resumed; ++f) {
        ASSERT_EQ(run.game(f)["scene"], "HITWALL1") << f;
        ASSERT_EQ(run.game(f)["moving"], false) << f;
        ASSERT_LT(along(run.game(f), run.game(hit)), 1e-3) << f;
    }
    const auto& back = run.game(resumed);
    EXPECT_EQ(back["scene"], "GAME");
    EXPECT_EQ(back["moving"], true);
    EXPECT_EQ(back["invincible"], 4.0);
    EXPECT_EQ(back["life"], 2);
    const auto revive = sounds(run.frames[resumed]);
    ASSERT_EQ(revive.size(), 1u);
    EXPECT_TRUE(revive[0] == "revive1" || revive[0] == "revive2") << revive[0];
    EXPECT_EQ(run.findEvent({{"trigger", "Continue"}}, resumed), resumed);
    // It carries on from where it was hit.
    EXPECT_LT(along(back, run.game(hit)), 0.5);
    EXPECT_GT(along(run.game(resumed + 30), run.game(hit)), 3.0);

    float invincible = 4.0f;
    const long safe = resumed + countDown(invincible, 0.0f);
    EXPECT_GT(run.game(safe - 1)["invincible"].get<double>(), 0.0);
    EXPECT_EQ(run.game(safe)["invincible"], 0.0);
}

TEST(Accident, LastLifeInATimedStageEndsAtTheTitleWithTheRecordsUntouched) {
    // Every gap is jumped, so each knock-back is a wall or a missed corner.
    const Played played = playThrough("10 click Window1\n", {kEasy.settings, kEasy.seed, 5000}, 40, kFalls);
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& run = played.run;

    // Hearts on the way may give lives back, so the count of knock-backs is
    // not fixed: each costs one life, and the one that takes the last ends it.
    std::vector<long> hits;
    for (long f = firstAccident(run); f >= 0; f = firstAccident(run, f + 1)) hits.push_back(f);
    ASSERT_GE(hits.size(), 3u);
    for (long f : hits) {
        EXPECT_EQ(run.game(f)["scene"], "HITWALL1") << f;
        EXPECT_EQ(run.game(f)["life"].get<int>(), run.game(f - 1)["life"].get<int>() - 1) << f;
    }
    const long last = hits.back();
    EXPECT_EQ(run.game(last)["life"], 0);

    float knockBack = 3.0f;
    const long over = last + countDown(knockBack, 0.0f);
    EXPECT_EQ(run.game(over)["scene"], "HITWALL2");
    EXPECT_EQ(run.findEvent({{"trigger", "GameOver"}}, last), over);
    EXPECT_EQ(run.findEvent({{"sound", "gameover"}}, last), over);
    EXPECT_EQ(run.findEvent({{"music", "stop"}}, last), over);

    float wait = 3.0f;
    const long fading = over + countDown(wait, 0.0f);
    EXPECT_EQ(run.game(fading)["task"], 1);
    const long title = sceneFrame(run, "TITLE", static_cast<std::size_t>(fading));
    ASSERT_GT(title, fading);
    // The word comes with the game-over sound and stays over the knock-back
    // and the fade, until start-up clears the run.
    for (long f = firstAccident(run); f < over; ++f) ASSERT_EQ(run.ui(f)["gameOver"]["shown"], false) << f;
    for (long f = over; f < title - 1; ++f) ASSERT_EQ(run.ui(f)["gameOver"]["shown"], true) << f;
    EXPECT_EQ(run.ui(over)["gameOver"]["text"], "game over");
    EXPECT_EQ(run.ui(over + 30)["gameOver"]["alpha"], 1.0);
    EXPECT_EQ(run.ui(title)["gameOver"]["shown"], false);
    // The fade-out takes a second of real time: the mask is opaque 60 frames
    // after the call, no earlier; the mask sees it the frame after, the
    // controller the frame after that, and the start-up takes one more.
    EXPECT_LT(run.ui(fading + 59)["fade"]["alpha"].get<double>(), 1.0);
    EXPECT_EQ(run.ui(fading + 60)["fade"]["alpha"], 1.0);
    EXPECT_EQ(title, fading + 63);
    EXPECT_EQ(sceneFrame(run, "RESULT"), -1);
    EXPECT_EQ(readSettings(played.saveDir), nlohmann::json::parse(kEasy.settings));
}

TEST(Accident, LastLifeInAnEndlessRunEndsAtTheResult) {
    const Played played = playOnce("10 click Window4\n", {savedSettings(4), "7", 1400});
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& run = played.run;
    const long hit = firstAccident(run);
    ASSERT_GT(hit, 0);
    ASSERT_EQ(run.game(hit)["scene"], "HITWALL1");
    EXPECT_EQ(run.game(hit)["life"], 0);

    float knockBack = 3.0f;
    const long over = hit + countDown(knockBack, 0.0f);
    EXPECT_EQ(run.game(over)["scene"], "HITWALL2");
    EXPECT_EQ(run.findEvent({{"trigger", "GameOver"}}, hit), over);
    float wait = 3.0f;
    const long result = over + countDown(wait, 0.0f);
    EXPECT_EQ(sceneFrame(run, "RESULT"), result);

    const auto& shown = run.game(result + 1);
    const double expected =
        std::trunc(run.game(result)["scoref"].get<double>() + 10.0 * run.game(result)["coins"].get<double>());
    EXPECT_GT(expected, 0.0);
    EXPECT_EQ(shown["score"].get<double>(), expected);
    // Far below the third record: nothing is announced and nothing saved.
    EXPECT_EQ(run.findEvent({{"sound", "fanfare"}}, result), -1);
    EXPECT_EQ(readSettings(played.saveDir), nlohmann::json::parse(savedSettings(4)));
}

TEST(Accident, AMissedCornerOnTwoFloorsLeavesTheRunnerOnTheGround) {
    // The first corner is missed where the S-bend's floors overlap, so the
    // runner stands on two floors when it hits the wall; a jump follows later
    // on solid floor and no other input, so the run goes on until a bar.
    const Played played = playOnce("60 click Window3\n1100 swipe up\n", {savedSettings(3), "38", 1400});
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& run = played.run;
    const long hit = firstAccident(run);
    ASSERT_GT(hit, 0);
    ASSERT_EQ(run.game(hit)["scene"], "HITWALL1");
    ASSERT_TRUE(atCorner(run, hit));
    ASSERT_LT(hit, 1100);

    long fall = -1;
    for (long f = firstAccident(run, hit + 1); f >= 0 && fall < 0; f = firstAccident(run, f + 1))
        if (run.game(f)["scene"] == "FALL1") fall = f;
    EXPECT_EQ(fall, -1) << "a fall on solid floor";
    for (std::size_t f = static_cast<std::size_t>(hit) + 1; f < run.frames.size(); ++f) {
        const auto& g = run.game(f);
        const bool standing = std::abs(g["character"][1].get<double>()) < 1e-3 &&
                              std::abs(run.game(f - 1)["character"][1].get<double>()) < 1e-3;
        if (g["scene"] == "GAME" && standing) {
            ASSERT_EQ(g["ground"], true) << "on the floor at frame " << f;
        }
    }
    const long jump = run.findEvent({{"trigger", "Jump"}}, 1100);
    EXPECT_GE(jump, 1100);
    EXPECT_LE(jump, 1104);
}

TEST(Accident, AFallPutsTheRunnerBackOnTheFloorAndOnTheGround) {
    // The self-playing mode misses a jump over a gap now and then.
    const std::string saveDir = freshSaveDir();
    std::ofstream(std::filesystem::path(saveDir) / "settings.json") << savedSettings(1);
    const HeadlessRun run = runHeadless("", {"--autoplay", "--mode", "easy", "--mistakes", "0.3", "--save-dir", saveDir,
                                             "--seed", "2", "--frames", "1950"});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    const long putBack = sceneFrame(run, "FALL3");
    ASSERT_GT(putBack, 0);
    const long resumed = sceneFrame(run, "GAME", static_cast<std::size_t>(putBack));
    ASSERT_GT(resumed, putBack);
    EXPECT_EQ(run.game(putBack)["character"][1], 0.0) << "the respawn point is on the floor";
    // The floor under the respawn point is touched while the recovery runs;
    // the run resumes on the ground and stays there.
    for (long f = resumed; f < resumed + 60; ++f) {
        ASSERT_EQ(run.game(f)["scene"], "GAME") << f;
        ASSERT_EQ(run.game(f)["ground"], true) << f;
    }
}

TEST(Accident, AFallHasItsOwnStingAndTheLastOneShowsGameOverThroughTheFade) {
    // The self-playing mode misses jumps often enough here to lose every life in gaps.
    const std::string saveDir = freshSaveDir();
    std::ofstream(std::filesystem::path(saveDir) / "settings.json") << savedSettings(1);
    const HeadlessRun run = runHeadless("", {"--autoplay", "--mode", "easy", "--mistakes", "0.5", "--save-dir", saveDir,
                                             "--seed", "8", "--frames", "1700"});
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
    std::vector<long> falls;
    for (long f = firstAccident(run); f >= 0; f = firstAccident(run, f + 1)) {
        ASSERT_EQ(run.game(f)["scene"], "FALL1") << f;
        falls.push_back(f);
    }
    ASSERT_EQ(falls.size(), 3u);
    for (long f : falls) EXPECT_EQ(sounds(run.frames[f]), (std::vector<std::string>{"fall", "damage"})) << f;
    const long last = falls.back();
    ASSERT_EQ(run.game(last)["life"], 0);
    for (long f = 0; f < last; ++f) ASSERT_EQ(run.ui(f)["gameOver"]["shown"], false) << f;

    // The fade begins when the knock-back ends, as it always did (a fall into
    // a gap is reported in the physics step, so the frame of the fall counts
    // the first frame of the knock-back); the word is up from the fall on,
    // over the knock-back and the fade.
    float knockBack = 3.0f;
    const long fading = sceneFrame(run, "FALL2");
    EXPECT_EQ(fading, last + countDown(knockBack, 0.0f) - 1);
    EXPECT_EQ(run.ui(fading)["fade"]["alpha"], 0.0);
    EXPECT_GT(run.ui(fading + 1)["fade"]["alpha"].get<double>(), 0.0) << "a tween counts from the next frame";
    const long start = sceneFrame(run, "INITIALIZE", static_cast<std::size_t>(fading));
    ASSERT_GT(start, fading);
    for (long f = last; f < start; ++f) ASSERT_EQ(run.ui(f)["gameOver"]["shown"], true) << f;
    EXPECT_EQ(run.ui(start + 1)["gameOver"]["shown"], false);

    // The last fall comes while the runner is still invincible from the
    // put-back before it: the notice goes with the last life, so the word
    // does not stand over a promise of more to come.
    ASSERT_GT(run.game(last - 1)["invincible"].get<double>(), 0.0);
    EXPECT_EQ(run.ui(last - 1)["invincible"]["shown"], true);
    for (long f = last; f < start; ++f) ASSERT_EQ(run.ui(f)["invincible"]["shown"], false) << f;
}

TEST(Accident, PauseHoldsTheRunAndTheKnockBack) {
    const Played plain = playOnce("10 click Window1\n", kEasy);
    ASSERT_EQ(plain.failure, "");
    const long hit = firstAccident(plain.run);
    ASSERT_GT(hit, 200);
    const long resumed = sceneFrame(plain.run, "GAME", static_cast<std::size_t>(hit));
    ASSERT_GT(resumed, hit);

    // One pause while running and one inside the knock-back.
    const long runPause = hit - 150, runHeld = 60;
    const long knockPause = hit + runHeld + 60, knockHeld = 90;
    const std::string script = "10 click Window1\n" + std::to_string(runPause) + " click PauseButton\n" +
                               std::to_string(runPause + runHeld) + " click PauseButton\n" +
                               std::to_string(knockPause) + " click PauseButton\n" +
                               std::to_string(knockPause + knockHeld) + " click PauseButton\n";
    const Played paused = playOnce(script, kEasy);
    ASSERT_EQ(paused.failure, "");
    const HeadlessRun& run = paused.run;

    for (const auto& [from, held] : {std::pair{runPause, runHeld}, std::pair{knockPause, knockHeld}}) {
        const auto& still = run.game(from);
        EXPECT_EQ(still["pause"], true);
        for (long f = from + 1; f < from + held; ++f) {
            ASSERT_EQ(run.frames[f]["scale"], 0.0) << f;
            ASSERT_EQ(run.game(f)["distance"], still["distance"]) << f;
            ASSERT_EQ(run.game(f)["time"], still["time"]) << f;
            ASSERT_EQ(run.game(f)["player"], still["player"]) << f;
            ASSERT_EQ(run.game(f)["scene"], still["scene"]) << f;
        }
        EXPECT_EQ(run.game(from + held)["pause"], false);
        EXPECT_EQ(run.frames[from + held + 1]["scale"], 1.0);
    }
    // Every timer went on where it stopped: the same accident, the same
    // knock-back, each later by exactly the frames spent paused.
    EXPECT_EQ(firstAccident(run), hit + runHeld);
    EXPECT_EQ(sceneFrame(run, "GAME", static_cast<std::size_t>(hit + runHeld)), resumed + runHeld + knockHeld);
    EXPECT_EQ(run.game(resumed + runHeld + knockHeld)["distance"], plain.run.game(resumed)["distance"]);
}
