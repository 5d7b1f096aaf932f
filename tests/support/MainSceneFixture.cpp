/*
 * Loads the real main scene over a save folder prepared beforehand and runs it to the title.
 * Teardown then releases the state shared by the whole process: the active recorder, the settings
 * store and the device state.
 */
#include "support/MainSceneFixture.h"

#include "GameRegistration.h"
#include "engine/app/Frame.h"
#include "engine/core/InputRecorder.h"
#include "engine/core/SettingsStore.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Gestures.h"
#include "game/ReplayShelf.h"

#include <fstream>

namespace fs = std::filesystem;

void MainSceneFixture::SetUp() {
    SaveFolderFixture::SetUp();
    fs::create_directories(dir / "replays");
    // The save and the best runs are on disk before the store opens and the scene loads, so the
    // start-up code finds them.
    std::ofstream(dir / "settings.json") << "{\"DataVersion\": 1, \"Unlock\": 4}";
    for (const char* mode : {"easy", "infinite"})
        std::ofstream(ReplayShelf(dir).bestFile(mode)) << "# replay 1\n# version v\n# seed 1\n0 quit\n";
    engine::SettingsStore::instance().open(dir);
    engine::device::setWatchesReplays(true);  // as the desktop window and the page do
    registerAllTypes();
    engine::data::loadScene(scene, SWIPERUN_SOURCE_DIR "/assets/scenes/main.json");
    // Up to the title with its stage windows.
    for (int i = 0; i < 30; ++i) engine::app::runFrame(scene, 1.0f / 60.0f);
    gc = GameController::GetInstance();
    ASSERT_NE(gc, nullptr);
    ASSERT_EQ(gc->scene, GameScene::TITLE);
    // Takes away any request left by the start-up frames, so that a test meets just its own.
    engine::device::takeReplayRequest();
}

void MainSceneFixture::TearDown() {
    // A recorder set by a test must not stay active once that test's objects are gone.
    engine::setActiveInputRecorder(nullptr);
    engine::SettingsStore::instance().close();
    engine::device::resetDevice();
    SaveFolderFixture::TearDown();
}
