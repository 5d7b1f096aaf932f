// Every field of every registered type, engine and game alike, is read from
// data and compared member by member: a field that stores nothing, two fields
// on one member, a codec that drops part of its data and a copy that loses a
// field all fail here, without this file naming a type or a field.
#include "GameRegistration.h"
#include "course/StageData.h"

#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"
#include "support/DataErrorAt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Behaviour;
using engine::FieldInfo;
using engine::SceneObject;
using engine::TypeInfo;
using nlohmann::json;
namespace fs = std::filesystem;

// The registry is one object shared by the whole test program, so the tests that need it call this
// first, in whatever order or selection they run; the flag lets registerAllTypes run once.
void registerOnce() {
    static std::once_flag once;
    std::call_once(once, [] { registerAllTypes(); });
}

// A file that is absent, empty or malformed makes json::parse throw, so the test stops there
// instead of going on with no data.
json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// The values the game's own data give each field, under "Type.field".
class AssetValues {
public:
    // A scene file keeps its objects in an "objects" array, while a prefab file is itself one
    // object, so the first loop unpacks and the second passes the document to visit directly.
    // Scenes are read from one folder level, prefabs from subfolders too.
    AssetValues() {
        const fs::path root = engine::data::assetRoot();
        for (const auto& entry : fs::directory_iterator(root / "scenes"))
            for (const json& object : readJson(entry.path()).value("objects", json::array())) visit(object);
        for (const auto& entry : fs::recursive_directory_iterator(root / "prefabs"))
            if (entry.path().extension() == ".json") visit(readJson(entry.path()));
    }
    // A field the data never mention gets a shared empty list, so callers can loop without a
    // check. The reference stays good because values_ does not change after construction.
    const std::vector<json>& of(const std::string& type, const std::string& field) const {
        static const std::vector<json> none;
        const auto it = values_.find(type + "." + field);
        return it == values_.end() ? none : it->second;
    }

private:
    // Walks an object and its children to any depth. Each behaviour key except "type", which says
    // whose field it is, is filed under its type: a Collider with radius 2 adds 2 to
    // "Collider.radius". Repeated values are kept, in the order the files are read, which the file
    // system decides.
    void visit(const json& object) {
        if (!object.is_object()) return;
        for (const json& b : object.value("behaviours", json::array()))
            for (const auto& [key, value] : b.items())
                if (key != "type") values_[b.value("type", "") + "." + key].push_back(value);
        for (const json& child : object.value("children", json::array())) visit(child);
    }
    std::map<std::string, std::vector<json>> values_;
};

// Reads one field outside any file. Paths below the reading object resolve
// there; any other reference stands for the first target object the field
// accepts (one carrying each registered type).
class ProbeReader : public engine::FieldReader {
public:
    // Holds the list of targets by reference, so that list must outlive the reader; read() makes a
    // reader for a single call and passes the fixture's own list.
    ProbeReader(SceneObject self, const std::vector<SceneObject>& targets) : self_(self), targets_(targets) {}

    // The file name is only a label. What counts is the expected text, which read() catches and
    // keeps, and the type of the exception, which resolveObject takes as a refusal.
    [[noreturn]] void fail(const std::string& expected, const std::string& subPath) const override {
        throw engine::DataError("probe.json", path_ + (subPath.empty() ? "" : "/" + subPath), expected);
    }
    SceneObject self() const override { return self_; }
    // Calls assign before returning, so the field has its object as soon as the read ends. A
    // string that finds something below self_ is settled there: if assign refuses that object, the
    // refusal goes straight out and no target is tried. A value that is not a string goes directly
    // to the targets.
    void resolveObject(const json& value, std::function<void(SceneObject)> assign) override {
        if (value.is_string())
            if (SceneObject own = self_.findPath(value.get<std::string>())) return assign(own);
        for (SceneObject target : targets_) {
            // A DataError here means only that this carrier lacks what the field wants, so the
            // next one is tried. Other exceptions pass through, and fail() is reached when no
            // carrier is left.
            try {
                return assign(target);
            } catch (const engine::DataError&) {}
        }
        fail("an object this field accepts", "");
    }
    void push(const std::string& segment) override { path_ += "/" + segment; }
    // Cuts from the last slash, turning "/a/b" into "/a". Each pop needs an earlier push, and a
    // segment must not contain a slash itself, or only its tail would be removed.
    void pop() override { path_.erase(path_.rfind('/')); }

private:
    SceneObject self_;
    const std::vector<SceneObject>& targets_;
    std::string path_;
};

// Gives each test a scene with one carrier object per registered type, a reading object with
// bones, and lists of names that exist in the game's data. The helpers build on each other:
// candidates lists data, sampleFor picks a piece that visibly changes a field, and
// expectEveryPartCounts nudges that piece.
class RegistryRoundTrip : public ::testing::Test {
protected:
    // Types must be registered before the loop over names, or there would be no carriers and no
    // reference field could be filled.
    void SetUp() override {
        registerOnce();
        auto& registry = engine::TypeRegistry::instance();
        // The carriers follow the order of names(), and resolveObject takes the first that fits,
        // so the same field gets the same target in each read of a test.
        for (const std::string& name : registry.names()) {
            SceneObject carrier = scene.createTemplate("Carrier" + name);
            scene.attach(carrier, registry.find(name)->create());
            targets.push_back(carrier);
        }
        // The reading object has the bones of every animation controller, so
        // that the game's controllers can be read onto it.
        self = scene.createTemplate("Reader");
        const fs::path root = engine::data::assetRoot();
        for (const auto& entry : fs::directory_iterator(root / "anim")) {
            const json controller = readJson(entry.path());
            // Kept with the folder in front, in the form "anim/" plus file name, because these
            // strings are later offered to fields as values.
            controllers.push_back("anim/" + entry.path().filename().string());
            for (const json& bone : controller.value("bones", json::array())) addPath(bone.get<std::string>());
        }
        // Kept whole: a range-for over a part of a temporary outlives the temporary.
        const json sounds = readJson(root / "audio/sounds.json");
        // Only the keys serve as clip names. The json library keeps object keys sorted, so the two
        // taken are the first in alphabetical order.
        for (const auto& [name, definition] : sounds["effects"].items()) {
            (void)definition;
            if (clips.size() < 2) clips.push_back(name);
        }
    }

    // Walks down from the reading object and creates only the parts that are not there yet. After
    // "Hips/Spine", the path "Hips/Leg" reuses Hips and adds Leg, so controllers that share bones
    // share objects.
    void addPath(const std::string& path) {
        SceneObject at = self;
        std::size_t begin = 0;
        while (begin <= path.size()) {
            // With no slash left, find gives npos and min turns it into the length. For "a/bc" the
            // parts end at 1 and 4; begin then becomes 5, past the length 4, and the loop stops.
            // An empty path still makes one pass, with an empty name.
            const std::size_t end = std::min(path.find('/', begin), path.size());
            const std::string name = path.substr(begin, end - begin);
            SceneObject next = at.child(name);
            at = next ? next : scene.createObject(name, at);
            begin = end + 1;
        }
    }

    // Reads `value` into the field; false when the field refuses it.
    bool read(const FieldInfo& field, Behaviour& target, const json& value) {
        // A new reader for each call starts with an empty path, whatever an earlier refusal left
        // behind.
        ProbeReader reader(self, targets);
        try {
            field.read(target, value, reader);
            return true;
        } catch (const engine::DataError& e) {
            // Overwritten by a refusal and untouched by a success, so it describes the latest read
            // only directly after read() has returned false.
            lastRefusal = e.expected();
            return false;
        }
    }

    // Data to try on a field, richest first: whole values of the structured
    // kinds, arrays of numbers, the game's own values, then plain ones, each
    // also as a one-element array.
    std::vector<json> candidates(const std::string& type, const std::string& field) const {
        // The order decides the result, since sampleFor stops at the first value that works: a
        // field that could take both a whole structure and a plain value is tested with the
        // structure. The numbers within an array differ from each other.
        std::vector<json> single = {
            json::parse(R"({"color": [0.25, 0.5, 0.75, 0.5], "colors": {"_TintColor": [0.5, 0.25, 0.75, 1]},
                            "texture": "Checker", "textureColor": [0.75, 0.5, 0.25, 1], "textureScale": [2.5, 0.75],
                            "textureOffset": [0.25, 0.5], "transparent": true})"),
            json::parse(R"({"target": "Target", "operation": "go", "passSelf": true})"),
            json::parse(R"({"position": [0.25, 0.5, 0.75], "rotation": [2.5, 7, 3]})"),
            json::parse(R"({"position": [0.25, 0.5, 0.75], "lookAt": [2.5, 7, 3]})"),
            json::parse(R"({"x": true, "y": false, "z": true})"),
        };
        // Longest first: a colour takes three numbers as well as four.
        for (json v : {json::array({0.25, 0.5, 0.75, 0.5}), json::array({0.25, 0.5, 0.75}), json::array({0.25, 0.5})})
            single.push_back(v);
        // Values from the game's data reach fields whose form none of the fixed samples fit, such
        // as names of particular assets.
        for (const json& v : assets.of(type, field)) single.push_back(v);
        // -1 last: some fields take only a sign.
        for (json v : {json(true), json(false), json(3), json(7), json(0.75), json(2.5), json("#336699"), json(-1)})
            single.push_back(v);
        for (const std::string& s : controllers) single.push_back(s);
        for (const std::string& s : clips) single.push_back(s);
        // Unless a bone has this name, it resolves to nothing below the reader, so a reference
        // field receives one of the carriers.
        single.push_back("Target");
        std::vector<json> all = single;
        // The arrays go to a second vector, since appending to the one being looped over would
        // invalidate the loop. All plain values therefore come before all wrapped ones.
        for (const json& v : single) all.push_back(json::array({v}));
        return all;
    }

    // The first candidate that the field takes and that changes it, the
    // names of an enumeration included (from the refusal of a made-up name).
    std::optional<json> sampleFor(const TypeInfo& type, const FieldInfo& field) {
        // Untouched by any read, this is the measure of change: a value equal to the default
        // proves nothing about whether the field stores it.
        const auto defaults = type.create();
        std::vector<json> tries = candidates(type.name, field.name);
        {
            auto b = type.create();
            // Offers a name no enumeration has and reads the valid ones from the refusal. A text
            // starting "one of the keys" has the same beginning but no list of values to cut up,
            // so it is excluded. The nested block keeps this trial behaviour apart from the later
            // ones.
            if (!read(field, *b, "zz-made-up") && lastRefusal.rfind("one of ", 0) == 0 &&
                lastRefusal.rfind("one of the keys", 0) != 0) {
                // Seven is the length of "one of ". From "one of FIXED, RANDOM" the rest is
                // "FIXED, RANDOM": the first name ends at 5, the next starts at 7 and ends at 13,
                // and 15 ends the loop.
                std::string names = lastRefusal.substr(7);
                for (std::size_t at = 0; at <= names.size();) {
                    const std::size_t end = std::min(names.find(", ", at), names.size());
                    const json name = names.substr(at, end - at);
                    // Names go in front of the other candidates, each plain and as an array. As
                    // each pair is put at the front, the last name is tried first: RANDOM before
                    // FIXED. If that one is the default, the next name still brings a change.
                    tries.insert(tries.begin(), {name, json::array({name})});
                    at = end + 2;
                }
            }
        }
        for (const json& value : tries) {
            // A new behaviour for each try, so that nothing a refused value may have written can
            // pass for the effect of the next one.
            auto b = type.create();
            if (read(field, *b, value) && !field.same(*defaults, *b)) return value;
        }
        return std::nullopt;
    }

    // Every number and switch in `sample` must count: nudged either way, the
    // field reads something else or refuses it.
    void expectEveryPartCounts(const TypeInfo& type, const FieldInfo& field, const json& sample) {
        // Compares each nudged read with a read of the unchanged sample, not with the defaults: a
        // part that is ignored gives the same result as the reference.
        auto reference = type.create();
        // A failed ASSERT leaves only this helper; the calling test goes on and reads the sample
        // again itself.
        ASSERT_TRUE(read(field, *reference, sample));
        // Flattening gives one entry per leaf, keyed by its JSON pointer, such as "/position/0"
        // with 0.25. A plain value becomes one leaf with an empty pointer, which addresses the
        // whole sample, so scalars need no case of their own.
        const json flat = sample.flatten();
        for (const auto& [pointer, leaf] : flat.items()) {
            std::vector<json> nudged;
            // Integers are tested before numbers in general, because is_number is true for them
            // too, and an integer field would refuse a fraction for its kind alone. So 3 gives 4
            // and 2, while 0.75 gives 0.875 and 0.625.
            if (leaf.is_boolean()) nudged = {!leaf.get<bool>()};
            else if (leaf.is_number_integer()) nudged = {leaf.get<long long>() + 1, leaf.get<long long>() - 1};
            else if (leaf.is_number()) nudged = {leaf.get<double>() + 0.125, leaf.get<double>() - 0.125};
            // Strings and other leaves without a nudge count from the start; only numbers and
            // switches are put to the test.
            bool counts = nudged.empty();
            for (const json& n : nudged) {
                json variant = sample;
                variant[json::json_pointer(pointer)] = n;
                auto b = type.create();
                // One direction is enough, and a refusal counts since it shows the part was looked
                // at. A field that takes 1 or -1, holding -1, refuses both 0 and -2 and passes.
                counts = counts || !read(field, *b, variant) || !field.same(*reference, *b);
            }
            EXPECT_TRUE(counts) << type.name << "." << field.name << " ignores " << pointer << " of " << sample.dump();
        }
    }

    // Declared before the handles that point into it, so it is destroyed after them.
    engine::Scene scene;
    // Filled while the fixture is constructed, before SetUp registers the types; this works
    // because it reads plain JSON and needs no type.
    AssetValues assets;
    // ProbeReader refers to this very vector, so it stays unchanged once SetUp is done.
    std::vector<SceneObject> targets;
    SceneObject self;
    std::vector<std::string> controllers;
    std::vector<std::string> clips;
    std::string lastRefusal;
};

// Uses three kinds of instance per type: defaults stays untouched, alone takes a single field, and
// filled collects all of them. alone shows a field that writes to another's member, while filled
// shows values overwritten later and gives the copy something to lose.
TEST_F(RegistryRoundTrip, EveryFieldStoresItsOwnDataWhole) {
    auto& registry = engine::TypeRegistry::instance();
    const std::vector<std::string> names = registry.names();
    // With an empty registry the loops would do nothing and the test would pass without checking
    // anything.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const TypeInfo& type = *registry.find(name);
        const auto defaults = type.create();
        ASSERT_NE(defaults, nullptr) << name;
        auto filled = type.create();
        std::vector<const FieldInfo*> fields;
        // Entries with an empty name are left out of all the checks below, the copy check
        // included.
        for (const FieldInfo& f : type.fields)
            if (!f.name.empty()) fields.push_back(&f);

        for (const FieldInfo* f : fields) {
            SCOPED_TRACE(name + "." + f->name);
            // Without a comparison neither a change nor a loss can be seen, so the field is
            // reported and passed over, here and in the loops below.
            if (!f->same) {
                ADD_FAILURE() << "its value type has no ==, so nothing can check it";
                continue;
            }
            const std::optional<json> sample = sampleFor(type, *f);
            if (!sample) {
                ADD_FAILURE() << "no data changes it: it stores nothing, or nothing here fits its kind";
                continue;
            }
            expectEveryPartCounts(type, *f, *sample);
            auto alone = type.create();
            ASSERT_TRUE(read(*f, *alone, *sample));
            for (const FieldInfo* other : fields) {
                if (other != f && other->same) {
                    // Only f was read into alone, so any other field that differs from its default
                    // was changed by that read.
                    EXPECT_TRUE(other->same(*defaults, *alone))
                        << "reading " << f->name << " changed " << other->name << ": both stand for one member";
                }
            }
            // Fields are read in registration order into one object, so a later field that writes
            // over an earlier one leaves a trace the last loop finds.
            ASSERT_TRUE(read(*f, *filled, *sample));
        }

        // Cloned after all fields differ from their defaults: a clone that forgot a member still
        // at its default would look complete.
        const auto copy = filled->clone();
        for (const FieldInfo* f : fields) {
            if (!f->same) continue;
            EXPECT_FALSE(f->same(*defaults, *filled)) << name << "." << f->name << " lost its value to a later field";
            EXPECT_TRUE(f->same(*filled, *copy)) << "a copy of " << name << " loses " << f->name;
        }
    }
}

// The error must name the field by its position in the document and list modes that would have
// been valid; afterwards the scene must hold no object.
TEST(GameRegistrationTest, AnUnknownStageModeNamesItsPlace) {
    registerOnce();
    engine::Scene scene;
    EXPECT_TRUE(testsupport::failsWithDataError(
        [&] {
            engine::data::loadSceneFromText(
                scene, R"({"objects": [{"name": "S", "behaviours": [{"type": "StageData", "Mode": "SHUFFLE"}]}]})",
                "stages.json");
        },
        {.file = "stages.json", .path = "/objects/0/behaviours/0/Mode", .expecting = {"FIXED", "RANDOM"}}));
    EXPECT_EQ(scene.objectCount(), 0u);
}

}  // namespace

// One bad value per kind of numeric field, engine's and game's: each names its
// place and the range it expected, and the same field takes its edge values.
TEST(GameRegistrationTest, NumericFieldsRefuseValuesOutsideTheirRange) {
    registerOnce();
    // Bad and good are pieces of JSON text, so arrays and huge numbers fit the same table. 1e300
    // is beyond what a float can hold and is refused as not finite, while 1e38 still fits a float
    // and is refused by the range.
    const struct {
        const char* type;
        const char* field;
        const char* bad;
        const char* good;
        const char* expected;
        // What else the behaviour cannot do without, and the behaviours that holds.
        const char* required = "";
    } cases[] = {
        {"ItemBehaviour", "itemValue", "1000000000", "10000", "a number from 0 to 10000"},
        {"ItemBehaviour", "itemValue", "1e300", "0", "a finite number"},
        {"ItemBehaviour", "itemValue", "-1", "0", "a number from 0 to 10000"},
        {"CWaypointMover", "movementSpeed", "-10", "10000", "a number from 0 to 10000"},
        {"CWaypointMover", "numberOfLoops", "-1", "1000000", "an integer from 0 to 1000000"},
        {"CWaypointMover", "direction", "0", "-1", "1 or -1"},
        {"CWaypoint", "delay", "1e9", "86400", "a number from 0 to 86400"},
        {"GameCameraController", "defaultPosition", "[0, 1e7, 0]", "[0, -1000000, 0]",
         "an array of 3 numbers [x, y, z], each from -1000000 to 1000000",
         R"(, "camera": ".", "target": "."}, {"type": "Camera")"},
        {"GUIManager", "lifeMax", "100", "99", "an integer from 0 to 99",
         R"(, "labelDistance": ".", "labelCoin": ".", "labelTime": ".", "labelScore": "."}, {"type": "TextLabel")"},
        {"FadeMaskController", "startAlpha", "1.01", "1", "a number from 0 to 1"},
        {"UVScroll", "speed", "[0, 1e38]", "[0, -1000]", "an array of 2 numbers [x, y], each from -1000 to 1000"},
        {"Collider", "radius", "-0.5", "0", "a number from 0 to 1000000"},
        {"Camera", "fieldOfView", "0", "179", "a number from 1 to 179"},
        {"SelfDestruct", "lifetime", "-1", "0", "a number from 0 to 86400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.bad);
        // The value and c.required are pasted into an open behaviour. For lifeMax the extra text
        // adds the four labels, closes GUIManager and opens a TextLabel, which the common ending
        // then closes. The tested behaviour stays at index 0, as the expected path needs, and "."
        // refers to the object itself.
        const auto sceneWith = [&](const char* value) {
            return std::string(R"({"objects": [{"name": "A", "behaviours": [{"type": ")") + c.type + R"(", ")" +
                   c.field + R"(": )" + value + c.required + "}]}]}";
        };
        engine::Scene good;
        // Loading the same text with an edge value first shows that the rest of the scene is
        // complete, so the refusal below can only come from the bad value.
        EXPECT_NO_THROW(engine::data::loadSceneFromText(good, sceneWith(c.good), "good.json"));
        engine::Scene scene;
        try {
            engine::data::loadSceneFromText(scene, sceneWith(c.bad), "bad.json");
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            // The path ends at the field even when one number in an array is at fault: for [0,
            // 1e7, 0] it is defaultPosition, with no index after it.
            EXPECT_EQ(e.path(), std::string("/objects/0/behaviours/0/") + c.field);
            EXPECT_EQ(e.expected(), c.expected);
        }
    }
}

// A scene with every reference the game cannot do without; each case takes one
// away, by leaving it out or by setting it to null.
TEST(GameRegistrationTest, AMissingRequiredReferenceFailsAtLoadWithItsPlace) {
    registerOnce();
    const nlohmann::json complete = nlohmann::json::parse(R"({
      "objects": [
        {"name": "Game", "behaviours": [{"type": "GameController", "player": "/Player",
                                         "character": "/Player/Figure", "mainCamera": "/Player/Cam",
                                         "eventCamera": "/EventCam", "earthObj": "/UI", "GUIObj": "/UI/HUD",
                                         "fadeMask": "/UI", "GuiObject": "/UI", "TitleObject": "/UI",
                                         "ResultObject": "/UI"}]},
        {"name": "Player", "children": [
          {"name": "Figure"},
          {"name": "Cam", "behaviours": [{"type": "Camera"},
                                         {"type": "GameCameraController", "camera": ".", "target": "../Figure"}]}]},
        {"name": "EventCam", "behaviours": [{"type": "Camera"}]},
        {"name": "UI", "children": [
          {"name": "HUD", "behaviours": [{"type": "GUIManager", "labelDistance": "L", "labelCoin": "L",
                                          "labelTime": "L", "labelScore": "L"}],
           "children": [{"name": "L", "behaviours": [{"type": "TextLabel"}]}]}]},
        {"name": "Piece", "behaviours": [{"type": "PartsInfo", "respawn": "Spawn"}], "children": [{"name": "Spawn"}]},
        {"name": "Stage", "behaviours": [{"type": "StageData", "startParts": "/Piece"}]}
      ]})");
    {
        engine::Scene scene;
        // If the complete scene did not load, a failure in the cases below would say nothing about
        // the reference taken away.
        ASSERT_NO_THROW(engine::data::loadSceneFromText(scene, complete.dump(), "required.json"));
    }

    struct Case {
        const char* behaviour;  // JSON pointer of the behaviour in `complete`
        const char* field;
    };
    // The pointers count from zero through the text above: "/objects/1/children/1/behaviours/1" is
    // Player, then Cam, then its second behaviour, the GameCameraController. Moving an object in
    // that text means changing the pointers here.
    const Case cases[] = {
        {"/objects/0/behaviours/0", "player"},
        {"/objects/0/behaviours/0", "character"},
        {"/objects/0/behaviours/0", "mainCamera"},
        {"/objects/0/behaviours/0", "eventCamera"},
        {"/objects/0/behaviours/0", "earthObj"},
        {"/objects/0/behaviours/0", "GUIObj"},
        {"/objects/0/behaviours/0", "fadeMask"},
        {"/objects/0/behaviours/0", "GuiObject"},
        {"/objects/0/behaviours/0", "TitleObject"},
        {"/objects/0/behaviours/0", "ResultObject"},
        {"/objects/1/children/1/behaviours/1", "camera"},
        {"/objects/1/children/1/behaviours/1", "target"},
        {"/objects/3/children/0/behaviours/0", "labelDistance"},
        {"/objects/3/children/0/behaviours/0", "labelCoin"},
        {"/objects/3/children/0/behaviours/0", "labelTime"},
        {"/objects/3/children/0/behaviours/0", "labelScore"},
        {"/objects/4/behaviours/0", "respawn"},
        {"/objects/5/behaviours/0", "startParts"},
    };
    for (const Case& c : cases) {
        for (const bool leftOut : {true, false}) {
            // Each variant changes its own copy, so exactly one reference is missing at a time.
            nlohmann::json data = complete;
            nlohmann::json& behaviour = data[nlohmann::json::json_pointer(c.behaviour)];
            // Catches a misspelt field in the table: erasing an absent key does nothing, and
            // setting one to null would add it.
            ASSERT_TRUE(behaviour.contains(c.field)) << c.behaviour << " " << c.field;
            if (leftOut) behaviour.erase(c.field);
            else behaviour[c.field] = nullptr;
            SCOPED_TRACE(std::string(c.behaviour) + "/" + c.field + (leftOut ? " left out" : " set to null"));
            engine::Scene scene;
            try {
                engine::data::loadSceneFromText(scene, data.dump(), "required.json");
                ADD_FAILURE() << "loaded without it";
            } catch (const engine::DataError& e) {
                EXPECT_EQ(e.file(), "required.json");
                // The path names the field even when its key is absent from the data, so both
                // variants expect the same place.
                EXPECT_EQ(e.path(), std::string(c.behaviour) + "/" + c.field);
                EXPECT_NE(e.expected().find(c.field), std::string::npos) << e.what();
            }
            // A load that fails partway must not leave behind objects it had already read.
            EXPECT_EQ(scene.objectCount(), 0u);
        }
    }
}
