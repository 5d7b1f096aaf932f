/*
 * Builds scene objects and prefab templates from JSON text. Objects are created while the JSON is
 * walked, but references between them are only queued by defer() and resolved once the objects and
 * sections are read; required fields are checked after that. reader_ carries the current file,
 * JSON pointer and object along, so the walk enters places through guards to keep error messages
 * and relative paths right. A failure throws out of the middle and leaves the scene half built;
 * rollBack() then uses the state noted by the constructor to undo the load.
 */
#include "engine/data/LoadSession.h"

#include "engine/data/PrefabCache.h"

#include "engine/core/FileText.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace engine::data {

namespace {

using namespace std::string_view_literals;

// Deep enough for any real hierarchy, shallow enough that the recursive
// walks over data and objects stay far from the end of the stack.
constexpr int kMaxJsonDepth = 256;
// One file cannot reach this, because each child costs two JSON levels (the "children" array and
// the object), which allows 128 nested objects. Prefabs inside prefabs can, since each file starts
// its JSON depth anew.
constexpr int kMaxObjectDepth = 256;
// Far above any real scene, prefabs included, and low enough that
// prefabs which each hold the next one twice fail quickly instead of doubling
// into millions.
constexpr std::size_t kMaxObjectsPerLoad = 100'000;
// Mirroring (below 0) is allowed; beyond this an object leaves the world.
constexpr Range kScale{-10000, 10000};

constexpr std::array kObjectKeys = {"name"sv,     "tag"sv,   "layer"sv, "active"sv,     "position"sv,
                                    "rotation"sv, "scale"sv, "alpha"sv, "behaviours"sv, "children"sv};
constexpr std::array kInstanceKeys = {"prefab"sv, "overrides"sv, "name"sv,     "tag"sv,   "layer"sv,
                                      "active"sv, "position"sv,  "rotation"sv, "scale"sv, "alpha"sv};
// "name" is left out: targets are found by child names while the overrides are being applied, so a
// rename halfway could make a later path miss.
constexpr std::array kOverrideKeys = {"tag"sv,      "layer"sv, "active"sv, "position"sv,
                                      "rotation"sv, "scale"sv, "alpha"sv,  "behaviours"sv};

bool contains(std::span<const std::string_view> keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string listed(std::span<const std::string_view> keys) {
    std::string text;
    for (std::string_view k : keys) text += (text.empty() ? "" : ", ") + std::string(k);
    return text;
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// A child of `root` by a path of child names; ".." may not leave the instance.
SceneObject objectInside(SceneObject root, const std::string& path) {
    SceneObject current = root;
    std::string_view rest = path;
    while (current && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        if (name == "..") return {};
        current = current.child(name);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return current;
}

// Counts one level for as long as it lives. The destructor also runs when an exception unwinds, so
// a failed build does not leave the count raised.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

}  // namespace

// The sink given to reader_ holds `this`, so the session must stay where it was constructed. It
// must also be constructed before the load touches the scene, because rollBack() treats the root
// objects and layer names noted here as the state to return to.
LoadSession::LoadSession(Scene& scene)
    : scene_(scene), reader_([this](const nlohmann::json& value, std::function<void(SceneObject)> assign) {
          defer(value, std::move(assign));
      }) {
    rootsBefore_ = scene_.rootObjects();
    for (int i = 0; i < Scene::kLayerCount; ++i) layersBefore_[i] = scene_.layerName(i);
}

// ---- files ----

LoadSession::Json LoadSession::parse(const std::string& text) {
    // Failures are reported at the place where reader_ stands, so callers move it to the file
    // before they call.
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::parse_error& e) {
        std::string message = e.what();
        // The library's own tag ("[json.exception.parse_error.101] ") helps nobody.
        if (const std::size_t close = message.find("] "); message.starts_with("[") && close != std::string::npos)
            message.erase(0, close + 2);
        reader_.fail("well-formed JSON (byte " + std::to_string(e.byte) + ": " + message + ")");
    } catch (const Json::exception& e) {
        // A number beyond any double is refused with another kind of error.
        std::string message = e.what();
        if (const std::size_t close = message.find("] "); message.starts_with("[") && close != std::string::npos)
            message.erase(0, close + 2);
        reader_.fail("JSON whose numbers fit a double (" + message + ")");
    }
    checkDepth(document, 0);
    return document;
}

// The root is depth 0 and scalars cost nothing, so arrays and objects may nest 256 deep and the
// next one fails. The pointer steps along with the recursion so that the message names the node
// that went too deep.
void LoadSession::checkDepth(const Json& node, int depth) {
    if (!node.is_structured()) return;
    if (depth >= kMaxJsonDepth) reader_.fail("data nested at most " + std::to_string(kMaxJsonDepth) + " levels deep");
    if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i) {
            PointerStep step(reader_, std::to_string(i));
            checkDepth(node[i], depth + 1);
        }
        return;
    }
    for (const auto& [key, value] : node.items()) {
        PointerStep step(reader_, key);
        checkDepth(value, depth + 1);
    }
}

// Returns the parsed prefab file, from documents_ when it was read before. Problems with the name
// or the file are reported at the reference, with `nameSubPath` added; problems in the JSON are
// reported in the prefab file. Callers keep the returned reference while nested prefabs add more
// documents, so documents_ must be a container whose insertions leave its elements in place. The
// test for ".." looks at the bare text, so "a..b" is refused too.
const LoadSession::Json& LoadSession::prefabDocument(const std::string& name, const std::string& nameSubPath) {
    // Prefab names stay below the prefabs folder, whatever the data say.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos)
        reader_.fail(
            "a prefab name inside the asset folder, such as \"pieces/Straight\" (" + inQuotes(name) + " is not one)",
            nameSubPath);
    if (const auto it = documents_.find(name); it != documents_.end()) return it->second;
    const std::filesystem::path file = prefabFile(name);
    // A link below prefabs/ may point anywhere; only the asset folder is data.
    if (const std::optional<std::filesystem::path> outside = outsideAssetRoot(file))
        reader_.fail("a prefab file inside the asset folder (" + inQuotes(file.string()) + " leads to " +
                         inQuotes(outside->string()) + ")",
                     nameSubPath);
    const FileText read = readFileText(file, kMaxDataFileBytes);
    if (!read.ok())
        reader_.fail("the name of a readable prefab file (" + inQuotes(file.string()) + ": " + read.problem + ")",
                     nameSubPath);
    PlaceGuard place(reader_, {file.string(), "", {}, {}});
    Json document = parse(read.text);
    // parse() throws on bad text, so a broken document never gets into documents_.
    return documents_.emplace(name, std::move(document)).first->second;
}

// ---- scenes ----

void LoadSession::loadScene(const std::string& text, const std::string& fileName) {
    PlaceGuard place(reader_, {fileName, "", {}, {}});
    const Json document = parse(text);
    if (!document.is_object()) reader_.fail("a scene: an object with \"layers\", \"objects\" and sections");

    // Unknown keys are refused before the scene is changed.
    for (const auto& [key, value] : document.items()) {
        if (key == "layers" || key == "objects" || findSection(key)) continue;
        std::string known = "\"layers\", \"objects\"";
        for (const std::string& k : sectionKeys()) known += ", " + inQuotes(k);
        PointerStep step(reader_, key);
        reader_.fail("a known top-level key: " + known + " (" + inQuotes(key) + " is none of them)");
    }

    // Layers come before the objects, whatever their order in the file, because an object may give
    // its "layer" by a name defined here.
    if (const auto layers = document.find("layers"); layers != document.end()) readLayers(*layers);

    if (const auto objects = document.find("objects"); objects != document.end()) {
        PointerStep step(reader_, "objects");
        if (!objects->is_array()) reader_.fail("an array of objects [{\"name\": ...}, ...]");
        for (std::size_t i = 0; i < objects->size(); ++i) {
            PointerStep element(reader_, std::to_string(i));
            buildObject((*objects)[i], {}, false);
        }
    }

    // Sections run after the objects, so that a handler finds them in the scene.
    for (const auto& [key, value] : document.items()) {
        const SectionHandler* handler = findSection(key);
        if (key == "layers" || key == "objects" || !handler) continue;
        PointerStep step(reader_, key);
        // Without an object of its own, a section's reference has its path looked up from the top
        // level.
        reader_.setSelf({});
        try {
            (*handler)(scene_, nlohmann::json(value), reader_);
        } catch (const nlohmann::json::exception& e) {
            // A handler that reads a value of the wrong type gets an exception from the JSON
            // library; it becomes a data error with file and pointer here.
            reader_.fail(std::string("valid section data (") + e.what() + ")");
        }
    }

    // Sections may have queued references as well, so this waits for them. The required fields
    // come last because a reference field is still unset until its queued assignment has run.
    resolveDeferred();
    checkRequired();
}

void LoadSession::readLayers(const Json& layers) {
    PointerStep step(reader_, "layers");
    if (!layers.is_object()) reader_.fail("an object of layer names by index, such as {\"8\": \"Navi\"}");
    for (const auto& [key, value] : layers.items()) {
        PointerStep entry(reader_, key);
        // At most two digits pass, so stoi cannot overflow. "08" counts as 8, while "-1" and "1a"
        // leave the index at -1 and fail the range test, as "32" does.
        const bool digits = !key.empty() && key.size() <= 2 && key.find_first_not_of("0123456789") == std::string::npos;
        const int index = digits ? std::stoi(key) : -1;
        if (index < 0 || index >= Scene::kLayerCount) reader_.fail("a layer index from 0 to 31 as the key");
        if (!value.is_string()) reader_.fail("a layer name text");
        scene_.setLayerName(index, value.get<std::string>());
    }
}

// ---- prefabs ----

SceneObject LoadSession::loadPrefab(const std::string& name) {
    // The place is set outright, with no guard to restore it, as this is the start of a load and
    // not a step inside another file.
    reader_.exchange({prefabFile(name).string(), "", {}, {}});
    const SceneObject root = prefabTemplate(name, "");
    resolveDeferred();
    checkRequired();
    return root;
}

// Gives the template of a prefab, building it when the scene's cache lacks it. References inside
// the new template stay queued while it is built and stored. A prefab whose field refers to the
// prefab itself is therefore found in the cache when that reference is resolved, instead of being
// built again without end.
SceneObject LoadSession::prefabTemplate(const std::string& name, const std::string& nameSubPath) {
    PrefabCache& cache = scene_.extension<PrefabCache>();
    if (const SceneObject cached = cache.find(name)) return cached;
    const Json& document = prefabDocument(name, nameSubPath);
    if (std::find(building_.begin(), building_.end(), name) != building_.end())
        reader_.fail("a prefab that is not being built already (" + inQuotes(name) + " refers to itself)", nameSubPath);
    SceneObject root;
    {
        PlaceGuard place(reader_, {prefabFile(name).string(), "", {}, {}});
        building_.push_back(name);
        root = buildObject(document, {}, true);
        building_.pop_back();
    }
    cache.store(name, root);
    // Noted so that rollBack() can make the cache forget the templates of a failed load.
    storedTemplates_.push_back(name);
    return root;
}

// ---- objects ----

SceneObject LoadSession::buildObject(const Json& source, SceneObject parent, bool asTemplate) {
    // An instance passes through here twice, once for its own JSON and once for the prefab's root.
    // It therefore costs two levels of depth but counts as one object, since the count below is
    // raised only for plain objects.
    DepthGuard depth(objectDepth_);
    if (objectDepth_ > kMaxObjectDepth)
        reader_.fail("objects nested at most " + std::to_string(kMaxObjectDepth) + " levels deep, prefabs included");
    if (!source.is_object()) reader_.fail("an object {\"name\": ...} or a prefab instance {\"prefab\": ...}");
    if (source.contains("prefab")) return buildInstance(source, parent, asTemplate);
    // The count runs on across prefabs and the templates built for references; it is not started
    // anew for each file.
    if (++objectsBuilt_ > kMaxObjectsPerLoad)
        reader_.fail("at most " + std::to_string(kMaxObjectsPerLoad) + " objects in a scene, prefabs included");

    for (const auto& [key, value] : source.items()) {
        if (contains(kObjectKeys, key)) continue;
        PointerStep step(reader_, key);
        reader_.fail("one of the object keys " + listed(kObjectKeys) + ", or \"prefab\"");
    }
    const auto name = source.find("name");
    if (name == source.end()) reader_.fail("an object with a \"name\"");
    if (!name->is_string()) {
        PointerStep step(reader_, "name");
        reader_.fail("a name text");
    }

    // Only the root is created as a template. Its children are built below as ordinary objects
    // with the template as their parent.
    const SceneObject object = asTemplate ? scene_.createTemplate(name->get<std::string>())
                                          : scene_.createObject(name->get<std::string>(), parent);
    // applyProperty passes over "name", "behaviours" and "children" by returning false; the code
    // around this loop deals with them.
    for (const auto& [key, value] : source.items()) applyProperty(object, key, value);
    if (const auto behaviours = source.find("behaviours"); behaviours != source.end())
        addBehaviours(object, *behaviours);
    if (const auto children = source.find("children"); children != source.end()) {
        PointerStep step(reader_, "children");
        if (!children->is_array()) reader_.fail("an array of objects [{\"name\": ...}, ...]");
        for (std::size_t i = 0; i < children->size(); ++i) {
            PointerStep element(reader_, std::to_string(i));
            buildObject((*children)[i], object, false);
        }
    }
    return object;
}

// Builds the prefab's tree anew from its document under `parent`, then applies the instance's own
// keys, then the overrides. The later step wins: with "scale": 2 on the instance and {"":
// {"scale": 3}} under "overrides", the root ends up with 3.
SceneObject LoadSession::buildInstance(const Json& source, SceneObject parent, bool asTemplate) {
    std::string name;
    {
        PointerStep step(reader_, "prefab");
        if (!source["prefab"].is_string()) reader_.fail("a prefab name text, such as \"pieces/Straight\"");
        name = source["prefab"].get<std::string>();
    }
    for (const auto& [key, value] : source.items()) {
        if (contains(kInstanceKeys, key)) continue;
        PointerStep step(reader_, key);
        if (key == "behaviours")
            reader_.fail(
                "no \"behaviours\" on a prefab instance (change the root's behaviours under \"overrides\" "
                "with the key \"\")");
        if (key == "children") reader_.fail("no \"children\" on a prefab instance");
        reader_.fail("one of the prefab instance keys " + listed(kInstanceKeys));
    }

    const Json& document = prefabDocument(name, "prefab");
    // building_ holds the prefabs under construction, outermost first, so a name already in it
    // would recurse without end. When A holds B and B holds A, the message shows "A -> B -> A".
    if (std::find(building_.begin(), building_.end(), name) != building_.end()) {
        std::string chain;
        for (const std::string& b : building_) chain += b + " -> ";
        reader_.fail("a prefab that does not contain itself (" + chain + name + ")", "prefab");
    }

    SceneObject root;
    {
        // Inside this block errors point into the prefab file; after it they point at the instance
        // again, where the keys applied next are written.
        PlaceGuard place(reader_, {prefabFile(name).string(), "", {}, {}});
        building_.push_back(name);
        root = buildObject(document, parent, asTemplate);
        building_.pop_back();
    }

    for (const auto& [key, value] : source.items()) {
        if (key == "name") {
            PointerStep step(reader_, key);
            if (!value.is_string()) reader_.fail("a name text");
            root.setName(value.get<std::string>());
        } else {
            // "prefab" and "overrides" come through here too and are ignored.
            applyProperty(root, key, value);
        }
    }
    if (const auto overrides = source.find("overrides"); overrides != source.end()) applyOverrides(root, *overrides);
    return root;
}

void LoadSession::applyOverrides(SceneObject root, const Json& overrides) {
    PointerStep step(reader_, "overrides");
    if (!overrides.is_object())
        reader_.fail("an object of changes by path inside the instance, such as {\"Child/Name\": {\"active\": false}}");
    for (const auto& [path, changes] : overrides.items()) {
        PointerStep entry(reader_, path);
        // "Arm/Hand" leads from the root to its child Arm and on to Hand; the empty path is the
        // root itself.
        const SceneObject target = objectInside(root, path);
        if (!target) reader_.fail("an object at path " + inQuotes(path) + " inside the prefab instance");
        if (!changes.is_object()) reader_.fail("an object of changes, such as {\"active\": false}");
        for (const auto& [key, value] : changes.items()) {
            if (key == "behaviours") {
                overrideBehaviours(target, value);
            } else if (contains(kOverrideKeys, key)) {
                applyProperty(target, key, value);
            } else {
                PointerStep bad(reader_, key);
                reader_.fail("one of the override keys " + listed(kOverrideKeys));
            }
        }
    }
}

// Changes fields of behaviours that the prefab already gave the object; it adds and removes none,
// and fields not named here keep the prefab's values.
void LoadSession::overrideBehaviours(SceneObject target, const Json& changes) {
    PointerStep step(reader_, "behaviours");
    if (!changes.is_object())
        reader_.fail("an object of field changes by behaviour type, such as {\"Collider#1\": {\"isTrigger\": true}}");
    for (const auto& [key, fields] : changes.items()) {
        PointerStep entry(reader_, key);
        std::string typeName = key;
        std::size_t index = 0;
        // "Collider#1" means the type Collider and index 1, the second one on the object; a bare
        // "Collider" means index 0. Allowing at most six digits keeps stoul from overflowing.
        if (const std::size_t hash = key.rfind('#'); hash != std::string::npos) {
            const std::string number = key.substr(hash + 1);
            if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos)
                reader_.fail("a behaviour type, or a type and its number on the object from 0 (\"Collider#1\")");
            typeName = key.substr(0, hash);
            index = std::stoul(number);
        }
        const TypeInfo* info = TypeRegistry::instance().find(typeName);
        if (!info) reader_.fail("a registered behaviour type (" + inQuotes(typeName) + " is not one)");
        Behaviour* match = nullptr;
        std::size_t count = 0;
        for (Behaviour* b : target.behaviours()) {
            // The exact type is compared, so a behaviour of a derived type is not counted.
            if (std::type_index(typeid(*b)) != info->type) continue;
            if (count == index) match = b;
            // Counting goes on after the match is found or missed, so that the message can tell
            // how many there are.
            ++count;
        }
        if (!match)
            reader_.fail("a " + inQuotes(typeName) + " behaviour number " + std::to_string(index) +
                         " from 0 on this object (it has " + std::to_string(count) + ")");
        if (!fields.is_object()) reader_.fail("an object of field values");
        // No "type" is skipped here: the type is in the key, so a "type" entry is looked up like a
        // field name.
        applyFields(*match, *info, fields, false);
    }
}

void LoadSession::addBehaviours(SceneObject object, const Json& list) {
    PointerStep step(reader_, "behaviours");
    if (!list.is_array()) reader_.fail("an array of behaviours [{\"type\": \"Name\", ...}, ...]");
    for (std::size_t i = 0; i < list.size(); ++i) {
        PointerStep element(reader_, std::to_string(i));
        const Json& source = list[i];
        if (!source.is_object()) reader_.fail("a behaviour {\"type\": \"Name\", ...}");
        const auto type = source.find("type");
        if (type == source.end()) reader_.fail("a behaviour with a \"type\"");
        const TypeInfo* info = nullptr;
        {
            PointerStep typeStep(reader_, "type");
            if (!type->is_string()) reader_.fail("a behaviour type name");
            info = TypeRegistry::instance().find(type->get<std::string>());
            if (!info)
                reader_.fail("a registered behaviour type (" + inQuotes(type->get<std::string>()) + " is not one)");
        }
        // Attached before its fields are read, because applyFields takes the object from the
        // behaviour to resolve relative references from it.
        Behaviour& behaviour = scene_.attach(object, info->create());
        applyFields(behaviour, *info, source, true);
        // The place is kept for checkRequired(), which runs after the walk has left this array
        // element. The behaviour must stay alive until then.
        attached_.push_back({&behaviour, info, reader_.position()});
    }
}

void LoadSession::applyFields(Behaviour& behaviour, const TypeInfo& info, const Json& fields, bool skipType) {
    for (const auto& [key, value] : fields.items()) {
        if (skipType && key == "type") continue;
        PointerStep step(reader_, key);
        const FieldInfo* field = info.field(key);
        if (!field || !field->read)
            reader_.fail("a field of " + inQuotes(info.name) + " (it has none named " + inQuotes(key) + ")");
        // The field may have been given before, by the prefab, with a reference still waiting.
        // Left alone, that reference would be assigned later and could undo the new value: if the
        // prefab says "A" and the override says "B", A's entry is emptied here and B is queued
        // below. Entries are emptied and not erased, because deferredByOwner_ refers to them by
        // index.
        if (const auto it = deferredByOwner_.find(&behaviour); it != deferredByOwner_.end()) {
            for (const auto& [name, index] : it->second)
                if (name == key) deferred_[index].assign = nullptr;
        }
        reader_.setSelf(behaviour.object());
        // While these are set, defer() files each queued reference under this behaviour and field,
        // where the cancelling step above can find it. They are cleared afterwards so that
        // references from sections are not filed under the last behaviour.
        owner_ = &behaviour;
        ownerField_ = key;
        try {
            field->read(behaviour, nlohmann::json(value), reader_);
        } catch (const nlohmann::json::exception& e) {
            reader_.fail(std::string("a valid value (") + e.what() + ")");
        }
        owner_ = nullptr;
        ownerField_.clear();
    }
}

// Applies one of the plain object properties, or returns false and changes nothing when the key is
// not one of them. Callers check keys against their own lists first, so they can ignore the
// result: false just means that the key is handled elsewhere.
bool LoadSession::applyProperty(SceneObject object, const std::string& key, const Json& value) {
    if (key == "tag") {
        PointerStep step(reader_, key);
        if (!value.is_string()) reader_.fail("a tag text");
        object.setTag(value.get<std::string>());
    } else if (key == "layer") {
        PointerStep step(reader_, key);
        // Stays -1 for a value of the wrong kind or an index out of range, which ends in the one
        // message below. A number is compared as long long before it is narrowed; otherwise
        // 4294967304 could turn into layer 8.
        int index = -1;
        if (value.is_string()) index = scene_.layerIndex(value.get<std::string>());
        else if (value.is_number_integer() && value.get<long long>() >= 0 &&
                 value.get<long long>() < Scene::kLayerCount)
            index = static_cast<int>(value.get<long long>());
        if (index < 0) reader_.fail("a layer name from the scene's \"layers\" or a layer index from 0 to 31");
        object.setLayer(index);
    } else if (key == "active") {
        PointerStep step(reader_, key);
        if (!value.is_boolean()) reader_.fail("true or false");
        object.setActive(value.get<bool>());
    } else if (key == "position") {
        PointerStep step(reader_, key);
        object.setLocalPosition(readVec3(value, ranges::kCoordinate));
    } else if (key == "rotation") {
        PointerStep step(reader_, key);
        object.setLocalEulerAngles(readVec3(value, ranges::kDegrees));
    } else if (key == "scale") {
        PointerStep step(reader_, key);
        // A single number scales the three axes alike: 2 stands for [2, 2, 2].
        if (value.is_number()) {
            object.setLocalScale(Vec3(readNumber(value, kScale)));
        } else {
            // Tested here, ahead of readVec3, so that the message names both accepted forms.
            if (!value.is_array())
                reader_.fail("a number or an array of 3 numbers [x, y, z], each " + detail::rangeText(kScale));
            object.setLocalScale(readVec3(value, kScale));
        }
    } else if (key == "alpha") {
        PointerStep step(reader_, key);
        object.setAlpha(readNumber(value, ranges::kFraction));
    } else {
        return false;
    }
    return true;
}

// Reads the value through the codec that fields use, then checks the limits. Callers step into the
// key first, so that a failure names it.
Vec3 LoadSession::readVec3(const Json& value, Range limits) {
    Vec3 v{0.0f};
    FieldCodec<Vec3>::read(nlohmann::json(value), v, reader_);
    if (!detail::inRange(v, limits)) reader_.fail(detail::expectedIn<Vec3>(limits));
    return v;
}

float LoadSession::readNumber(const Json& value, Range limits) {
    float v = 0.0f;
    FieldCodec<float>::read(nlohmann::json(value), v, reader_);
    if (!detail::inRange(v, limits)) reader_.fail(detail::expectedIn<float>(limits));
    return v;
}

// ---- references ----

void LoadSession::defer(const nlohmann::json& value, std::function<void(SceneObject)> assign) {
    // The size before the push is the index that the new entry gets.
    if (owner_) deferredByOwner_[owner_].emplace_back(ownerField_, deferred_.size());
    // The current place goes along because the reference is resolved long after the walk has moved
    // on: its object is where a relative path starts, and its pointer is what an error names.
    deferred_.push_back({reader_.position(), value, std::move(assign)});
}

void LoadSession::resolveDeferred() {
    // Index loop: a prefab reference may build a template whose own
    // references join the end of the list.
    for (std::size_t i = 0; i < deferred_.size(); ++i) {
        // Emptied by applyFields() because a later value replaced the reference.
        if (!deferred_[i].assign) continue;
        // Taken out of the list before it is resolved, since building a template may append to
        // deferred_ and move its elements.
        Deferred entry = std::move(deferred_[i]);
        deferred_[i].assign = nullptr;
        PlaceGuard place(reader_, entry.where);
        entry.assign(resolve(entry.value));
    }
    // Cleared together, because deferredByOwner_ holds indexes into deferred_.
    deferred_.clear();
    deferredByOwner_.clear();
}

// Text is a path, from the top level with a leading "/" and otherwise from the object whose field
// holds it; {"prefab": name} gives the prefab's template. It returns an object or fails: an empty
// path, or "/" alone, leads to no object and is an error too.
SceneObject LoadSession::resolve(const nlohmann::json& value) {
    if (value.is_string()) {
        const std::string path = value.get<std::string>();
        // A section has no object of its own: its paths start at the top.
        const SceneObject found = path.empty()          ? SceneObject{}
                                  : path.front() == '/' ? walk({}, std::string_view(path).substr(1))
                                                        : walk(reader_.self(), path);
        if (!found) reader_.fail("an object at path " + inQuotes(path));
        return found;
    }
    // The size test refuses extra keys beside "prefab", which would otherwise be ignored silently.
    if (value.is_object() && value.size() == 1 && value.contains("prefab")) {
        if (!value["prefab"].is_string()) reader_.fail("a prefab name text", "prefab");
        return prefabTemplate(value["prefab"].get<std::string>(), "prefab");
    }
    reader_.fail("an object path such as \"Child/Name\" or \"/Root/Name\", or {\"prefab\": \"name\"} alone");
}

// Follows a path part by part, as in a folder tree. From Root/Arm, "../Leg" goes up to Root and
// down to Leg. The result is empty when a part is not found or ".." goes above the top level.
SceneObject LoadSession::walk(SceneObject from, std::string_view path) const {
    // An empty `current` stands for the scene's top level, which lies above
    // every top-level object; templates are not part of it.
    SceneObject current = from;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skipping empty parts makes "A//B" and "A/" work like "A/B" and "A".
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!current) return {};
            // A top-level object has no parent, so this leaves `current` empty, and the next name
            // is then looked up among the top-level objects.
            current = current.parent();
            continue;
        }
        if (current) {
            current = current.child(name);
            if (!current) return {};
            continue;
        }
        for (const SceneObject root : scene_.rootObjects()) {
            if (root.name() == name && !scene_.isTemplate(root)) {
                current = root;
                break;
            }
        }
        if (!current) return {};
    }
    return current;
}

// Checks the behaviours added by this load for required fields that are still unset. It must run
// after resolveDeferred(), or fields whose references are still queued would be reported as
// missing.
void LoadSession::checkRequired() {
    for (const Attached& entry : attached_) {
        for (const FieldInfo& field : entry.info->fields) {
            if (!field.required || field.isSet(*entry.behaviour)) continue;
            PlaceGuard place(reader_, entry.where);
            // fail() appends the sub path as it stands, so the field name has to be escaped here.
            reader_.fail("an object reference (" + inQuotes(entry.info->name) + " cannot do without its " +
                             inQuotes(field.name) + ")",
                         escapePointerSegment(field.name));
        }
    }
    // The list holds pointers to behaviours that may be gone later, so it is not kept beyond the
    // check.
    attached_.clear();
}

// ---- failure ----

void LoadSession::rollBack(bool flush) {
    // Scene objects are built without a parent at the top of the file, so what the load added
    // hangs from roots that the constructor did not note.
    for (const SceneObject root : scene_.rootObjects())
        if (std::find(rootsBefore_.begin(), rootsBefore_.end(), root) == rootsBefore_.end()) scene_.destroy(root);
    PrefabCache& cache = scene_.extension<PrefabCache>();
    // Otherwise a later load would be given templates from the load that failed.
    for (const std::string& name : storedTemplates_) cache.forget(name);
    // readLayers() may have renamed some layers before the failure.
    for (int i = 0; i < Scene::kLayerCount; ++i) scene_.setLayerName(i, layersBefore_[i]);
    // These lists hold callbacks and pointers for behaviours of the objects being removed, so they
    // must not be used after this point.
    deferred_.clear();
    deferredByOwner_.clear();
    attached_.clear();
    // Without `flush`, the pending destruction is left to the next destroyPending() call.
    if (flush) scene_.destroyPending();
}

}  // namespace engine::data
