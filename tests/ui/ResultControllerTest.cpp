/*
 * Tests the result window: five text lines that are shown one at a time, and a latch that records
 * a tap. The fixture builds the window with a label object for each line, and the tests judge
 * visibility by the active flag of those objects and content by the label text. Setting a text and
 * showing its line are separate operations, and init undoes the showing but not the text. Most
 * tests call init first, because new label objects start out visible.
 */
#include "ui/ResultController.h"

#include "UiTestScene.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace {

using engine::SceneObject;
using engine::TextLabel;

class ResultControllerTest : public uitest::UiTest {
protected:
    ResultControllerTest() {
        window = scene.createObject("Result");
        result = &window.addBehaviour<ResultController>();
        result->stage = line("Stage");
        result->time = line("Time");
        result->coins = line("Coins");
        result->score = line("Score");
        result->newRecord = line("NewRecord");
    }

    // Makes a child object with a label on it and returns a reference to that label, ready to be
    // assigned to one of the controller's fields.
    engine::Ref<TextLabel> line(const std::string& name) {
        return engine::Ref<TextLabel>(&scene.createObject(name, window).addBehaviour<TextLabel>());
    }

    // The order is stage, time, coins, score, new record. The table of show operations further
    // down uses the same order, so index i means the same line in both.
    std::array<bool, 5> visible() const {
        return {result->stage.object().activeSelf(), result->time.object().activeSelf(),
                result->coins.object().activeSelf(), result->score.object().activeSelf(),
                result->newRecord.object().activeSelf()};
    }

    SceneObject window;
    ResultController* result = nullptr;
};

TEST_F(ResultControllerTest, InitHidesEveryLineAndClearsTheLatch) {
    result->setValue("easy", "01'00\"00", "3", "2000");
    result->showStage();
    result->showTime();
    result->showCoins();
    result->showScore();
    result->showNewRecord();
    result->tapWindow();
    // Proves that all five were showing beforehand; otherwise the hidden state after init would
    // prove nothing.
    ASSERT_EQ(visible(), (std::array<bool, 5>{true, true, true, true, true}));

    result->init();
    EXPECT_EQ(visible(), (std::array<bool, 5>{false, false, false, false, false}));
    EXPECT_FALSE(result->isTapWindow());
    EXPECT_EQ(result->time->text, "01'00\"00") << "init hides, it does not clear texts";
}

TEST_F(ResultControllerTest, EachShowRevealsOnlyItsOwnLine) {
    const std::function<void()> shows[] = {[this] { result->showStage(); }, [this] { result->showTime(); },
                                           [this] { result->showCoins(); }, [this] { result->showScore(); },
                                           [this] { result->showNewRecord(); }};
    for (int i = 0; i < 5; ++i) {
        // Hides whatever the previous round revealed, so exactly one entry can be true afterwards.
        result->init();
        shows[i]();
        std::array<bool, 5> expected{};
        expected[i] = true;
        EXPECT_EQ(visible(), expected) << "show operation " << i;
    }
}

TEST_F(ResultControllerTest, TextsChangeWithoutShowingAnything) {
    result->init();
    result->setValue("easy", "00'45\"50", "12", "0");
    EXPECT_EQ(visible(), (std::array<bool, 5>{false, false, false, false, false}));
    // The second call replaces all the texts while the lines are hidden, and showTime must then
    // reveal the newer time and not the first one.
    result->setValue("normal", "01'59\"99", "4", "0");
    result->showTime();
    EXPECT_EQ(result->time->text, "01'59\"99");
    EXPECT_EQ(result->stage->text, "normal");
    EXPECT_EQ(result->coins->text, "4");

    // A marker text: setValueScore may change the score line only, so this and the three values
    // set above must survive it.
    result->newRecord->text = "new record!!";
    result->setValueScore("1500");
    EXPECT_EQ(result->score->text, "1500");
    EXPECT_EQ(result->stage->text, "normal");
    EXPECT_EQ(result->time->text, "01'59\"99");
    EXPECT_EQ(result->coins->text, "4");
    EXPECT_EQ(result->newRecord->text, "new record!!");
}

TEST_F(ResultControllerTest, TheTapLatchHoldsUntilCleared) {
    EXPECT_FALSE(result->isTapWindow());
    // The window's tap control reaches it by name.
    scene.sendNamedMessage(window, "tapWindow");
    EXPECT_TRUE(result->isTapWindow());
    EXPECT_TRUE(result->isTapWindow()) << "reading does not clear it";
    frames(3);
    EXPECT_TRUE(result->isTapWindow());
    // Reading leaves the latch set and so do passing frames, so whoever consumes a tap has to
    // clear the field, as done here.
    result->_isTapWindow = false;
    EXPECT_FALSE(result->isTapWindow());
    // The capital T matches no handler, so receive reports false and the latch stays clear.
    EXPECT_FALSE(result->receive("TapWindow", {})) << "names are matched exactly";
    EXPECT_FALSE(result->isTapWindow());
}

TEST_F(ResultControllerTest, MissingLabelsAreSkipped) {
    // Emptied references stand for lines the scene does not provide. The calls below must pass
    // over them and still serve the labels that exist, as the stage line shows.
    result->time = {};
    result->newRecord = {};
    result->setValue("hard", "02'00\"00", "0", "6000");
    result->showTime();
    result->showNewRecord();
    result->init();
    EXPECT_EQ(result->stage->text, "hard");
    EXPECT_FALSE(result->stage.object().activeSelf());
}

}  // namespace
