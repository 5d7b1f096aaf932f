// The answers to the player's actions, played headless: a turn request is
// heard and shown in the frame it registers, and once per request however
// many moves its swipe reports; the pause, boost and a tilt step are heard;
// the music ducks while paused and comes back on resume.
#include "scenarios/ScriptedPlay.h"

#include <gtest/gtest.h>

namespace {

std::string line(long frame, const std::string& command) { return std::to_string(frame) + " " + command + "\n"; }

const std::string kStart = line(10, "click Window1");

// The first frame of the run in easy on seed 5, from a play that only starts it.
long runStart() {
    static const long start = [] {
        const Played approach = playOnce(kStart, {savedSettings(1), "5", 900});
        return approach.failure.empty() ? sceneFrame(approach.run, "GAME") : -1;
    }();
    return start;
}

bool hasEvent(const nlohmann::json& frame, const nlohmann::json& event) {
    for (const auto& e : frame["events"])
        if (e == event) return true;
    return false;
}

// The frames that played `clip`, in order.
std::vector<long> framesPlaying(const HeadlessRun& run, const std::string& clip) {
    std::vector<long> found;
    for (std::size_t f = 0; f < run.frames.size(); ++f)
        if (hasEvent(run.frames[f], {{"sound", clip}})) found.push_back(static_cast<long>(f));
    return found;
}

// The music volumes set in a frame.
std::vector<double> volumesSet(const nlohmann::json& frame) {
    std::vector<double> found;
    for (const auto& e : frame["events"])
        if (e.value("music", "") == "volume") found.push_back(e["value"].get<double>());
    return found;
}

struct TurnCase {
    const char* name;
    const char* command;
    int lead;  // frames from the command to the request: a swipe leaves the dead zone on its first move
    const char* direction;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class TurnRequestAnswer : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnRequestAnswer, IsHeardAndShownInTheFrameItRegistersAndOncePerRequest) {
    const TurnCase& c = GetParam();
    const long run = runStart();
    ASSERT_GT(run, 0);
    const long at = run + 20;
    const Played played = playOnce(kStart + line(at, c.command), {savedSettings(1), "5", at + 60});
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& r = played.run;
    const long registered = r.findState("turnDir", c.direction);
    ASSERT_EQ(registered, at + c.lead);

    EXPECT_EQ(framesPlaying(r, "turn"), std::vector<long>{registered}) << "one answer for the whole swipe";
    const auto& cue = r.ui(registered)["turnCue"];
    EXPECT_EQ(cue["direction"], c.direction);
    EXPECT_EQ(cue["alpha"], 1.0);
    EXPECT_GT(cue["scale"].get<double>(), 1.0) << "the arrow pops in";
    EXPECT_TRUE(r.ui(registered - 1)["turnCue"]["direction"].is_null());
    EXPECT_EQ(r.ui(registered - 1)["turnCue"]["alpha"], 0.0);
    EXPECT_EQ(r.ui(registered + 10)["turnCue"]["scale"], 1.0) << "and settles";

    // The arrow stands as long as the request and goes with it.
    const long expired = r.findState("turnDir", "none", static_cast<std::size_t>(registered));
    ASSERT_GT(expired, registered);
    EXPECT_EQ(r.ui(expired - 1)["turnCue"]["direction"], c.direction);
    EXPECT_EQ(r.ui(expired - 1)["turnCue"]["alpha"], 1.0);
    EXPECT_TRUE(r.ui(expired)["turnCue"]["direction"].is_null());
    EXPECT_EQ(r.ui(expired + 20)["turnCue"]["alpha"], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TurnRequestAnswer,
                         ::testing::Values(TurnCase{"swipe", "swipe left", 1, "left"},
                                           TurnCase{"key", "key down right", 0, "right"}));

TEST(ActionAnswers, PauseAndBoostAreHeardAndThePauseDucksTheMusic) {
    const long run = runStart();
    ASSERT_GT(run, 0);
    const long pause = run + 20, resume = run + 40, boostOn = run + 50, boostOff = run + 70;
    const std::string script = kStart + line(pause, "key down escape") + line(resume, "key down escape") +
                               line(boostOn, "click BoostButton") + line(boostOff, "click BoostButton");
    const Played played = playOnce(script, {savedSettings(1), "5", boostOff + 10});
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& r = played.run;
    ASSERT_EQ(r.game(pause)["pause"], true);
    ASSERT_EQ(r.game(resume)["pause"], false);

    EXPECT_EQ(framesPlaying(r, "pause"), std::vector<long>{pause});
    EXPECT_EQ(framesPlaying(r, "resume"), std::vector<long>{resume}) << "the title's reset of the switch is silent";
    EXPECT_EQ(framesPlaying(r, "boostOn"), std::vector<long>{boostOn});
    EXPECT_EQ(framesPlaying(r, "boostOff"), std::vector<long>{boostOff});

    const std::vector<double> ducked = volumesSet(r.frames[pause]);
    ASSERT_EQ(ducked.size(), 1u);
    EXPECT_NEAR(ducked[0], 0.15, 1e-6);
    EXPECT_EQ(volumesSet(r.frames[resume]), std::vector<double>{0.5});
    for (long f = pause + 1; f < resume; ++f) ASSERT_TRUE(volumesSet(r.frames[f]).empty()) << f;
}

TEST(ActionAnswers, ARunGivenUpBoostedAndPausedLeavesTheNextRunQuietAndDucking) {
    // Given up from the pause screen with boost on, the run never resumes:
    // the next run's set-up turns boost off unasked, which is no press of the
    // player's, and its pause must still duck the music and its resume bring it back.
    const long run = runStart();
    ASSERT_GT(run, 0);
    std::string script = kStart + line(run + 10, "click BoostButton") + line(run + 20, "key down escape") +
                         line(run + 22, "click BackToTitleButton");
    const Played first = playOnce(script, {savedSettings(1), "5", run + 200});
    ASSERT_EQ(first.failure, "");
    const long title = sceneFrame(first.run, "TITLE", static_cast<std::size_t>(run));
    ASSERT_GT(title, run);
    const long again = title + 10;
    script += line(again, "click Window1");
    const Played second = playOnce(script, {savedSettings(1), "5", again + 900});
    ASSERT_EQ(second.failure, "");
    const long run2 = sceneFrame(second.run, "GAME", static_cast<std::size_t>(again));
    ASSERT_GT(run2, again);

    script += line(run2 + 20, "key down escape") + line(run2 + 40, "key down escape");
    const Played played = playOnce(script, {savedSettings(1), "5", run2 + 50});
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& r = played.run;
    ASSERT_EQ(r.game(run2)["speed"], 10.0) << "boost is off again";
    EXPECT_EQ(framesPlaying(r, "boostOn"), std::vector<long>{run + 10});
    EXPECT_EQ(framesPlaying(r, "boostOff"), std::vector<long>{});
    EXPECT_EQ(framesPlaying(r, "resume"), std::vector<long>{run2 + 40});

    ASSERT_EQ(r.game(run2 + 20)["pause"], true);
    const std::vector<double> ducked = volumesSet(r.frames[run2 + 20]);
    ASSERT_EQ(ducked.size(), 1u);
    EXPECT_NEAR(ducked[0], 0.15, 1e-6);
    EXPECT_EQ(volumesSet(r.frames[run2 + 40]), std::vector<double>{0.5});
}

TEST(ActionAnswers, ATiltStepIsHeardOnceWhenTheTiltStartsToSteer) {
    const long run = runStart();
    ASSERT_GT(run, 0);
    const long first = run + 20, other = run + 45;
    const std::string script = line(5, "tilt 0.5") + line(8, "tilt 0") + kStart + line(first, "tilt 0.5") +
                               line(first + 5, "tilt 0.7") +
                               // inside the dead zone but near its edge: a shaking hand, no new step
                               line(first + 10, "tilt 0.08") + line(first + 15, "tilt 0.3") +
                               line(first + 20, "tilt 0") + line(other, "tilt -0.5");
    const Played played = playOnce(script, {savedSettings(1), "5", other + 10});
    ASSERT_EQ(played.failure, "");
    EXPECT_EQ(framesPlaying(played.run, "tilt"), (std::vector<long>{first, other})) << "none on the title";
}

}  // namespace
