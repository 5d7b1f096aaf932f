// The watch buttons of the main scene: a stage window shows one only when a
// best run of its mode is kept, the result window when the run just ended
// was kept, and a tap asks the driver for that very file.
#include "engine/core/InputRecorder.h"
#include "engine/input/Gestures.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Widgets.h"
#include "game/GameController.h"
#include "game/ReplayShelf.h"
#include "support/MainSceneFixture.h"
#include "ui/StageSelectController.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

using WatchButtonsTest = MainSceneFixture;

}  // namespace

TEST_F(WatchButtonsTest, StageWindowsWithABestRunShowTheirButtonAndATapAsksForThatRun) {
    const auto* stages = scene.find("StageSelect").behaviour<StageSelectController>();
    ASSERT_NE(stages, nullptr);
    const bool expected[] = {true, false, false, true, false};
    for (std::size_t i = 0; i < stages->stages.size(); ++i)
        EXPECT_EQ(stages->stages[i].child("Watch").activeInHierarchy(), expected[i]) << stages->stages[i].name();
    EXPECT_FALSE(scene.findIncludingInactive("ResultWatch").activeSelf());
    ASSERT_TRUE(engine::clickControl(scene, "Watch"));
    EXPECT_EQ(engine::device::takeReplayRequest(), ReplayShelf(dir).bestFile("easy").string());
    EXPECT_FALSE(gc->isTapStartButton) << "the window under the button starts nothing";
}

TEST_F(WatchButtonsTest, NoButtonShowsWhereTheDriverPlaysNoReplay) {
    engine::device::setWatchesReplays(false);
    gc->showWatchButtons();
    const auto* stages = scene.find("StageSelect").behaviour<StageSelectController>();
    for (const engine::SceneObject window : stages->stages)
        EXPECT_FALSE(window.child("Watch").activeSelf()) << window.name();
}

TEST_F(WatchButtonsTest, TheResultWindowOffersTheRunJustKept) {
    engine::InputRecorder recorder;
    recorder.setHeader("# replay 1\n# version swiperun test\n# seed 3\n", "swiperun test");
    engine::setActiveInputRecorder(&recorder);
    gc->gameMode = GameMode::NORMAL;
    gc->ResultObject.setActive(true);
    gc->keepReplay(1234);
    ASSERT_TRUE(scene.find("ResultWatch")) << "shown once the run is kept";
    ASSERT_TRUE(engine::clickControl(scene, "ResultWatch"));
    EXPECT_EQ(engine::device::takeReplayRequest(), ReplayShelf(dir).lastFile("normal").string());
    // Back at the title the result window's button goes with the window.
    gc->showWatchButtons();
    EXPECT_FALSE(scene.findIncludingInactive("ResultWatch").activeSelf());
}

// A player with only a keyboard reaches the button as any other control.
TEST_F(WatchButtonsTest, TheKeyboardFocusReachesTheButtonAndReturnPlaysTheRun) {
    auto& focus = scene.extension<engine::KeyboardFocus>();
    bool reached = false;
    for (int step = 0; step < 20 && !reached; ++step) {
        ASSERT_TRUE(focus.move(engine::FocusStep::Next));
        reached = focus.focused().name() == "Watch";
    }
    ASSERT_TRUE(reached) << "Tab never came to a watch button";
    ASSERT_TRUE(focus.press());
    EXPECT_EQ(engine::device::takeReplayRequest(), ReplayShelf(dir).bestFile("easy").string());
}
