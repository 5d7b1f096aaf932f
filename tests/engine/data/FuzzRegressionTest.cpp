// Inputs that slipped past the loader's checks: found by the fuzzers, or
// while reading the field readers they exercise.
#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"
#include "support/DataErrorAt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct CountProbe : BehaviourOf<CountProbe> {
    int count = 0;
};

struct LoaderFuzzRegressionTest : ::testing::Test {
    void SetUp() override {
        root = fs::temp_directory_path() / ("swiperun_fuzz_regression_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "prefabs");
        TypeRegistry::instance().add<CountProbe>("CountProbe").field("count", &CountProbe::count);
        previousRoot = data::assetRoot();
        data::setAssetRoot(root);
    }
    void TearDown() override {
        data::setAssetRoot(previousRoot);
        fs::remove_all(root);
    }
    fs::path writePrefab(const std::string& name, const std::string& text) const {
        const fs::path file = root / "prefabs" / (name + ".json");
        std::ofstream(file) << text;
        return file;
    }

    fs::path root;
    fs::path previousRoot;
    Scene scene;
};

// A number beyond the range of a double is refused by the JSON library with
// its own kind of error, not a syntax error; it must still name its file.
TEST_F(LoaderFuzzRegressionTest, ANumberBeyondAnyDoubleNamesItsFile) {
    const fs::path prefab = writePrefab("Huge", R"({"name": "Huge", "position": [0, 1e999, 0]})");
    const struct {
        const char* name;
        std::string text;
        std::string file;
    } cases[] = {
        {"in the scene", R"({"objects": [{"name": "A", "alpha": 1e999}]})", "huge.json"},
        {"in a prefab it instantiates", R"({"objects": [{"name": "A"}, {"prefab": "Huge"}]})", prefab.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(testsupport::failsWithDataError([&] { data::loadSceneFromText(scene, c.text, "huge.json"); },
                                                    {.file = c.file, .message = {"1e999"}}));
        EXPECT_EQ(scene.objectCount(), 0u);
    }

    EXPECT_TRUE(testsupport::failsWithDataError([&] { data::prefab(scene, "Huge"); }, {.file = prefab.string()}))
        << "the prefab itself";
}

// The JSON library keeps integers above the signed 64-bit range as unsigned;
// read as signed they wrap around to small negative numbers.
TEST_F(LoaderFuzzRegressionTest, IntegersBeyondTheSigned64BitRangeAreRefused) {
    for (const char* number : {"18446744073709551615", "18446744071562067968", "9223372036854775808"}) {
        SCOPED_TRACE(number);
        const std::string text =
            std::string(R"({"objects": [{"name": "A", "behaviours": [{"type": "CountProbe", "count": )") + number +
            "}]}]}";
        Scene fresh;
        EXPECT_TRUE(testsupport::failsWithDataError([&] { data::loadSceneFromText(fresh, text, "count.json"); },
                                                    {.path = "/objects/0/behaviours/0/count"}))
            << "read as " << fresh.findIncludingInactive("A").behaviour<CountProbe>()->count;
    }
}

}  // namespace
