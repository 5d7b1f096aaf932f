/*
 * Messages sent by name go through the scene to the player, and the tests check what the game
 * state holds afterwards. The corner, slide and course tests set the pending state on the shared
 * controller or figure first, send one message, then read the scene, the log and the runner's
 * parts. The tutorial tests add a panel with seven pages and follow which page is on, which step
 * is recorded and how far the panel has faded. State must be in place before the send, because the
 * answer is checked straight after it.
 */
#include "RunnerFixture.h"

#include "course/Tutorial.h"

#include "engine/core/Text.h"

namespace {

using coursetest::RunnerFixture;

class EventHandlerTest : public RunnerFixture {
protected:
    void send(const std::string& message) { scene.sendNamedMessage(player, message); }
};

// One row of the corner table: the turn request waiting when the message arrives, and whether the
// runner should hit the wall. For example, CornerLeft with a waiting right turn is a hit, just
// like CornerLeft with none.
struct CornerCase {
    const char* name;
    const char* message;
    turnDirection pending;
    float invincible;
    bool hit;
};

class EventHandlerCornerTest : public EventHandlerTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(EventHandlerCornerTest, CornerPassesOnlyWithAMatchingTurnRequest) {
    const CornerCase& c = GetParam();
    gc->turnDir = c.pending;
    // Above zero this excuses a missed corner: the last row has no turn request and 1.0 here, and
    // the run goes on.
    gc->invincibleTime = c.invincible;
    send(c.message);
    EXPECT_EQ(gc->scene, c.hit ? GameScene::HITWALL1 : GameScene::GAME);
    EXPECT_EQ(mover->enable, !c.hit);
    // The line is expected in every row, so it shows that the message arrived even where nothing
    // else changes.
    EXPECT_TRUE(logged(std::string(c.message) == "CornerLeft" ? "Corner Left!!" : "Corner Right!!"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventHandlerCornerTest,
    ::testing::Values(CornerCase{"LeftWithLeft", "CornerLeft", turnDirection::left, 0.0f, false},
                      CornerCase{"LeftWithNone", "CornerLeft", turnDirection::none, 0.0f, true},
                      CornerCase{"LeftWithRight", "CornerLeft", turnDirection::right, 0.0f, true},
                      CornerCase{"RightWithRight", "CornerRight", turnDirection::right, 0.0f, false},
                      CornerCase{"RightWithLeft", "CornerRight", turnDirection::left, 0.0f, true},
                      CornerCase{"MissedWhileInvincible", "CornerLeft", turnDirection::none, 1.0f, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(EventHandlerTest, SlidePointPassesOnlyWhileSliding) {
    chara->isSliding = true;
    send("Sliding");
    EXPECT_TRUE(logged("Sliding!!"));
    EXPECT_EQ(gc->scene, GameScene::GAME);
    // Same message, same run: only the cleared flag can account for the different outcome.
    chara->isSliding = false;
    send("Sliding");
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    EXPECT_EQ(hud->life, 2);
}

TEST_F(EventHandlerTest, Event1ShiftsTheCourseByOnePiece) {
    const engine::SceneObject old = scene.createObject("Old");
    const engine::SceneObject current = scene.createObject("Current");
    const engine::SceneObject next = scene.createObject("Next");
    gc->oldParts = old;
    gc->currentParts = current;
    gc->nextParts = next;
    send("event1");
    frame();
    EXPECT_TRUE(logged("Next Parts!!"));
    // A handle tests false once its object is gone. The test's own copy is asked because
    // gc->oldParts has moved on to Current by now.
    EXPECT_FALSE(old);
    EXPECT_EQ(gc->oldParts, current);
    EXPECT_EQ(gc->currentParts, next);
}

TEST_F(EventHandlerTest, UnknownNamesAreNotAnswered) {
    // The return value tells whether a name was answered. Case counts, since CornerLeft is a known
    // name and this spelling is not, and tutorial7 lies just past the last prompt.
    EXPECT_FALSE(events->receive("cornerleft", {}));
    EXPECT_FALSE(events->receive("", {}));
    EXPECT_FALSE(events->receive("tutorial7", {}));
    EXPECT_TRUE(events->receive("tutorial4b", {}));
}

class TutorialPromptTest : public EventHandlerTest {
protected:
    // Pages are added in order, so a page's index in the list is its number. Panel and boost
    // object start switched off, so a test that finds them on knows a prompt did it.
    TutorialPromptTest() {
        panel = scene.createObject("TutorialPanel");
        tutorial = &panel.addBehaviour<Tutorial>();
        for (int i = 0; i < 7; ++i) tutorial->scene.push_back(scene.createObject("Page" + std::to_string(i), panel));
        panel.setActive(false);
        boost = scene.createObject("Boost");
        boost.setActive(false);
        gc->tutorialObj = panel;
        gc->boostModeObj = boost;
        gc->distance = 571.5f;
        frame();
    }
    // Reads seven entries whatever the list's length, so it must not be called after a test has
    // shortened the list.
    std::vector<int> pagesOn() const {
        std::vector<int> on;
        for (int i = 0; i < 7; ++i)
            if (tutorial->scene[i].activeSelf()) on.push_back(i);
        return on;
    }
    engine::SceneObject panel;
    engine::SceneObject boost;
    Tutorial* tutorial = nullptr;
};

// Page and step are separate numbers: tutorial4 and tutorial4b both show page 3 but record steps 4
// and 5, and from there on the step runs further ahead of the page.
struct PromptCase {
    const char* message;
    int page;
    int step;
    bool boostShown;
};

class TutorialPromptTableTest : public TutorialPromptTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(TutorialPromptTableTest, PromptShowsItsPageAndRecordsItsStep) {
    const PromptCase& c = GetParam();
    // No row expects -1, so the step found later must have been written by this prompt.
    events->currentTutorial = -1;
    send(c.message);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(panel.alpha(), 0.0f);  // made transparent at once, then faded in
    EXPECT_EQ(pagesOn(), std::vector<int>{c.page});
    EXPECT_EQ(events->currentTutorial, c.step);
    EXPECT_EQ(boost.activeSelf(), c.boostShown);
    EXPECT_TRUE(logged(std::string(c.message) + "! :" + engine::toText(571.5f)));
    frames(20);  // 0.31 s
    EXPECT_EQ(panel.alpha(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Prompts, TutorialPromptTableTest,
                         ::testing::Values(PromptCase{"tutorial1", 0, 1, false}, PromptCase{"tutorial2", 1, 2, false},
                                           PromptCase{"tutorial3", 2, 3, false}, PromptCase{"tutorial4", 3, 4, false},
                                           PromptCase{"tutorial4b", 3, 5, false}, PromptCase{"tutorial5", 4, 6, false},
                                           PromptCase{"tutorial5b", 5, 7, true}, PromptCase{"tutorial6", 6, 8, false}),
                         [](const auto& test) { return std::string(test.param.message); });

TEST_F(TutorialPromptTest, EachPromptReplacesThePageBeforeIt) {
    send("tutorial4");
    send("tutorial4b");
    // Both prompts use page 3, so it has to stay on through the second one while the step moves
    // from 4 to 5.
    EXPECT_EQ(pagesOn(), std::vector<int>{3});
    EXPECT_EQ(events->currentTutorial, 5);
    send("tutorial2");
    EXPECT_EQ(pagesOn(), std::vector<int>{1});
}

TEST_F(TutorialPromptTest, Tutorial0FadesThePanelButLeavesItsPage) {
    send("tutorial3");
    frames(20);
    send("tutorial0");
    EXPECT_TRUE(logged("tutorial0! :" + engine::toText(571.5f)));
    EXPECT_EQ(events->currentTutorial, 0);
    frames(20);
    EXPECT_EQ(panel.alpha(), 0.0f);
    EXPECT_TRUE(panel.activeSelf());
    // Only the panel's alpha hides the prompt here; page 2 itself is still switched on.
    EXPECT_EQ(pagesOn(), std::vector<int>{2});
    EXPECT_FALSE(boost.activeSelf());
}

TEST_F(TutorialPromptTest, PageNumberBeyondThePanelShowsNothing) {
    // Leaves pages 0 to 2. The second prompt asks for page 6: it must still switch off page 0 and
    // record step 8, without reaching past the end of the list.
    tutorial->scene.resize(3);
    send("tutorial1");
    send("tutorial6");
    EXPECT_EQ(events->currentTutorial, 8);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(tutorial->scene[i].activeSelf());
}

}  // namespace
