/*
 * Tests the stage selection panel, which uncovers stages by unlock level and writes three ranked
 * scores for each stage. The fixture builds five entries, each with a LockMask child and labels
 * rank1 to rank3, and registers them in the controller's stages list. The controller reaches those
 * children by name, so the names are part of the contract. Locks are judged by the active flag of
 * the masks, scores by label text, where a dash means never written.
 */
#include "ui/StageSelectController.h"

#include "UiTestScene.h"
#include "game/GameController.h"

#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;
using engine::TextLabel;

class StageSelectControllerTest : public uitest::UiTest {
protected:
    StageSelectControllerTest() {
        SceneObject panel = scene.createObject("StageSelect");
        panelController = &panel.addBehaviour<StageSelectController>();
        for (int i = 0; i < 5; ++i) {
            SceneObject entry = scene.createObject("Window" + std::to_string(i + 1), panel);
            scene.createObject("LockMask", entry);
            for (int r = 1; r <= 3; ++r)
                scene.createObject("rank" + std::to_string(r), entry).addBehaviour<TextLabel>().text = "-";
            panelController->stages.push_back(entry);
        }
    }

    // True means that the mask still covers the stage.
    std::array<bool, 5> locked() const {
        std::array<bool, 5> result{};
        for (int i = 0; i < 5; ++i) result[i] = panelController->stages[i].child("LockMask").activeSelf();
        return result;
    }

    // Ranks count from 0 here and in setScore, but the label names count from 1, so rank 0 is read
    // from rank1.
    const std::string& rankText(int stage, int rank) const {
        return panelController->stages[stage].child("rank" + std::to_string(rank + 1)).behaviour<TextLabel>()->text;
    }

    StageSelectController* panelController = nullptr;
};

TEST_F(StageSelectControllerTest, UnlockLevelsOpenTheirStages) {
    struct Case {
        int unlock;
        std::array<bool, 5> locked;
    };
    // Levels 1 to 3 open that many stages, while level 4 opens the fourth and the fifth together.
    // Levels below 1 open nothing, and levels above 4 act like 4.
    const Case cases[] = {
        {-3, {true, true, true, true, true}},     {0, {true, true, true, true, true}},
        {1, {false, true, true, true, true}},     {2, {false, false, true, true, true}},
        {3, {false, false, false, true, true}},   {4, {false, false, false, false, false}},
        {9, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // updateLock only hides masks, so each case has to switch them on again or it would
        // inherit the stages opened by the one before.
        for (SceneObject entry : panelController->stages) entry.child("LockMask").setActive(true);
        panelController->updateLock(c.unlock);
        EXPECT_EQ(locked(), c.locked) << "unlock " << c.unlock;
    }
}

TEST_F(StageSelectControllerTest, MasksAreNeverShownAgain) {
    panelController->updateLock(4);
    // A lower level later on must not lock what level 4 has opened.
    panelController->updateLock(1);
    panelController->updateLock(0);
    EXPECT_EQ(locked(), (std::array<bool, 5>{false, false, false, false, false}));
}

TEST_F(StageSelectControllerTest, ScoreLinesCarryTheColouredRankCaption) {
    panelController->setScore(0, 0, 1200);
    // The rank picks both caption and colour, and the stage plays no part in the text. Zero and
    // negative scores are printed as they are.
    panelController->setScore(1, 1, 3000);
    panelController->setScore(2, 2, 0);
    panelController->setScore(4, 0, -7);
    EXPECT_EQ(rankText(0, 0), "[ffff00]1st[-]:1200");
    EXPECT_EQ(rankText(1, 1), "[cccccc]2nd[-]:3000");
    EXPECT_EQ(rankText(2, 2), "[cc8800]3rd[-]:0");
    EXPECT_EQ(rankText(4, 0), "[ffff00]1st[-]:-7");
    EXPECT_EQ(rankText(0, 1), "-");

    auto* label = panelController->stages[0].child("rank1").behaviour<TextLabel>();
    // The bracketed colour codes belong to the stored text only; the plain text drops them.
    EXPECT_EQ(label->plainText(), "1st:1200");
}

TEST_F(StageSelectControllerTest, OutOfRangeScoresChangeNothing) {
    // Valid stages are 0 to 4 and valid ranks 0 to 2, so each call is one step outside on one
    // side.
    panelController->setScore(5, 0, 100);
    panelController->setScore(-1, 0, 100);
    panelController->setScore(0, 3, 100);
    panelController->setScore(0, -1, 100);
    for (int s = 0; s < 5; ++s)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(rankText(s, r), "-") << s << "/" << r;
}

TEST_F(StageSelectControllerTest, SetScoreAllFillsEveryLineFromTheRecords) {
    ScoreTable scores{};
    // Every cell gets its own number, for example 3000 - 100 = 2900 for stage 2, rank 1, so a
    // swapped row or column cannot go unnoticed.
    for (int s = 0; s < 5; ++s)
        for (int r = 0; r < 3; ++r) scores[s][r] = (s + 1) * 1000 - r * 100;
    panelController->setScoreAll(scores);
    const std::string captions[3] = {"[ffff00]1st[-]:", "[cccccc]2nd[-]:", "[cc8800]3rd[-]:"};
    for (int s = 0; s < 5; ++s)
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(rankText(s, r), captions[r] + std::to_string(scores[s][r])) << s << "/" << r;
}

TEST_F(StageSelectControllerTest, ShortPanelsAndTablesAreHandled) {
    // Three entries remain, fewer than level 4 would open, so the unlock has to stop at the end of
    // the list.
    panelController->stages.resize(3);
    panelController->updateLock(4);
    // The table is shorter still, and its second row holds a single score. Cells without a value
    // keep their dash.
    std::vector<std::vector<int>> twoRows{{10, 9, 8}, {7}};
    panelController->setScoreAll(twoRows);
    EXPECT_EQ(rankText(0, 2), "[cc8800]3rd[-]:8");
    EXPECT_EQ(rankText(1, 0), "[ffff00]1st[-]:7");
    EXPECT_EQ(rankText(1, 1), "-");
    // With the label renamed the lookup finds nothing, and the call only has to return without
    // failing.
    panelController->stages[2].child("rank1").setName("renamed");
    panelController->setScore(2, 0, 5);
}

}  // namespace
