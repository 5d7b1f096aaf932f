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

void registerOnce() {
    static std::once_flag once;
    std::call_once(once, [] { registerAllTypes(); });
}

json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// The values the game's own data give each field, under "Type.field".
class AssetValues {
public:
    AssetValues() {
        const fs::path root = engine::data::assetRoot();
        for (const auto& entry : fs::directory_iterator(root / "scenes"))
            for (const json& object : readJson(entry.path()).value("objects", json::array())) visit(object);
        for (const auto& entry : fs::recursive_directory_iterator(root / "prefabs"))
            if (entry.path().extension() == ".json") visit(readJson(entry.path()));
    }
    const std::vector<json>& of(const std::string& type, const std::string& field) const {
        static const std::vector<json> none;
        const auto it = values_.find(type + "." + field);
        return it == values_.end() ? none : it->second;
    }

private:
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
    ProbeReader(SceneObject self, const std::vector<SceneObject>& targets) : self_(self), targets_(targets) {}

    [[noreturn]] void fail(const std::string& expected, const std::string& subPath) const override {
        throw engine::DataError("probe.json", path_ + (subPath.empty() ? "" : "/" + subPath), expected);
    }
    SceneObject self() const override { return self_; }
    void resolveObject(const json& value, std::function<void(SceneObject)> assign) override {
        if (value.is_string())
            if (SceneObject own = self_.findPath(value.get<std::string>())) return assign(own);
        for (SceneObject target : targets_) {
            try {
                return assign(target);
            } catch (const engine::DataError&) {
            }
        }
        fail("an object this field accepts", "");
    }
    void push(const std::string& segment) override { path_ += "/" + segment; }
    void pop() override { path_.erase(path_.rfind('/')); }

private:
    SceneObject self_;
    const std::vector<SceneObject>& targets_;
    std::string path_;
};

class RegistryRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        registerOnce();
        auto& registry = engine::TypeRegistry::instance();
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
            controllers.push_back("anim/" + entry.path().filename().string());
            for (const json& bone : controller.value("bones", json::array())) addPath(bone.get<std::string>());
        }
        for (const auto& [name, definition] : readJson(root / "audio/sounds.json")["effects"].items()) {
            (void)definition;
            if (clips.size() < 2) clips.push_back(name);
        }
    }

    void addPath(const std::string& path) {
        SceneObject at = self;
        std::size_t begin = 0;
        while (begin <= path.size()) {
            const std::size_t end = std::min(path.find('/', begin), path.size());
            const std::string name = path.substr(begin, end - begin);
            SceneObject next = at.child(name);
            at = next ? next : scene.createObject(name, at);
            begin = end + 1;
        }
    }

    // Reads `value` into the field; false when the field refuses it.
    bool read(const FieldInfo& field, Behaviour& target, const json& value) {
        ProbeReader reader(self, targets);
        try {
            field.read(target, value, reader);
            return true;
        } catch (const engine::DataError& e) {
            lastRefusal = e.expected();
            return false;
        }
    }

    // Data to try on a field, richest first: whole values of the structured
    // kinds, arrays of numbers, the game's own values, then plain ones, each
    // also as a one-element array.
    std::vector<json> candidates(const std::string& type, const std::string& field) const {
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
        for (const json& v : assets.of(type, field)) single.push_back(v);
        for (json v : {json(true), json(false), json(3), json(7), json(0.75), json(2.5), json("#336699")})
            single.push_back(v);
        for (const std::string& s : controllers) single.push_back(s);
        for (const std::string& s : clips) single.push_back(s);
        single.push_back("Target");
        std::vector<json> all = single;
        for (const json& v : single) all.push_back(json::array({v}));
        return all;
    }

    // The first candidate that the field takes and that changes it, the
    // names of an enumeration included (from the refusal of a made-up name).
    std::optional<json> sampleFor(const TypeInfo& type, const FieldInfo& field) {
        const auto defaults = type.create();
        std::vector<json> tries = candidates(type.name, field.name);
        {
            auto b = type.create();
            if (!read(field, *b, "zz-made-up") && lastRefusal.rfind("one of ", 0) == 0 &&
                lastRefusal.rfind("one of the keys", 0) != 0) {
                std::string names = lastRefusal.substr(7);
                for (std::size_t at = 0; at <= names.size();) {
                    const std::size_t end = std::min(names.find(", ", at), names.size());
                    const json name = names.substr(at, end - at);
                    tries.insert(tries.begin(), {name, json::array({name})});
                    at = end + 2;
                }
            }
        }
        for (const json& value : tries) {
            auto b = type.create();
            if (read(field, *b, value) && !field.same(*defaults, *b)) return value;
        }
        return std::nullopt;
    }

    // Every number and switch in `sample` must count: nudged either way, the
    // field reads something else or refuses it.
    void expectEveryPartCounts(const TypeInfo& type, const FieldInfo& field, const json& sample) {
        auto reference = type.create();
        ASSERT_TRUE(read(field, *reference, sample));
        const json flat = sample.flatten();
        for (const auto& [pointer, leaf] : flat.items()) {
            std::vector<json> nudged;
            if (leaf.is_boolean()) nudged = {!leaf.get<bool>()};
            else if (leaf.is_number_integer()) nudged = {leaf.get<long long>() + 1, leaf.get<long long>() - 1};
            else if (leaf.is_number()) nudged = {leaf.get<double>() + 0.125, leaf.get<double>() - 0.125};
            bool counts = nudged.empty();
            for (const json& n : nudged) {
                json variant = sample;
                variant[json::json_pointer(pointer)] = n;
                auto b = type.create();
                counts = counts || !read(field, *b, variant) || !field.same(*reference, *b);
            }
            EXPECT_TRUE(counts) << type.name << "." << field.name << " ignores " << pointer << " of " << sample.dump();
        }
    }

    engine::Scene scene;
    AssetValues assets;
    std::vector<SceneObject> targets;
    SceneObject self;
    std::vector<std::string> controllers;
    std::vector<std::string> clips;
    std::string lastRefusal;
};

TEST_F(RegistryRoundTrip, EveryFieldStoresItsOwnDataWhole) {
    auto& registry = engine::TypeRegistry::instance();
    const std::vector<std::string> names = registry.names();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const TypeInfo& type = *registry.find(name);
        const auto defaults = type.create();
        ASSERT_NE(defaults, nullptr) << name;
        auto filled = type.create();
        std::vector<const FieldInfo*> fields;
        for (const FieldInfo& f : type.fields)
            if (!f.name.empty()) fields.push_back(&f);

        for (const FieldInfo* f : fields) {
            SCOPED_TRACE(name + "." + f->name);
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
                    EXPECT_TRUE(other->same(*defaults, *alone))
                        << "reading " << f->name << " changed " << other->name << ": both stand for one member";
                }
            }
            ASSERT_TRUE(read(*f, *filled, *sample));
        }

        const auto copy = filled->clone();
        for (const FieldInfo* f : fields) {
            if (!f->same) continue;
            EXPECT_FALSE(f->same(*defaults, *filled)) << name << "." << f->name << " lost its value to a later field";
            EXPECT_TRUE(f->same(*filled, *copy)) << "a copy of " << name << " loses " << f->name;
        }
    }
}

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
