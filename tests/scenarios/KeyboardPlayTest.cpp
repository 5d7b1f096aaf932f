// The game played from the keyboard alone, headless: Return on the title
// starts the focused stage, a direction key acts in the very frame it goes
// down, and the pause screen's buttons resume the run or give it up for the
// title without a result or a record.
#include "scenarios/ScriptedPlay.h"

#include <gtest/gtest.h>

namespace {

std::string line(long frame, const std::string& command) { return std::to_string(frame) + " " + command + "\n"; }

std::vector<std::string> warnings(const HeadlessRun& run) {
    std::vector<std::string> found;
    for (const auto& frame : run.frames)
        for (const auto& e : frame["events"])
            if (e.contains("warn")) found.push_back(e["warn"].get<std::string>());
    return found;
}

}  // namespace

TEST(KeyboardPlay, ReturnStartsTheFocusedStageAndAnUpKeyJumpsInItsOwnFrame) {
    const std::string start = line(10, "key down return") + line(11, "key up return");
    const Played approach = playOnce(start, {savedSettings(1), "5", 900});
    ASSERT_EQ(approach.failure, "");
    EXPECT_EQ(approach.run.game(10)["mode"], "EASY") << "Return on a fresh title presses its first stage window";
    EXPECT_EQ(approach.run.ui(10)["focus"], "Window1");
    const long run = sceneFrame(approach.run, "GAME");
    ASSERT_GT(run, 0);

    const long pressed = run + 30;
    ASSERT_EQ(approach.run.game(pressed)["ground"], true);
    ASSERT_TRUE(approach.run.ui(pressed)["focus"].is_null()) << "no focusable control in a run";
    const Played played = playOnce(start + line(pressed, "key down up") + line(pressed + 1, "key up up"),
                                   {savedSettings(1), "5", static_cast<long>(pressed + 20)});
    ASSERT_EQ(played.failure, "");
    EXPECT_EQ(played.run.findEvent({{"trigger", "Jump"}}), pressed);
    EXPECT_EQ(played.run.game(pressed)["jump"], true);
    EXPECT_EQ(played.run.game(pressed - 1)["jump"], false);
}

struct GiveUpCase {
    const char* mode;
    const char* window;
};

void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.mode; }

class KeyboardPauseScreen : public ::testing::TestWithParam<GiveUpCase> {};

TEST_P(KeyboardPauseScreen, ResumesAndGoesBackToTheTitleWithoutARecord) {
    const GiveUpCase& c = GetParam();
    const std::string start = line(10, std::string("click ") + c.window);
    const Played approach = playOnce(start, {savedSettings(4), "5", 900});
    ASSERT_EQ(approach.failure, "");
    const long run = sceneFrame(approach.run, "GAME");
    ASSERT_GT(run, 0);
    ASSERT_EQ(approach.run.game(run)["mode"], c.mode);

    const long pause = run + 30;
    std::string script = start;
    script += line(pause - 5, "click BackToTitleButton");  // hidden while the run goes on
    script += line(pause, "key down escape");
    script += line(pause + 2, "key down down");  // takes the focus up on the first button
    script += line(pause + 4, "key down return");
    script += line(pause + 10, "key down escape");
    script += line(pause + 12, "key down down");
    script += line(pause + 14, "key down return");
    const Played played = playOnce(script, {savedSettings(4), "5", pause + 200});
    ASSERT_EQ(played.failure, "");
    const HeadlessRun& r = played.run;
    EXPECT_EQ(warnings(r), std::vector<std::string>{"click: no active button or switch named BackToTitleButton"});

    EXPECT_EQ(r.game(pause)["pause"], true);
    EXPECT_EQ(r.ui(pause + 2)["focus"], "ResumeButton");
    EXPECT_EQ(r.game(pause + 4)["pause"], false) << "resume unpauses as the pause switch does";
    EXPECT_EQ(r.frames[pause + 4]["scale"], 1);
    EXPECT_EQ(r.game(pause + 5)["scene"], "GAME");

    EXPECT_EQ(r.game(pause + 10)["pause"], true);
    EXPECT_EQ(r.ui(pause + 12)["focus"], "BackToTitleButton");
    const long gaveUp = pause + 14;
    EXPECT_EQ(r.game(gaveUp)["scene"], "FALL2");
    EXPECT_EQ(r.findEvent({{"music", "stop"}}, static_cast<std::size_t>(gaveUp)), gaveUp);
    // Nothing moves under the fading mask: the pause holds until the title.
    const long title = sceneFrame(r, "TITLE", static_cast<std::size_t>(gaveUp));
    ASSERT_GT(title, gaveUp);
    EXPECT_EQ(r.frames[title - 1]["scale"], 0);
    EXPECT_EQ(r.game(title - 1)["player"], r.game(gaveUp)["player"]);
    EXPECT_EQ(sceneFrame(r, "RESULT"), -1);
    // Start-up ran in that frame; the title's first step lifts the pause.
    EXPECT_EQ(r.game(title + 1)["pause"], false);
    EXPECT_EQ(r.frames[title + 1]["scale"], 1);
    EXPECT_EQ(r.game(title + 1)["scene"], "TITLE");
    EXPECT_EQ(r.game(title + 1)["records"], r.game(0)["records"]);
    const nlohmann::json saved = readSettings(played.saveDir);
    EXPECT_EQ(saved, nlohmann::json::parse(savedSettings(4))) << "no record saved";
}

INSTANTIATE_TEST_SUITE_P(Modes, KeyboardPauseScreen,
                         ::testing::Values(GiveUpCase{"EASY", "Window1"}, GiveUpCase{"INFINITE", "Window4"}),
                         [](const auto& test) { return std::string(test.param.mode); });
