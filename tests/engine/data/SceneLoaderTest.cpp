/*
 * Loads scene and prefab JSON through the data loader and checks both the objects that come out
 * and the DataError that faulty input raises. The fixture points the process-wide asset root at a
 * temporary folder and registers small test behaviours, so prefab files written by a test can be
 * named from scene text and their fields read back with typed access. Successful loads are checked
 * for hierarchy, references, prefab instances and overrides. Failed loads are checked for the
 * file, path and expectation they report, and for leaving nothing behind in the scene. The
 * fixture's SetUp has to run before a prefab is written, because it creates the folder.
 */
#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"
#include "support/DataErrorAt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace engine;
using ::testing::HasSubstr;
using testsupport::failsWithDataError;

namespace {

enum class LoaderMood { Calm, Angry };

// Records the order in which scene data set its fields.
std::vector<std::string> noteLog;
// Empty on purpose: its codec below appends to noteLog instead of storing a value, which makes the
// order of field reads visible.
struct LoaderNote {};

// The behaviour that references and overrides aim at. Tests give the markers different ids, so an
// id shows which marker was reached or changed.
struct LoaderMarker : BehaviourOf<LoaderMarker> {
    int id = 0;
};

// Carries a field for the various kinds of value the loader reads: plain numbers and text,
// vectors, colours, enums, object and behaviour references, and lists. SetUp registers them under
// the same names as the JSON keys.
struct LoaderProbe : BehaviourOf<LoaderProbe> {
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Vec3 offset{0.0f};
    ColorRGBA tint;
    LoaderMood mood = LoaderMood::Calm;
    SceneObject target;
    // The data gives the path of an object, and the reference ends up at the LoaderMarker on it.
    // An object without that behaviour is refused, as a row of kBadInputs checks.
    Ref<LoaderMarker> marker;
    std::vector<SceneObject> targets;
    std::vector<int> numbers;
    LoaderNote first;
    LoaderNote second;

    // What onEnabled saw: the data must be complete by then.
    bool enabledWithData = false;
    // With a non-zero count, true means that target and targets are both set or both empty. A
    // probe enabled with its target in place but its list still empty would record false.
    void onEnabled() override { enabledWithData = count != 0 && static_cast<bool>(target) == !targets.empty(); }
};

}  // namespace

// A specialization of an engine template cannot be declared inside the unnamed namespace, which is
// why that closes above and opens again below. It has to come before SetUp registers the
// LoaderNote fields, since that is where the codec is first needed.
template <>
struct engine::FieldCodec<LoaderNote> {
    // The destination has no parameter name because nothing is written to it; the entry in noteLog
    // is the whole result.
    static void read(const nlohmann::json& j, LoaderNote&, FieldReader& r) {
        if (!j.is_string()) r.fail("a note");
        noteLog.push_back(j.get<std::string>());
    }
};

namespace {

// Gives each test its own asset folder and its own Scene. The asset root is shared by the process,
// so it is saved here and put back afterwards.
struct SceneLoaderTest : ::testing::Test {
    void SetUp() override {
        // SetUp runs before each test, so within one process the same enum and behaviours are
        // registered repeatedly, and the registry has to accept that.
        registerEnum<LoaderMood>({{"Calm", LoaderMood::Calm}, {"Angry", LoaderMood::Angry}});
        TypeRegistry::instance().add<LoaderMarker>("LoaderMarker").field("id", &LoaderMarker::id);
        TypeRegistry::instance()
            .add<LoaderProbe>("LoaderProbe")
            .field("flag", &LoaderProbe::flag)
            .field("count", &LoaderProbe::count)
            .field("speed", &LoaderProbe::speed)
            .field("label", &LoaderProbe::label)
            .field("offset", &LoaderProbe::offset)
            .field("tint", &LoaderProbe::tint)
            .field("mood", &LoaderProbe::mood)
            .field("target", &LoaderProbe::target)
            .field("marker", &LoaderProbe::marker)
            .field("targets", &LoaderProbe::targets)
            .field("numbers", &LoaderProbe::numbers)
            .field("first", &LoaderProbe::first)
            .field("second", &LoaderProbe::second);
        // The log is a global that outlives the fixture. Notes from an earlier test or a repeated
        // run would otherwise stand in front of the ones compared.
        noteLog.clear();

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string testName = info->name();
        // The name of a parameterized test contains a slash, as in "Names.../malformed". Left in,
        // it would make root a nested folder, and TearDown would remove the inner one and leave
        // its parent behind.
        std::replace(testName.begin(), testName.end(), '/', '_');
        // The process id keeps test programs running side by side apart, and the test name does so
        // for tests within one process.
        root =
            std::filesystem::temp_directory_path() / ("swiperun_loader_" + std::to_string(::getpid()) + "_" + testName);
        // A run that ended before TearDown may have left a folder of this name, and its old
        // prefabs could then be loaded. Removing a folder that does not exist is no error.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "prefabs");
        // Must be read before the next line replaces it, or TearDown would restore the temporary
        // folder.
        previousRoot = data::assetRoot();
        data::setAssetRoot(root);
    }
    void TearDown() override {
        // Restored before the folder is deleted, so the asset root does not point at a folder that
        // is gone.
        data::setAssetRoot(previousRoot);
        std::filesystem::remove_all(root);
    }

    // The name may contain folders, as "parts/Coin" does, so the parent folder is created first.
    // The temporary stream closes at the end of its statement, which puts the text on disk before
    // a loader call can read it.
    void writePrefab(const std::string& name, const std::string& text) const {
        const std::filesystem::path file = root / "prefabs" / (name + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Builds the path from the same parts as writePrefab, as text to compare with the file a
    // DataError names.
    std::string prefabPath(const std::string& name) const { return (root / "prefabs" / (name + ".json")).string(); }

    std::filesystem::path root;
    std::filesystem::path previousRoot;
    Scene scene;
};

TEST_F(SceneLoaderTest, BuildsHierarchyTransformsLayersAndFields) {
    data::loadSceneFromText(scene, R"({
        "layers": {"8": "Navi", "9": "UI"},
        "objects": [
            {"name": "Runner", "tag": "Player", "layer": "Navi", "position": [1, 2, 3],
             "rotation": [0, 90, 0], "scale": 2, "alpha": 0.5,
             "behaviours": [{"type": "LoaderProbe", "flag": true, "count": 7, "speed": 2.5, "label": "hi",
                             "offset": [0, 3.5, -4], "tint": "#ff000080", "mood": "Angry",
                             "numbers": [4, 5, 6]}],
             "children": [
                {"name": "Body", "layer": 9, "scale": [1, 2, 3],
                 "children": [{"name": "Hand", "position": [0, 0, 1]}]},
                {"name": "Hidden", "active": false, "behaviours": [{"type": "LoaderProbe", "count": 1}]}
             ]},
            {"name": "Ground"}
        ]
    })",
                            "inline.json");

    // Runner, Body, Hand, Hidden and Ground: inactive objects count too.
    ASSERT_EQ(scene.objectCount(), 5u);
    EXPECT_EQ(scene.layerName(8), "Navi");
    EXPECT_EQ(scene.layerIndex("UI"), 9);

    const SceneObject runner = scene.find("Runner");
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner.tag(), "Player");
    EXPECT_EQ(runner.layer(), 8);
    EXPECT_TRUE(math::nearlyEqual(runner.localPosition(), {1, 2, 3}));
    EXPECT_TRUE(math::nearlyEqual(runner.localEulerAngles(), {0, 90, 0}));
    // A single number scales all three axes alike, while Body below gives a list of three.
    EXPECT_TRUE(math::nearlyEqual(runner.localScale(), {2, 2, 2}));
    EXPECT_FLOAT_EQ(runner.alpha(), 0.5f);

    const LoaderProbe* probe = runner.behaviour<LoaderProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->count, 7);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->label, "hi");
    EXPECT_TRUE(math::nearlyEqual(probe->offset, {0, 3.5f, -4}));
    EXPECT_FLOAT_EQ(probe->tint.r, 1.0f);
    EXPECT_FLOAT_EQ(probe->tint.g, 0.0f);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(probe->tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(probe->mood, LoaderMood::Angry);
    EXPECT_EQ(probe->numbers, (std::vector<int>{4, 5, 6}));

    // Children keep file order; the hand sits under a parent turned 90° to the right and scaled.
    ASSERT_EQ(runner.childCount(), 2u);
    EXPECT_EQ(runner.childAt(0).name(), "Body");
    EXPECT_EQ(runner.childAt(1).name(), "Hidden");
    const SceneObject body = runner.findPath("Body");
    // Body gives its layer as a number and Runner as a name from the layer table; both forms end
    // up as an index.
    EXPECT_EQ(body.layer(), 9);
    EXPECT_TRUE(math::nearlyEqual(body.localScale(), {1, 2, 3}));
    // From the inside out: Body's z scale of 3 takes (0, 0, 1) to (0, 0, 3), Runner's scale of 2
    // makes that (0, 0, 6), the turn of 90° about y makes it (6, 0, 0), and adding Runner's
    // position (1, 2, 3) gives (7, 2, 3).
    EXPECT_TRUE(math::nearlyEqual(runner.findPath("Body/Hand").position(), {7, 2, 3}));

    // Enabled once the load is complete, initialized only with the first frame.
    EXPECT_TRUE(probe->isEnabled());
    EXPECT_FALSE(probe->initialized());
    const SceneObject hidden = runner.child("Hidden");
    EXPECT_FALSE(hidden.activeInHierarchy());
    // The data switches off the object, not the behaviour, yet the behaviour has to stay disabled
    // with it.
    EXPECT_FALSE(hidden.behaviour<LoaderProbe>()->isEnabled());
    scene.startPending();
    EXPECT_TRUE(probe->initialized());
}

// "second" before "first" is neither the order of registration nor the alphabetical order in which
// the JSON library's default object type keeps its keys. The log can therefore read b, a only if
// the order of the text itself is followed.
TEST_F(SceneLoaderTest, AppliesFieldsInFileOrder) {
    data::loadSceneFromText(scene, R"({"objects": [{"name": "A", "behaviours": [
        {"type": "LoaderProbe", "second": "b", "first": "a"}]}]})",
                            "order.json");
    EXPECT_EQ(noteLog, (std::vector<std::string>{"b", "a"}));
}

TEST_F(SceneLoaderTest, ResolvesReferencesOnceEveryObjectExists) {
    writePrefab("effects/Sparkle", R"({"name": "Sparkle", "behaviours": [{"type": "LoaderMarker", "id": 3}]})");
    // Holder comes before Later in the text, so its references cannot be looked up while it is
    // being built. "Arm/Hand" starts at the object holding the behaviour, "../Later" goes up from
    // it first, "." is that object itself, and a leading slash starts at the roots of the scene.
    data::loadSceneFromText(scene, R"({"objects": [
        {"name": "Holder",
         "behaviours": [{"type": "LoaderProbe", "count": 1, "target": "Arm/Hand", "marker": "/Later",
                         "targets": ["../Later", ".", "/Later/Inner", {"prefab": "effects/Sparkle"}, null]}],
         "children": [{"name": "Arm", "children": [{"name": "Hand"}]}]},
        {"name": "Later", "behaviours": [{"type": "LoaderMarker", "id": 9}], "children": [{"name": "Inner"}]}
    ]})",
                            "refs.json");

    const SceneObject holder = scene.find("Holder");
    const SceneObject later = scene.find("Later");
    const LoaderProbe* probe = holder.behaviour<LoaderProbe>();
    EXPECT_EQ(probe->target, holder.findPath("Arm/Hand"));
    ASSERT_TRUE(probe->marker);
    // The id 9 belongs to Later; the marker in the Sparkle prefab has 3.
    EXPECT_EQ(probe->marker->id, 9);
    // The null entry keeps its place in the list as an empty reference, so five entries in the
    // data give five here.
    ASSERT_EQ(probe->targets.size(), 5u);
    EXPECT_EQ(probe->targets[0], later);
    EXPECT_EQ(probe->targets[1], holder);
    EXPECT_EQ(probe->targets[2], later.child("Inner"));
    EXPECT_FALSE(probe->targets[4]);
    EXPECT_TRUE(probe->enabledWithData);

    // A prefab reference gives the scene's one template of that prefab.
    const SceneObject sparkle = probe->targets[3];
    ASSERT_TRUE(sparkle);
    EXPECT_TRUE(scene.isTemplate(sparkle));
    // Asking again by name returns the object the reference already led to, not a second copy.
    EXPECT_EQ(sparkle, data::prefab(scene, "effects/Sparkle"));
    // A template lives in the scene but is not part of its visible content: neither search finds
    // it, and its behaviours stay disabled.
    EXPECT_FALSE(scene.find("Sparkle"));
    EXPECT_FALSE(scene.findIncludingInactive("Sparkle"));
    EXPECT_FALSE(sparkle.behaviour<LoaderMarker>()->isEnabled());

    // Templates are kept per scene, so another scene builds its own from the same file.
    Scene other;
    EXPECT_NE(data::prefab(other, "effects/Sparkle"), sparkle);
}

TEST_F(SceneLoaderTest, AbsolutePathsSkipTemplates) {
    // A template named like a scene object must not capture its references.
    writePrefab("Twin", R"({"name": "Twin", "behaviours": [{"type": "LoaderMarker", "id": 1}]})");
    // The reference in A brings the Twin template into the scene, and B then asks for the root
    // object of the same name.
    data::loadSceneFromText(scene, R"({"objects": [
        {"name": "A", "behaviours": [{"type": "LoaderProbe", "count": 1, "targets": [{"prefab": "Twin"}]}]},
        {"name": "B", "behaviours": [{"type": "LoaderProbe", "count": 1, "target": "/Twin"}]},
        {"name": "Twin"}
    ]})",
                            "twin.json");
    const SceneObject target = scene.find("B").behaviour<LoaderProbe>()->target;
    EXPECT_FALSE(scene.isTemplate(target));
    EXPECT_EQ(target, scene.find("Twin"));
}

// Adds a prefab that nests another one, and that also holds references into its own children, for
// the tests on instances and copies.
struct PrefabInstanceTest : SceneLoaderTest {
    void SetUp() override {
        // Has to come first, because writePrefab needs the folder and the root it sets up.
        SceneLoaderTest::SetUp();
        writePrefab("parts/Coin", R"({"name": "CoinBase", "behaviours": [{"type": "LoaderMarker", "id": 7}],
                                      "children": [{"name": "Shine"}]})");
        // The instance of parts/Coin is renamed from "CoinBase" to "Coin", and the path
        // "Coin/Shine" uses the new name. References are therefore looked up by the names the
        // instances end up with.
        writePrefab("pieces/Straight", R"({
            "name": "Straight",
            "behaviours": [{"type": "LoaderProbe", "count": 1, "target": "Joint", "targets": ["Coin/Shine"]}],
            "children": [
                {"name": "Joint", "behaviours": [{"type": "LoaderMarker", "id": 1}, {"type": "LoaderMarker", "id": 2}]},
                {"prefab": "parts/Coin", "name": "Coin", "position": [0, 1, 0]}
            ]})");
    }
    // The cast is not checked at run time, so pass only objects whose behaviours are all
    // LoaderMarkers, such as Joint and Coin. The ids come out in the order of the object's
    // behaviours.
    static std::vector<int> markerIds(SceneObject object) {
        std::vector<int> ids;
        for (Behaviour* b : object.behaviours()) ids.push_back(static_cast<LoaderMarker*>(b)->id);
        return ids;
    }
};

TEST_F(PrefabInstanceTest, InstancesWithNestedPrefabsAndOverridesAreIndependent) {
    // The keys of "overrides" are paths from the root of the instance, and the empty key means
    // that root itself. The number after # counts behaviours of one type from zero, so
    // "LoaderMarker#1" is the second marker on Joint and the ids 1, 2 become 1, 20.
    data::loadSceneFromText(scene, R"({"objects": [
        {"prefab": "pieces/Straight", "name": "PieceA", "position": [0, 0, 10],
         "overrides": {
            "": {"behaviours": {"LoaderProbe": {"count": 5, "target": null}}},
            "Joint": {"behaviours": {"LoaderMarker#1": {"id": 20}}},
            "Coin/Shine": {"active": false}}},
        {"prefab": "pieces/Straight"}
    ]})",
                            "pieces.json");

    const SceneObject a = scene.find("PieceA");
    // The second instance gives no name of its own and keeps the prefab's.
    const SceneObject b = scene.find("Straight");
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_TRUE(math::nearlyEqual(a.localPosition(), {0, 0, 10}));

    const LoaderProbe* probeA = a.behaviour<LoaderProbe>();
    const LoaderProbe* probeB = b.behaviour<LoaderProbe>();
    EXPECT_EQ(probeA->count, 5);
    EXPECT_EQ(probeB->count, 1);
    // The override cleared the reference the prefab set; the other copy keeps its own.
    EXPECT_FALSE(probeA->target);
    EXPECT_EQ(probeB->target, b.child("Joint"));
    // The same relative path in the prefab file has to lead into each instance's own Coin, not
    // into the other instance or a shared one.
    EXPECT_EQ(probeA->targets, (std::vector<SceneObject>{a.findPath("Coin/Shine")}));
    EXPECT_EQ(probeB->targets, (std::vector<SceneObject>{b.findPath("Coin/Shine")}));

    EXPECT_EQ(markerIds(a.child("Joint")), (std::vector<int>{1, 20}));
    EXPECT_EQ(markerIds(b.child("Joint")), (std::vector<int>{1, 2}));

    const SceneObject coin = a.child("Coin");
    ASSERT_TRUE(coin);
    // The position comes from the outer prefab, which places the coin, and the id 7 from the
    // coin's own file.
    EXPECT_TRUE(math::nearlyEqual(coin.localPosition(), {0, 1, 0}));
    EXPECT_EQ(markerIds(coin), (std::vector<int>{7}));
    EXPECT_FALSE(a.findPath("Coin/Shine").activeSelf());
    EXPECT_TRUE(b.findPath("Coin/Shine").activeSelf());
}

// References inside a template have to be redirected when it is copied. Kept as they are, both
// copies would point at the template's Joint.
TEST_F(PrefabInstanceTest, TemplateCopiesPointIntoThemselves) {
    const SceneObject piece = data::prefab(scene, "pieces/Straight");
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece, data::prefab(scene, "pieces/Straight"));
    EXPECT_EQ(piece.behaviour<LoaderProbe>()->target, piece.child("Joint"));

    const SceneObject one = scene.instantiate(piece);
    const SceneObject two = scene.instantiate(piece);
    // Copies made at run time get "(Clone)" added to their name, unlike instances built from scene
    // data, which the test above finds as plain "Straight".
    EXPECT_EQ(one.name(), "Straight(Clone)");
    EXPECT_EQ(one.behaviour<LoaderProbe>()->target, one.child("Joint"));
    EXPECT_EQ(two.behaviour<LoaderProbe>()->target, two.child("Joint"));
    // Joint has two markers, and the lookup by type gives the first one, with id 1. Changing it in
    // one copy must not show in the other.
    one.child("Joint").behaviour<LoaderMarker>()->id = 99;
    EXPECT_EQ(two.child("Joint").behaviour<LoaderMarker>()->id, 1);
}

// The section handler registered below writes to this object and the level after it. TearDown does
// not unregister the handler, so it uses globals instead of capturing locals of a test that has
// ended.
SceneObject litObject;
float lightLevel = 0.0f;

TEST_F(SceneLoaderTest, AFailedPrefabIsNeitherKeptNorCached) {
    writePrefab("bad/Ref", R"({"name": "R", "behaviours": [{"type": "LoaderProbe", "target": "Nowhere"}]})");
    // The second attempt has to fail exactly like the first. If the broken template had been
    // cached, it would be returned without an error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(failsWithDataError([&] { data::prefab(scene, "bad/Ref"); },
                                       {.file = prefabPath("bad/Ref"), .path = "/behaviours/0/target"}))
            << "attempt " << attempt;
    }
    // Carries out deferred destruction before counting, so that the count shows what really
    // remains.
    scene.destroyPending();
    EXPECT_EQ(scene.objectCount(), 0u);
    // A name that climbs out with ".." is refused in a direct call as well as in scene data.
    EXPECT_THROW(data::prefab(scene, "../bad/Ref"), DataError);
}

TEST_F(SceneLoaderTest, SectionHandlersReadTheirKeyAndReferToObjects) {
    data::registerSection("loaderTestLight", [](Scene&, const nlohmann::json& j, FieldReader& r) {
        // The second argument names the key at fault, which is added to the reported path:
        // "/loaderTestLight/level" instead of just the section.
        if (j.contains("level") && !j["level"].is_number()) r.fail("a level number", "level");
        lightLevel = j.at("level").get<float>();  // a missing level throws from the JSON library
        // The object arrives through a callback and not as a return value, so a handler must not
        // rely on having it on the next line.
        if (j.contains("target")) r.resolveObject(j["target"], [](SceneObject o) { litObject = o; });
    });
    // A section belongs to no object, so a path without a leading slash starts at the roots of the
    // scene here.
    data::loadSceneFromText(scene, R"({"loaderTestLight": {"level": 0.25, "target": "Lamp/Bulb"},
        "objects": [{"name": "Lamp", "children": [{"name": "Bulb"}]}]})",
                            "light.json");
    EXPECT_FLOAT_EQ(lightLevel, 0.25f);
    EXPECT_EQ(litObject, scene.find("Bulb"));

    // The three faults take different ways out: a failure reported by the handler with a key, an
    // exception from the JSON library, and a reference that leads nowhere. The last two are
    // reported at the section itself.
    const std::pair<const char*, const char*> faults[] = {
        {R"({"level": "high"})", "/loaderTestLight/level"},
        {R"({})", "/loaderTestLight"},
        {R"({"level": 1, "target": "Lamp/Nothing"})", "/loaderTestLight"},
    };
    for (const auto& [section, path] : faults) {
        // A new scene for each fault. Every input also holds a Lamp, so a count of zero means that
        // no Lamp from the refused data remains.
        Scene failing;
        EXPECT_TRUE(failsWithDataError(
            [&] {
                data::loadSceneFromText(
                    failing, std::string(R"({"objects": [{"name": "Lamp"}], "loaderTestLight": )") + section + "}",
                    "light.json");
            },
            {.path = path}))
            << section;
        EXPECT_EQ(failing.objectCount(), 0u) << section;
    }
}

TEST_F(SceneLoaderTest, LoadsSceneFilesFromDisk) {
    const std::filesystem::path file = root / "scene.json";
    std::ofstream(file) << R"({"objects": [{"name": "FromDisk"}]})";
    data::loadScene(scene, file);
    EXPECT_TRUE(scene.find("FromDisk"));

    // A file that cannot be read raises the same DataError as bad content, and it names the path
    // the caller passed.
    Scene missing;
    EXPECT_TRUE(failsWithDataError([&] { data::loadScene(missing, root / "absent.json"); },
                                   {.file = (root / "absent.json").string(), .expecting = {"readable"}}));
}

TEST_F(SceneLoaderTest, OverDeepDataIsRefusedInsteadOfExhaustingTheStack) {
    // A reader that recursed once per bracket would need 100000 nested calls, so the depth has to
    // be limited before the value is followed to its end.
    std::string deepValue(100000, '[');
    deepValue += std::string(100000, ']');
    const std::string deepField =
        R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "numbers": )" + deepValue + "}]}]}";
    EXPECT_THROW(data::loadSceneFromText(scene, deepField, "deep.json"), DataError);

    // Each file is shallow, but the prefabs nest inside each other without end in sight.
    for (int i = 0; i < 200; ++i)
        writePrefab("chain/" + std::to_string(i),
                    R"({"name": "N", "children": [{"prefab": "chain/)" + std::to_string(i + 1) + R"("}]})");
    // Ends the chain with a valid, plain object. There is then neither a missing file nor a cycle
    // to stop the load, and only the depth of 201 nested prefabs is left to refuse.
    writePrefab("chain/200", R"({"name": "End"})");
    EXPECT_TRUE(failsWithDataError(
        [&] { data::loadSceneFromText(scene, R"({"objects": [{"prefab": "chain/0"}]})", "chain.json"); },
        {.expecting = {"levels deep"}}));
    // Covers both refused loads, since they use the same scene.
    EXPECT_EQ(scene.objectCount(), 0u);
}

// One faulty scene and what its DataError has to say. BadInputTest runs once for each row.
struct BadInput {
    // Also becomes part of the test's name, with anything but letters and digits turned into
    // underscores. Labels must still differ after that, because GoogleTest wants unique names.
    const char* label;
    const char* scene;
    const char* file;  // "" for the scene itself, else the prefab name
    // Written as a JSON pointer, where a slash within a key becomes ~1: the key "No/Such" appears
    // as "No~1Such". An empty key leaves two slashes in a row, as in "overrides//behaviours".
    const char* path;
    // Matched as a part of the expectation text, so a row quotes just the words that tell its
    // fault from others.
    const char* expected;
};

// Byte positions count from one: in the first row the closing bracket after the stray comma is
// byte 28. Several rows put a valid object before the faulty one, so that something may already
// exist when the load fails. The rows use prefabs that BadInputTest writes, so a new prefab name
// has to be added there too.
const BadInput kBadInputs[] = {
    {"malformed", R"({"objects": [{"name": "A"},]})", "", "", "byte 28"},
    {"not an object", R"([1, 2])", "", "", "a scene"},
    {"unknown top-level key", R"({"objects": [{"name": "A"}], "fog": 1})", "", "/fog", "\"fog\""},
    {"missing name", R"({"objects": [{"name": "A"}, {"tag": "x"}]})", "", "/objects/1", "\"name\""},
    {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "", "/objects/0/colour", "object keys"},
    {"unknown type", R"({"objects": [{"name": "A", "behaviours": [{"type": "Nope"}]}]})", "",
     "/objects/0/behaviours/0/type", "a registered behaviour type (\"Nope\""},
    {"unknown field", R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "sped": 1}]}]})", "",
     "/objects/0/behaviours/0/sped", "\"LoaderProbe\" (it has none named \"sped\")"},
    {"wrong value type", R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "count": "3"}]}]})", "",
     "/objects/0/behaviours/0/count", "a 32-bit integer"},
    {"wrong element type",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "behaviours": [{"type": "LoaderProbe", "numbers": [1, 2.5]}]}]}]})",
     "", "/objects/0/children/0/behaviours/0/numbers/1", "a 32-bit integer"},
    {"bad position", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "", "/objects/0/position", "3 numbers"},
    {"number beyond a float",
     R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "speed": 1e300}]}]})", "",
     "/objects/0/behaviours/0/speed", "a finite number"},
    {"vector beyond a float",
     R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "offset": [0, -1e39, 0]}]}]})", "",
     "/objects/0/behaviours/0/offset", "each finite"},
    {"colour channel above 1",
     R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "tint": [1, 2, 0]}]}]})", "",
     "/objects/0/behaviours/0/tint", "from 0 to 1"},
    {"position far outside the world", R"({"objects": [{"name": "A", "position": [2e6, 0, 0]}]})", "",
     "/objects/0/position", "each from -1000000 to 1000000"},
    {"scale beyond a float", R"({"objects": [{"name": "A", "scale": 1e300}]})", "", "/objects/0/scale",
     "a finite number"},
    {"alpha above 1", R"({"objects": [{"name": "A", "alpha": 1.5}]})", "", "/objects/0/alpha", "a number from 0 to 1"},
    {"escape sequence in a key", "{\"objects\": [{\"name\": \"A\", \"\\u001b[2J\": 1}]}", "", "/objects/0/\x1b[2J",
     "object keys"},
    {"missing reference",
     R"({"objects": [{"name": "A"}, {"name": "B", "behaviours": [{"type": "LoaderProbe", "target": "../Nobody"}]}]})",
     "", "/objects/1/behaviours/0/target", "an object at path \"../Nobody\""},
    {"missing absolute reference",
     R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "targets": ["/A", "/A/Nope"]}]}]})", "",
     "/objects/0/behaviours/0/targets/1", "\"/A/Nope\""},
    {"fault after a template was built",
     R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "targets": [{"prefab": "good/Holder"}, "Nope"]}]}]})",
     "", "/objects/0/behaviours/0/targets/1", "\"Nope\""},
    {"reference lacking the behaviour",
     R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "marker": "."}]}]})", "",
     "/objects/0/behaviours/0/marker", "carrying"},
    {"unknown layer", R"({"layers": {"8": "Navi"}, "objects": [{"name": "A", "layer": "Water"}]})", "",
     "/objects/0/layer", "a layer name"},
    {"layer index out of range", R"({"objects": [{"name": "A", "layer": 32}]})", "", "/objects/0/layer", "0 to 31"},
    {"bad layer table", R"({"layers": {"40": "Far"}, "objects": []})", "", "/layers/40", "0 to 31"},
    {"prefab cycle", R"({"layers": {"8": "Navi"}, "objects": [{"prefab": "loop/A"}]})", "loop/B", "/children/0/prefab",
     "loop/A -> loop/B -> loop/A"},
    {"prefab outside the asset folder", R"({"objects": [{"name": "A"}, {"prefab": "../secret"}]})", "",
     "/objects/1/prefab", "inside the asset folder"},
    {"absolute prefab name", R"({"objects": [{"prefab": "/etc/passwd"}]})", "", "/objects/0/prefab",
     "inside the asset folder"},
    {"missing prefab file", R"({"objects": [{"prefab": "pieces/Missing"}]})", "", "/objects/0/prefab",
     "cannot be read"},
    {"missing prefab reference",
     R"({"objects": [{"name": "A", "behaviours": [{"type": "LoaderProbe", "target": {"prefab": "effects/None"}}]}]})",
     "", "/objects/0/behaviours/0/target/prefab", "cannot be read"},
    {"fault inside a nested prefab", R"({"objects": [{"prefab": "bad/Outer"}]})", "bad/Field", "/behaviours/0/bogus",
     "it has none named \"bogus\""},
    {"malformed prefab", R"({"objects": [{"prefab": "bad/Json"}]})", "bad/Json", "", "well-formed JSON"},
    {"behaviours on an instance", R"({"objects": [{"prefab": "good/Holder", "behaviours": []}]})", "",
     "/objects/0/behaviours", "\"overrides\""},
    {"override of a missing child",
     R"({"objects": [{"prefab": "good/Holder", "overrides": {"No/Such": {"active": false}}}]})", "",
     "/objects/0/overrides/No~1Such", "an object at path \"No/Such\""},
    {"override leaving the instance",
     R"({"objects": [{"name": "Out"}, {"prefab": "good/Holder", "overrides": {"../Out": {"active": false}}}]})", "",
     "/objects/1/overrides/..~1Out", "inside the prefab instance"},
    {"override of a missing behaviour",
     R"({"objects": [{"prefab": "good/Holder", "overrides": {"": {"behaviours": {"LoaderMarker#1": {"id": 2}}}}}]})",
     "", "/objects/0/overrides//behaviours/LoaderMarker#1", "(it has 1)"},
};

TEST_F(SceneLoaderTest, PrefabsThatEachHoldTheNextTwiceStopAtTheObjectLimit) {
    // 2^30 objects if nothing stopped them.
    for (int i = 0; i < 30; ++i) {
        // Both children name the same next file, so every level doubles the number of objects
        // without forming a cycle.
        const std::string next = "grow/" + std::to_string(i + 1);
        writePrefab("grow/" + std::to_string(i),
                    R"({"name": "G", "children": [{"prefab": ")" + next + R"("}, {"prefab": ")" + next + R"("}]})");
    }
    // Thirty levels stay within the depth limit that stops the long chain above, so the object
    // limit has to end this load. It would be passed after 17 doublings, as 2^17 is 131072.
    writePrefab("grow/30", R"({"name": "Leaf"})");
    try {
        data::loadSceneFromText(scene, R"({"objects": [{"prefab": "grow/0"}]})", "grow.json");
        FAIL() << "expected a DataError";
    } catch (const DataError& e) {
        EXPECT_THAT(e.expected(), HasSubstr("at most 100000 objects"));
        // Checked only up to the start of the file name, since which of the files crosses the
        // limit depends on the order of building.
        EXPECT_THAT(e.file(), HasSubstr((root / "prefabs" / "grow").string()));
    }
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(SceneLoaderTest, APrefabLinkMayPointWithinTheAssetFolderButNotOutOfIt) {
    // The folder lies beside root, and its path begins with the whole text of root. A check that
    // merely compared the beginnings of path strings would take it for a part of the asset folder.
    const std::filesystem::path outside = root.string() + "_outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "Secret.json") << R"({"name": "Secret"})";
    writePrefab("shared/Real", R"({"name": "Real"})");
    std::filesystem::create_symlink(root / "prefabs" / "shared" / "Real.json", root / "prefabs" / "Inside.json");
    std::filesystem::create_symlink(outside / "Secret.json", root / "prefabs" / "Outside.json");

    data::loadSceneFromText(scene, R"({"objects": [{"prefab": "Inside"}]})", "inside.json");
    // The object is named by the content of the file the link leads to, not by the link.
    EXPECT_TRUE(scene.find("Real"));

    Scene other;
    try {
        data::loadSceneFromText(other, R"({"objects": [{"prefab": "Outside"}]})", "outside.json");
        // Records the failure without leaving the test, as FAIL would, so the outside folder is
        // still removed below.
        ADD_FAILURE() << "a link out of the asset folder was followed";
    } catch (const DataError& e) {
        // The fault is reported at the key that names the prefab, not inside the file the link
        // leads to.
        EXPECT_EQ(e.path(), "/objects/0/prefab");
        EXPECT_THAT(e.expected(), HasSubstr("inside the asset folder"));
    }
    EXPECT_EQ(other.objectCount(), 0u);
    // TearDown deletes only root, and this folder is not inside it.
    std::filesystem::remove_all(outside);
}

// Joins the loader fixture with a row of the table, so each row has its own folder and scene.
class BadInputTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, NamesFilePathAndExpectationAndLeavesTheSceneEmpty) {
    const BadInput& c = GetParam();
    // The files are written for every row, though a row needs few of them. The loop pair name each
    // other, which makes the cycle, and bad/Outer is valid itself, so its row shows that the error
    // names the inner file.
    writePrefab("loop/A", R"({"name": "A", "children": [{"prefab": "loop/B"}]})");
    writePrefab("loop/B", R"({"name": "B", "children": [{"prefab": "loop/A"}]})");
    // Has exactly one marker, so an override of "LoaderMarker#1", the second, finds nothing.
    writePrefab("good/Holder", R"({"name": "Holder", "behaviours": [{"type": "LoaderMarker"}]})");
    writePrefab("bad/Outer", R"({"name": "Outer", "children": [{"prefab": "bad/Field"}]})");
    writePrefab("bad/Field", R"({"name": "F", "behaviours": [{"type": "LoaderProbe", "bogus": 1}]})");
    writePrefab("bad/Json", R"({"name": )");
    // Something already cached must survive a failed load.
    writePrefab("effects/Kept", R"({"name": "Kept"})");
    const SceneObject kept = data::prefab(scene, "effects/Kept");

    try {
        data::loadSceneFromText(scene, c.scene, "bad.json");
        FAIL() << "expected a DataError";
    } catch (const DataError& e) {
        // An empty file in the row means the fault lies in the scene text, which is loaded under
        // the name "bad.json".
        EXPECT_EQ(e.file(), *c.file ? prefabPath(c.file) : "bad.json");
        EXPECT_EQ(e.path(), c.path);
        EXPECT_THAT(e.expected(), HasSubstr(c.expected));
        // The message quotes data but never hands the terminal a control byte.
        const std::string message = e.what();
        EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char ch) {
            // Without the cast, a byte above 0x7f would be negative where char is signed, and the
            // letters of a UTF-8 text would count as control bytes.
            return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f;
        })) << message;
    }
    // The one object left is the template loaded before the failure. Templates that the failed
    // load built itself have to go, as in the row that reaches good/Holder before its fault.
    EXPECT_EQ(scene.objectCount(), 1u);
    EXPECT_EQ(scene.rootObjects(), std::vector<SceneObject>{kept});
    // Two rows name layer 8 "Navi" before they fail, so the layer table has to be rolled back
    // along with the objects.
    EXPECT_EQ(scene.layerIndex("Navi"), -1);
    // The cache still gives the same object, not one built anew from the file.
    EXPECT_EQ(data::prefab(scene, "effects/Kept"), kept);
}

// Makes one test per row and names it after the label, so "missing name" runs as "missing_name"
// and can be picked out with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& test) {
                             std::string name;
                             for (const char* p = test.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
