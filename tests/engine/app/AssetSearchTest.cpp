/*
 * Checks which data folder AssetSearch::locate settles on when a flag, an environment value, a
 * folder beside the program and a built-in path compete. The fixture builds real folders on disk,
 * search() hands out a request that leaves the flag and the environment alone, and each test then
 * changes fields or deletes files before it calls locate. A hit carries the folder and the origin
 * that supplied it, while a miss leaves its reason in the error string. A place somebody named
 * must be good or the search fails; the installed and built-in places are passed over when unfit.
 */
#include "engine/app/AssetSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using engine::app::AssetSearch;
namespace fs = std::filesystem;

namespace {

// An installed tree (PREFIX/bin/swiperun, PREFIX/share/swiperun), a source
// tree, and folders that are no data folders.
class AssetSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture running side by side in
        // separate processes do not delete each other's folders.
        root = fs::path(testing::TempDir()) /
               (std::string("asset-search-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that crashed never reached TearDown; its leftovers could hold files that a test
        // expects to be absent.
        fs::remove_all(root);
        // All three folders get the marker, so they are equally acceptable and only the order of
        // the search decides between them.
        for (const fs::path& data : {installed(), source(), named()}) {
            fs::create_directories(data / "scenes");
            std::ofstream(data / "scenes" / "main.json") << "{}";
        }
        fs::create_directories(root / "prefix" / "bin");
        fs::create_directories(root / "empty");
        std::ofstream(root / "plain-file") << "x";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path installed() const { return root / "prefix" / "share" / "swiperun"; }
    fs::path source() const { return root / "src" / "assets"; }
    fs::path named() const { return root / "named"; }

    AssetSearch search() const {
        AssetSearch s;
        s.product = "swiperun";
        s.variable = "SWIPERUN_ASSETS";
        s.executable = root / "prefix" / "bin" / "swiperun";
        // Taken from the program's folder: prefix/bin plus ../share/swiperun comes to
        // prefix/share/swiperun, which is what installed() returns. SetUp makes bin but no program
        // file in it.
        s.besideProgram = "../share/swiperun";
        s.builtIn = source();
        s.marker = "scenes/main.json";
        return s;
    }

    fs::path root;
};

TEST_F(AssetSearchTest, TheFlagWinsThenTheEnvironmentThenTheInstalledFolderThenTheSourceTree) {
    struct Case {
        const char* what;
        bool flag, environment, executable, builtIn;
        fs::path expected;
        const char* origin;
    };
    // Each row takes away the strongest source of the row before, so the next one down has to win.
    const Case cases[] = {
        {"all given", true, true, true, true, named(), "--assets"},
        {"environment over installed", false, true, true, true, named(), "SWIPERUN_ASSETS"},
        {"installed over the source tree", false, false, true, true, installed(), "installed"},
        {"program file unknown", false, false, false, true, source(), "built in"},
    };
    for (const Case& c : cases) {
        AssetSearch s = search();
        if (c.flag) s.flag = named().string();
        // With a flag given, the environment points at a different folder, so the result shows
        // which of the two was used.
        if (c.environment) s.environment = (c.flag ? installed() : named()).string();
        // The installed folder is still on disk here, but without the program's path there is
        // nothing to find it from.
        if (!c.executable) s.executable.clear();
        if (!c.builtIn) s.builtIn.clear();
        std::string error;
        const auto found = s.locate(error);
        ASSERT_TRUE(found) << c.what << ": " << error;
        // Paths compare element by element, so a result still spelled with bin/.. would not equal
        // installed().
        EXPECT_EQ(found->root, c.expected) << c.what;
        EXPECT_EQ(found->origin, c.origin) << c.what;
    }
}

TEST_F(AssetSearchTest, ANamedFolderThatIsNoDataFolderIsRefusedNotPassedOver) {
    struct Case {
        bool viaFlag;
        fs::path folder;
        std::string expected;
    };
    const Case cases[] = {
        {true, root / "missing", "--assets: '" + (root / "missing").string() + "' does not exist"},
        {true, root / "empty", "--assets: '" + (root / "empty").string() + "' holds no scenes/main.json"},
        {true, root / "plain-file", "--assets: '" + (root / "plain-file").string() + "' is not a folder"},
        {false, root / "empty", "SWIPERUN_ASSETS: '" + (root / "empty").string() + "' holds no scenes/main.json"},
    };
    // The installed folder stays intact throughout, so a search that fell through to it would
    // succeed and fail the test.
    for (const Case& c : cases) {
        AssetSearch s = search();
        (c.viaFlag ? s.flag : s.environment) = c.folder.string();
        std::string error;
        EXPECT_FALSE(s.locate(error)) << c.folder << " was taken although the installed folder is there";
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // A bad environment does not stand in the way of a good flag.
    AssetSearch s = search();
    s.flag = named().string();
    s.environment = (root / "missing").string();
    std::string error;
    const auto found = s.locate(error);
    ASSERT_TRUE(found) << error;
    EXPECT_EQ(found->root, named());
}

TEST_F(AssetSearchTest, WithNoDataFolderAnywhereTheErrorNamesWhereItLooked) {
    AssetSearch s = search();
    // search() only puts paths together, so deleting the folders after it still affects the locate
    // call below.
    fs::remove_all(installed());
    fs::remove_all(source());
    std::string error;
    EXPECT_FALSE(s.locate(error));
    EXPECT_NE(error.find(installed().string()), std::string::npos) << error;
    EXPECT_NE(error.find(source().string()), std::string::npos) << error;
    EXPECT_NE(error.find("--assets"), std::string::npos) << error;
}

TEST_F(AssetSearchTest, AFolderWithoutTheMarkerIsPassedOverWhenNobodyNamedIt) {
    AssetSearch s = search();
    fs::remove(installed() / "scenes" / "main.json");
    std::string error;
    const auto found = s.locate(error);
    ASSERT_TRUE(found) << error;
    EXPECT_EQ(found->root, source());
    // An absolute marker (a program with a scene of its own) needs only the folder.
    s.marker = root / "elsewhere.json";
    // Nothing creates elsewhere.json, so this succeeds only if an absolute marker is not looked
    // for. The installed folder then counts again without its scenes/main.json, and comes before
    // the source tree.
    const auto any = s.locate(error);
    ASSERT_TRUE(any) << error;
    EXPECT_EQ(any->root, installed());
}

}  // namespace
