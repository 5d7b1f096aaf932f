/*
 * Checks how the game loads, repairs and writes its records and unlocked level through the
 * settings store. A test fills the store first and then runs a frame, because the controller reads
 * the save at its start and values stored later would come too late. It then compares the
 * controller's scores and unlockCount with the store after saveScores. One test also opens a
 * second store on the same folder to check that two games' saves are merged.
 */
#include "support/GameFixture.h"

#include "engine/core/SettingsStore.h"
#include "engine/input/Gestures.h"

using Row = std::array<int, 3>;

namespace {

// Three places for each of five modes, in the order of the rows in scores: key i belongs to row i
// / 3 and place i % 3, so "Hard2" at 7 is scores[2][1]. kDefaults runs in the same order and must
// change along with it.
const char* const kScoreKeys[15] = {"Easy1",     "Easy2",     "Easy3",       "Normal1",     "Normal2",
                                    "Normal3",   "Hard1",     "Hard2",       "Hard3",       "Infinite1",
                                    "Infinite2", "Infinite3", "Infinite2_1", "Infinite2_2", "Infinite2_3"};
const int kDefaults[15] = {1200, 1000,  800,   4000,  3000,  2000,  6000, 5000,
                           4000, 18000, 14000, 10000, 18000, 14000, 10000};

}  // namespace

using SaveDataTest = GameFixture;

TEST_F(SaveDataTest, FirstLaunchWritesTheDefaults) {
    frames(2);
    const auto& values = engine::SettingsStore::instance().values();
    // Fifteen records, the level and the data version.
    EXPECT_EQ(values.size(), 17u);
    EXPECT_EQ(engine::settings::getInt("DataVersion"), 1);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(engine::settings::getInt(kScoreKeys[i]), kDefaults[i]) << kScoreKeys[i];
    EXPECT_TRUE(engine::SettingsStore::instance().hasKey("Unlock"));
    EXPECT_EQ(gc->unlockCount, 0);
    EXPECT_EQ(gc->scores[3], (Row{18000, 14000, 10000}));
    EXPECT_TRUE(title.child("StartButton").activeSelf());
}

// The values 100 to 114 are all different, so a key read into the wrong row or place shows up.
TEST_F(SaveDataTest, LaterLaunchReadsRecordsAndLevel) {
    for (int i = 0; i < 15; ++i) engine::settings::setInt(kScoreKeys[i], 100 + i);
    engine::settings::setInt("Unlock", 3);
    engine::settings::setInt("DataVersion", 1);
    frame();
    EXPECT_EQ(gc->unlockCount, 3);
    EXPECT_EQ(gc->scores[0], (Row{100, 101, 102}));
    // "Infinite2" is the second place of the first endless mode, not a record of the second.
    EXPECT_EQ(gc->scores[3], (Row{109, 110, 111}));
    EXPECT_EQ(gc->scores[4], (Row{112, 113, 114}));
    EXPECT_TRUE(logged("sc:112"));
}

// A stored version other than 1 discards the whole save, level included, and writes the defaults
// back at once under version 1.
TEST_F(SaveDataTest, AnotherVersionIsResetInFull) {
    seedSave(3);
    engine::settings::setInt("Hard1", 9999);
    engine::settings::setInt("DataVersion", 2);
    frame();
    EXPECT_EQ(gc->unlockCount, 0);
    EXPECT_EQ(gc->scores[2], (Row{6000, 5000, 4000}));
    EXPECT_EQ(engine::settings::getInt("Hard1"), 6000);
    EXPECT_EQ(engine::settings::getInt("DataVersion"), 1);
}

// The first twelve keys leave out the last mode's three records. The version matches, so nothing
// is reset: the row gets its defaults in memory, and its keys appear in the store only with the
// next save.
TEST_F(SaveDataTest, MissingSecondEndlessRecordsGetDefaultsInMemoryOnly) {
    for (int i = 0; i < 12; ++i) engine::settings::setInt(kScoreKeys[i], kDefaults[i]);
    engine::settings::setInt("Unlock", 4);
    engine::settings::setInt("DataVersion", 1);
    frame();
    EXPECT_TRUE(logged("sc:0"));
    EXPECT_EQ(gc->scores[4], (Row{18000, 14000, 10000}));
    EXPECT_FALSE(engine::SettingsStore::instance().hasKey("Infinite2_1"));
    gc->saveScores();
    EXPECT_EQ(engine::settings::getInt("Infinite2_1"), 18000);
}

TEST_F(SaveDataTest, SaveWritesEveryCellAndTheLevel) {
    frame();
    gc->unlockCount = 3;
    gc->scores[2] = {6500, 6000, 5000};
    gc->saveScores();
    EXPECT_EQ(engine::settings::getInt("Unlock"), 3);
    EXPECT_EQ(engine::settings::getInt("Hard1"), 6500);
    EXPECT_EQ(engine::settings::getInt("Hard2"), 6000);
    EXPECT_EQ(engine::settings::getInt("Hard3"), 5000);
    EXPECT_EQ(engine::settings::getInt("Easy1"), 1200);
}

// The level is held between 0 and 4, so 9 loads as 4 and -2 as 0, while 2 passes unchanged.
TEST_F(SaveDataTest, LevelOutsideTheGameIsBroughtIntoRange) {
    for (const auto& [stored, loaded] : {std::pair{9, 4}, std::pair{-2, 0}, std::pair{2, 2}}) {
        rebuild({PieceSpec{}});
        seedSave(stored);
        frames(2);
        EXPECT_EQ(gc->unlockCount, loaded) << stored;
    }
}

TEST_F(SaveDataTest, FinishingTheTutorialNeverLowersTheLevel) {
    startRun(GameMode::TUTORIAL);
    gc->unlockCount = 3;
    // Entering RESULT by hand needs task at 0 as well, so that the scene begins with its first
    // step.
    gc->task = 0;
    gc->scene = GameScene::RESULT;
    frames(70);
    EXPECT_EQ(gc->unlockCount, 3);
    EXPECT_EQ(engine::settings::getInt("Unlock"), 3);
}

// Another game on the same save folder ranked in the same row and opened a
// level meanwhile: this game's save joins it instead of replacing it.
TEST_F(SaveDataTest, ASaveKeepsWhatAnotherGameOnTheFolderEarned) {
    // mkdtemp writes the unique name into this array, so it must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/swiperun-savedata-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    engine::SettingsStore& store = engine::SettingsStore::instance();
    store.open(dir);
    seedSave(2);
    // Must come before the second store opens the folder, or that store would not find the seeded
    // save there.
    ASSERT_TRUE(store.commit());
    frame();
    ASSERT_EQ(gc->unlockCount, 2);

    engine::SettingsStore other;
    other.open(dir);
    other.setInt("Hard1", 6500);
    other.setInt("Hard2", 6000);
    other.setInt("Hard3", 5000);
    other.setInt("Unlock", 3);
    ASSERT_TRUE(other.commit());

    // This game still knows nothing of the other's 6500 and level 3. Merging its row with the
    // stored 6500, 6000, 5000 leaves the best three different values, 6500, 6000 and 5500, and the
    // higher of the levels 2 and 3.
    gc->scores[2] = {6000, 5500, 5000};
    gc->saveScores();
    EXPECT_TRUE(store.commit());
    // Opened again to read what the commit left in the folder, and not the values this store set
    // itself.
    other.open(dir);
    EXPECT_EQ(other.getInt("Hard1"), 6500);
    EXPECT_EQ(other.getInt("Hard2"), 6000);
    EXPECT_EQ(other.getInt("Hard3"), 5500);
    EXPECT_EQ(other.getInt("Unlock"), 3);
    EXPECT_EQ(other.getInt("Easy1"), 1200);
    store.close();
    std::filesystem::remove_all(dir);
}

// The stored switch has to be applied on the first frame, and a vibration asked for afterwards
// must leave nothing to take.
TEST_F(SaveDataTest, VibrationSwitchedOffStaysOffFromTheStart) {
    seedSave(1);
    engine::settings::setInt("NoVibration", 1);
    frame();
    EXPECT_FALSE(engine::device::vibrationOn()) << "before the pause screen was ever shown";
    engine::device::vibrate(60);
    EXPECT_EQ(engine::device::takeVibration(), 0);
}
