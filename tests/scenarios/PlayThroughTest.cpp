// Whole games on the main scene, played headless with the swipes learned
// from earlier runs of the same seed: the tutorial to its result and the
// unlock it earns, the tutorial's put-backs after a mishap, and the easy stage
// to its goal at normal and at boost speed.
#include "scenarios/ScriptedPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Straight-line distance between the two player positions over the first and third coordinates.
// The second is left out, so [3, 9, 4] against [0, 0, 0] gives 5. The result has no sign and does
// not tell which of the two is further on.
double along(const nlohmann::json& game, const nlohmann::json& other) {
    const auto& a = game["player"];
    const auto& b = other["player"];
    return std::hypot(a[0].get<double>() - b[0].get<double>(), a[2].get<double>() - b[2].get<double>());
}

// Collects the messages in trace order with repeats kept, so a caller can compare the whole
// sequence. The key is looked for first because operator[] on a const json must not be given a key
// it lacks.
std::vector<std::string> messages(const HeadlessRun& run, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& frame : run.frames)
        for (const auto& e : frame["events"])
            if (e.contains("message") && e["message"].get<std::string>().starts_with(prefix))
                found.push_back(e["message"]);
    return found;
}

// Only the end of a learned line is compared, so the frame number at which the swipe was made does
// not matter.
bool learnedSwipe(const Played& played, const std::string& direction) {
    for (const std::string& line : played.learned)
        if (line.ends_with("swipe " + direction)) return true;
    return false;
}

// The base must already end in a newline, or the first input would run into its last line. A count
// of 0 returns the base alone, and the count must not exceed the number of inputs since nothing
// checks it here.
std::string withInputs(const std::string& base, const std::vector<std::string>& inputs, std::size_t count) {
    std::string script = base;
    for (std::size_t i = 0; i < count; ++i) script += inputs[i] + "\n";
    return script;
}

// Every frame from `from` to `to` holds `key` at `value`.
::testing::AssertionResult holdsThroughout(const HeadlessRun& run, long from, long to, const char* key,
                                           const nlohmann::json& value) {
    // Both ends are included. A range with from above to holds nothing and succeeds, which is why
    // the callers first assert that the goal comes after the start.
    for (long f = from; f <= to; ++f)
        if (run.game(f)[key] != value)
            return ::testing::AssertionFailure() << key << " is " << run.game(f)[key] << " on frame " << f;
    return ::testing::AssertionSuccess();
}

const std::string kTutorial = "10 click StartButton\n";
const PlaySetup kFirstLaunch{"", "7", 7400};

}  // namespace

// Plays the tutorial once to learn a script that gets through it, then plays that script again
// with two clicks added. Frame numbers taken from the first run are used to time the second, which
// works only while the same seed and inputs give the same frames.
TEST(PlayThrough, TutorialReachesItsResultAndOpensTheStageSelect) {
    const Played played = playThrough(kTutorial, kFirstLaunch);
    ASSERT_EQ(played.failure, "") << played.script;
    const HeadlessRun& run = played.run;
    for (const char* direction : {"left", "right", "up", "down"})
        EXPECT_TRUE(learnedSwipe(played, direction)) << direction;

    const long start = sceneFrame(run, "GAME");
    const long goal = sceneFrame(run, "GOAL");
    ASSERT_GT(start, 0);
    ASSERT_GT(goal, start);
    // The scene is checked up to goal - 1 because the goal frame itself already shows GOAL, while
    // the life check can include it.
    EXPECT_TRUE(holdsThroughout(run, start, goal - 1, "scene", "GAME"));
    EXPECT_TRUE(holdsThroughout(run, start, goal, "life", 1));
    // tutorial0 is left out of the comparison. The other prompts must come in exactly this order,
    // each once, so a put-back that showed a prompt again would fail here.
    std::vector<std::string> prompts;
    for (const std::string& m : messages(run, "tutorial"))
        if (m != "tutorial0") prompts.push_back(m);
    EXPECT_EQ(prompts, (std::vector<std::string>{"tutorial1", "tutorial2", "tutorial3", "tutorial4", "tutorial4b",
                                                 "tutorial5", "tutorial5b", "tutorial6"}));

    const long result = sceneFrame(run, "RESULT");
    ASSERT_GT(result, goal);
    // The search starts at the result frame, and the assert below wants task 3 strictly later. The
    // unlock and the fanfare are then expected on that very frame.
    const long waiting = run.findState("task", 3, static_cast<std::size_t>(result));
    ASSERT_GT(waiting, result);
    EXPECT_EQ(run.game(waiting)["unlock"], 1);
    EXPECT_EQ(run.findEvent({{"sound", "fanfare"}}, result), waiting);
    const nlohmann::json save = readSettings(played.saveDir);
    ASSERT_TRUE(save.is_object());
    EXPECT_GE(save["Unlock"].get<int>(), 1);

    // A tap leaves the result; the next title opens the first stage.
    const long tap = waiting + 10;
    // With waiting at 7000, the result is tapped on frame 7010 and the first stage clicked on
    // frame 7160.
    const std::string script =
        played.script + std::to_string(tap) + " click ResultWindow\n" + std::to_string(tap + 150) + " click Window1\n";
    // Settings and seed stay those of the first run so that everything before the tap repeats.
    // Ending at tap + 160 keeps frame tap + 150, read below, inside the trace.
    const Played left = playOnce(script, {kFirstLaunch.settings, kFirstLaunch.seed, tap + 160});
    ASSERT_EQ(left.failure, "");
    EXPECT_EQ(left.run.findEvent({{"sound", "select"}}, static_cast<std::size_t>(tap)), tap);
    const long title = sceneFrame(left.run, "TITLE", static_cast<std::size_t>(tap));
    ASSERT_GT(title, tap);
    // The title has to be up before the second click at tap + 150, or that click would find no
    // stage to open.
    EXPECT_LT(title, tap + 150);
    EXPECT_EQ(left.run.game(title)["unlock"], 1);
    EXPECT_EQ(left.run.game(tap + 150)["mode"], "EASY");
}

TEST(PlayThrough, TutorialMishapsPutTheRunnerBackWithTheDistanceOfItsLastPrompt) {
    const Played played = playThrough(kTutorial, kFirstLaunch);
    ASSERT_EQ(played.failure, "");
    ASSERT_GE(played.learned.size(), 5u);

    // The distance left after a put-back, by the prompt shown last: wall hit, fall.
    const std::map<std::string, std::pair<double, double>> respawn = {
        {"tutorial2", {820, 770}},  {"tutorial3", {721, 671}}, {"tutorial4", {571, 521}},
        {"tutorial4b", {471, 421}}, {"tutorial5", {321, 271}}, {"tutorial5b", {221, 171}}};

    // Each round plays one more of the learned inputs than the last. With none, the runner meets
    // the first hazard that needs a swipe; with n, it fails at the one input n + 1 would have
    // passed.
    for (std::size_t known = 0; known < played.learned.size(); ++known) {
        SCOPED_TRACE("with the first " + std::to_string(known) + " inputs");
        const Played mishap = playOnce(withInputs(kTutorial, played.learned, known), kFirstLaunch);
        ASSERT_EQ(mishap.failure, "");
        const HeadlessRun& run = mishap.run;
        const long at = firstAccident(run);
        ASSERT_GT(at, 0);
        // Any accident whose frame does not show FALL1 is treated as a wall hit.
        const bool fell = run.game(at)["scene"] == "FALL1";
        std::string prompt;
        // The last match wins, the accident's own frame included. Unlike the prompt list of the
        // test above, tutorial0 counts here.
        for (long f = 0; f <= at; ++f)
            for (const auto& e : run.frames[f]["events"])
                if (e.contains("message") && e["message"].get<std::string>().starts_with("tutorial"))
                    prompt = e["message"];

        const long back = sceneFrame(run, "GAME", static_cast<std::size_t>(at));
        ASSERT_GT(back, at);
        EXPECT_EQ(run.game(back)["life"], 1);
        EXPECT_EQ(run.game(back)["invincible"], 0.0);
        // Put back at the start of the piece, ahead of the hazard it failed.
        EXPECT_GT(along(run.game(back), run.game(at)), 5.0);
        // A prompt without a row, or no prompt at all, expects the distance to stay as it was at
        // the accident. After tutorial3 a wall hit expects 721 and a fall 671, the second of the
        // pair.
        const auto row = respawn.find(prompt);
        const double expected = row == respawn.end() ? run.game(at)["distance"].get<double>()
                                                     : (fell ? row->second.second : row->second.first);
        EXPECT_NEAR(run.game(back)["distance"].get<double>(), expected, 1e-3) << prompt << (fell ? " fall" : " wall");
        // And it meets the hazard once more.
        EXPECT_GT(firstAccident(run, static_cast<std::size_t>(back)), back);
    }
}

// Speed is what the first GAME frame must show and seconds the time expected at the goal. The two
// go together: 10 x 100 and 20 x 50 both make 1000, so a new speed needs its own time.
struct GoalCase {
    const char* what;
    const char* script;
    double speed;
    double seconds;
};

// GoogleTest finds this by argument lookup and prints the case by its name instead of as raw
// bytes.
void PrintTo(const GoalCase& c, std::ostream* os) { *os << c.what; }

class PlayThroughGoal : public ::testing::TestWithParam<GoalCase> {};

TEST_P(PlayThroughGoal, EasyStageReachesItsGoalAndUnlocksNormal) {
    const GoalCase& c = GetParam();
    // Sixty frames for each expected second and 1000 to spare for what comes before and after the
    // run: 7000 frames at normal speed, 4000 at boost.
    const Played played = playThrough(c.script, {savedSettings(1), "7", static_cast<long>(c.seconds * 60) + 1000});
    ASSERT_EQ(played.failure, "") << played.script;
    const HeadlessRun& run = played.run;

    const long start = sceneFrame(run, "GAME");
    const long goal = sceneFrame(run, "GOAL");
    ASSERT_GT(start, 0);
    ASSERT_GT(goal, start);
    EXPECT_EQ(run.game(start)["speed"], c.speed);
    EXPECT_TRUE(holdsThroughout(run, start, goal - 1, "scene", "GAME"));
    EXPECT_TRUE(holdsThroughout(run, start, goal, "life", 3));
    EXPECT_EQ(run.game(goal)["distance"], 0.0);
    EXPECT_EQ(run.findEvent({{"banner", "goal!!"}}), goal);
    EXPECT_NEAR(run.game(goal)["time"].get<double>(), c.seconds, 0.05);
    EXPECT_EQ(run.findEvent({{"sound", "goal"}}), goal + 1);

    const long result = sceneFrame(run, "RESULT");
    // The asserts on the result come only afterwards, so a negative frame is raised to 0 here;
    // cast as it is, it would become a huge index.
    const long waiting = run.findState("task", 3, static_cast<std::size_t>(std::max(result, 0L)));
    ASSERT_GT(result, goal);
    ASSERT_GT(waiting, result);
    // The base score, the coins and 80 for each second under the par time of 60 s.
    const int coins = run.game(result)["coins"];
    const float runTime = run.game(result)["time"].get<float>();
    // At 50 s the bonus is (60 - 50) x 80 = 800, at 100 s it would be negative and becomes 0. With
    // 30 coins that makes 3040 at boost and 2240 at normal speed. The cast drops any fraction of a
    // point.
    const int work = 2000 + coins * 8 + std::max(0, static_cast<int>((60.0f - runTime) * 80.0f));
    EXPECT_EQ(run.game(waiting)["score"], work);
    EXPECT_EQ(run.game(waiting)["unlock"], 2);
    EXPECT_EQ(run.findEvent({{"sound", "fanfare"}}, result), waiting);
    const nlohmann::json save = readSettings(played.saveDir);
    ASSERT_TRUE(save.is_object());
    // The score is at least 2000, so it must take first place ahead of the 1200 and 1000 below it.
    EXPECT_EQ(save["Easy1"], work);
    EXPECT_EQ(save["Easy2"], 1200);
    EXPECT_EQ(save["Easy3"], 1000);
    EXPECT_EQ(save["Unlock"], 2);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlayThroughGoal,
                         ::testing::Values(GoalCase{"normal", "10 click Window1\n", 10.0, 100.0},
                                           // The boost switch is up once the demo has built the run.
                                           GoalCase{"boost", "10 click Window1\n300 click BoostButton\n", 20.0, 50.0}),
                         [](const auto& test) { return std::string(test.param.what); });
