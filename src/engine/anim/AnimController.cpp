/*
 * Turns controller JSON into checked AnimController data that playback can index without checking
 * again. The load function refuses names that leave the asset folder, then passes the parsed file
 * to fromJson, which throws a DataError at the first problem. Sections are read in dependency
 * order: bones and triggers, then clips, which refer to bones by index, then states, which refer
 * to clips, and last the initial state and transitions, which refer to states. A Reader carries
 * the file name through the checks and a JSON path is built up alongside it, so an error names the
 * exact spot.
 */
#include "engine/anim/AnimController.h"

#include "engine/core/FileText.h"

#include "engine/scene/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>

namespace engine {

namespace {

using nlohmann::json;

// JSON pointer segments escape '~' and '/', which bone paths contain.
std::string segment(std::string_view key) {
    // Escaping goes character by character in one pass, so the '~' of an inserted "~1" is not
    // escaped again. The bone "Hips/Spine" becomes "Hips~1Spine" and stays one segment of the
    // path.
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string at(const std::string& path, std::string_view key) { return path + "/" + segment(key); }
std::string at(const std::string& path, std::size_t index) { return path + "/" + std::to_string(index); }

// Turns both a failed read and a syntax error into a DataError with an empty path, meaning the
// whole file, so callers see the same exception type as for a bad value. Clip files come through
// here as well as controllers.
json readJsonFile(const std::string& fullPath) {
    const FileText read = readFileText(fullPath, kMaxDataFileBytes);
    if (!read.ok()) throw DataError(fullPath, "", "a readable JSON file (" + read.problem + ")");
    try {
        return json::parse(read.text);
    } catch (const json::parse_error& e) {
        throw DataError(fullPath, "", "valid JSON (error at byte " + std::to_string(e.byte) + ")");
    }
}

// Checks JSON values on behalf of one file. A check either passes or leaves through fail, so the
// code after it can rely on the value. A clip kept in its own file gets its own Reader, which
// makes errors name that file and not the controller.
class Reader {
public:
    Reader(std::string file, std::string assetRoot) : file_(std::move(file)), root_(std::move(assetRoot)) {}

    [[noreturn]] void fail(const std::string& path, const std::string& expected) const {
        throw DataError(file_, path, expected);
    }
    const std::string& file() const { return file_; }
    const std::string& root() const { return root_; }

    void expectObject(const json& j, const std::string& path, std::initializer_list<std::string_view> keys) const {
        if (!j.is_object()) fail(path, "an object");
        // Unknown keys are errors, so a misspelt "exittime" is reported instead of silently
        // leaving the default. Missing keys are not noticed here; callers test for the required
        // ones.
        for (const auto& [key, value] : j.items()) {
            (void)value;
            if (key == "comment") continue;
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                std::string names;
                for (std::string_view k : keys) names += (names.empty() ? "" : ", ") + std::string(k);
                fail(at(path, key), "one of the keys " + names + " (or \"comment\")");
            }
        }
    }

    // Both bounds are inclusive. The range is tested on the double before narrowing, so a value
    // too large for a float fails against its bound and does not become infinity.
    float number(const json& j, const std::string& path, float low, float high, const char* what) const {
        if (!j.is_number()) fail(path, std::string(what));
        const double v = j.get<double>();
        if (!std::isfinite(v) || v < low || v > high) fail(path, std::string(what));
        return static_cast<float>(v);
    }

    std::string text(const json& j, const std::string& path, const char* what) const {
        if (!j.is_string() || j.get_ref<const std::string&>().empty()) fail(path, std::string(what));
        return j.get<std::string>();
    }

    bool flag(const json& j, const std::string& path) const {
        if (!j.is_boolean()) fail(path, "true or false");
        return j.get<bool>();
    }

private:
    std::string file_;
    std::string root_;
};

constexpr float kMaxTime = 3600.0f;

// Accepts child names joined by single slashes. Empty parts are refused, which covers a leading,
// trailing or doubled slash, and so are "." and "..", so a path can only lead downwards.
bool validBonePath(const std::string& path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash still gets a pass: for "Hips/" start reaches 5, the
    // size, and the empty last part is refused. For "Hips" it becomes 5, past the size of 4, and
    // the loop ends.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

// Reads one channel; convert maps the three numbers of a key to its value. The result has at least
// one key and strictly rising times. The sampling in Animator.cpp relies on both when it takes the
// first and last key and divides by the gap between two neighbours.
template <class Key, class Convert>
std::vector<Key> readKeys(const Reader& r, const json& j, const std::string& path, float length, Convert convert) {
    const char* shape = "an array of keys [time, x, y, z] in rising time order";
    if (!j.is_array() || j.empty()) r.fail(path, shape);
    std::vector<Key> keys;
    keys.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string keyPath = at(path, i);
        const json& k = j[i];
        if (!k.is_array() || k.size() != 4) r.fail(keyPath, "a key [time, x, y, z]");
        const float t = r.number(k[0], at(keyPath, 0), 0.0f, length, "a key time from 0 to the clip's length");
        // The times are compared as floats, after narrowing, so two file values that round to the
        // same float are refused too and no gap between keys is zero.
        if (!keys.empty() && t <= keys.back().time) r.fail(at(keyPath, 0), "a key time after the previous key's");
        Vec3 v;
        for (int c = 0; c < 3; ++c)
            v[c] = r.number(k[c + 1], at(keyPath, static_cast<std::size_t>(c) + 1), -1e6f, 1e6f, "a number");
        keys.push_back(Key{t, convert(v)});
    }
    return keys;
}

// The last key or event time, for clips that do not give their length.
float latestTime(const json& clip) {
    // This runs before the tracks and events have been checked, so it tests each shape itself and
    // steps over whatever does not fit. With position keys at 0 and 1.5 and an event at 2, the
    // length becomes 2.
    float latest = 0.0f;
    if (clip.contains("tracks") && clip["tracks"].is_object()) {
        for (const auto& [bone, track] : clip["tracks"].items()) {
            (void)bone;
            if (!track.is_object()) continue;
            for (const auto& [channel, keys] : track.items()) {
                (void)channel;
                if (!keys.is_array()) continue;
                for (const json& k : keys)
                    if (k.is_array() && !k.empty() && k[0].is_number()) latest = std::max(latest, k[0].get<float>());
            }
        }
    }
    if (clip.contains("events") && clip["events"].is_array())
        for (const json& e : clip["events"])
            if (e.is_object() && e.contains("time") && e["time"].is_number())
                latest = std::max(latest, e["time"].get<float>());
    return latest;
}

// Builds one clip, either from inside the controller or from its own file, where path is empty
// because the clip is the root. The bone list must be complete, since tracks store positions in
// it.
AnimClip readClip(const Reader& r, const json& j, const std::string& path, const std::string& name,
                  const std::vector<std::string>& bones) {
    r.expectObject(j, path, {"length", "tracks", "events"});
    AnimClip clip;
    clip.name = name;
    clip.length = j.contains("length")
                      ? r.number(j["length"], at(path, "length"), 0.0f, kMaxTime, "a clip length in seconds above 0")
                      : latestTime(j);
    // A stated length of 0 passes the range check above, and a derived one is 0 when no key or
    // event lies after time 0. Both are refused because playback divides by the length.
    if (!(clip.length > 0.0f))
        r.fail(j.contains("length") ? at(path, "length") : path,
               "a clip length in seconds above 0 (a \"length\" or keys after time 0)");

    if (j.contains("tracks")) {
        const std::string tracksPath = at(path, "tracks");
        if (!j["tracks"].is_object()) r.fail(tracksPath, "an object of bone path -> channels");
        for (const auto& [bone, channels] : j["tracks"].items()) {
            const std::string trackPath = at(tracksPath, bone);
            const auto found = std::find(bones.begin(), bones.end(), bone);
            if (found == bones.end()) r.fail(trackPath, "a bone listed in the controller's \"bones\"");
            r.expectObject(channels, trackPath, {"position", "rotation", "scale"});
            AnimTrack track;
            track.bone = static_cast<int>(found - bones.begin());
            auto same = [](Vec3 v) { return v; };
            if (channels.contains("position"))
                track.position =
                    readKeys<AnimVecKey>(r, channels["position"], at(trackPath, "position"), clip.length, same);
            if (channels.contains("rotation"))
                track.rotation = readKeys<AnimQuatKey>(r, channels["rotation"], at(trackPath, "rotation"), clip.length,
                                                       [](Vec3 v) { return math::fromEuler(v); });
            if (channels.contains("scale"))
                track.scale = readKeys<AnimVecKey>(r, channels["scale"], at(trackPath, "scale"), clip.length, same);
            clip.tracks.push_back(std::move(track));
        }
    }

    if (j.contains("events")) {
        const std::string eventsPath = at(path, "events");
        if (!j["events"].is_array()) r.fail(eventsPath, "an array of {\"time\": seconds, \"operation\": name}");
        for (std::size_t i = 0; i < j["events"].size(); ++i) {
            const std::string eventPath = at(eventsPath, i);
            const json& e = j["events"][i];
            r.expectObject(e, eventPath, {"time", "operation"});
            if (!e.contains("time")) r.fail(at(eventPath, "time"), "the event's clip time in seconds");
            if (!e.contains("operation")) r.fail(at(eventPath, "operation"), "the name of the operation to call");
            AnimEvent event;
            event.time = r.number(e["time"], at(eventPath, "time"), 0.0f, clip.length,
                                  "an event time from 0 to the clip's length");
            event.operation = r.text(e["operation"], at(eventPath, "operation"), "the name of the operation to call");
            clip.events.push_back(std::move(event));
        }
        // Events may stand in any order in the file. The stable sort keeps those with equal times
        // in file order, which is then also the order in which their operations are called within
        // a step.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    return clip;
}

}  // namespace

// Judges only the text of the name and does not look at the disk. Leading slashes of both kinds
// are refused on every platform. Only a whole part equal to ".." counts, so "run..json" passes
// while "anim/../run.json" does not.
bool AnimController::isAssetName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    const std::filesystem::path p(name);
    for (const auto& part : p)
        if (part == "..") return false;
    return !p.has_root_name();
}

int AnimController::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The parser also calls this while the list is still growing, where -1 means that the name is new.
int AnimController::triggerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i] == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimController> AnimController::fromJson(const json& j, const std::string& file,
                                                               const std::string& assetRoot) {
    const Reader r(file, assetRoot);
    r.expectObject(j, "", {"bones", "triggers", "initial", "states", "transitions", "clips"});
    auto c = std::make_shared<AnimController>();
    c->file = file;

    if (!j.contains("bones") || !j["bones"].is_array())
        r.fail("/bones", "an array of bone paths such as \"Hips/Spine\"");
    // The order of this list fixes the bone indexes used by tracks, boneChannels and the
    // animator's pose arrays. A repeated bone would give one object two indexes, so duplicates are
    // refused.
    for (std::size_t i = 0; i < j["bones"].size(); ++i) {
        const std::string path = at("/bones", i);
        const std::string bone = r.text(j["bones"][i], path, "a bone path such as \"Hips/Spine\"");
        if (!validBonePath(bone))
            r.fail(path, "a path of child names below the animator's object, such as \"Hips/Spine\"");
        if (std::find(c->bones.begin(), c->bones.end(), bone) != c->bones.end())
            r.fail(path, "a bone not listed before");
        c->bones.push_back(bone);
    }
    c->boneChannels.assign(c->bones.size(), 0);

    if (j.contains("triggers")) {
        if (!j["triggers"].is_array()) r.fail("/triggers", "an array of trigger names");
        for (std::size_t i = 0; i < j["triggers"].size(); ++i) {
            const std::string path = at("/triggers", i);
            std::string name = r.text(j["triggers"][i], path, "a trigger name");
            if (c->triggerIndex(name) >= 0) r.fail(path, "a trigger not listed before");
            c->triggers.push_back(std::move(name));
        }
    }

    // Clips first: states refer to them by name.
    if (!j.contains("clips") || !j["clips"].is_object())
        r.fail("/clips", "an object of clip name -> clip or clip file");
    for (const auto& [name, value] : j["clips"].items()) {
        const std::string path = at("/clips", name);
        if (value.is_string()) {
            const std::string clipName = value.get<std::string>();
            if (!isAssetName(clipName)) r.fail(path, "a clip file name inside the asset folder");
            const std::string clipFile = (std::filesystem::path(assetRoot) / clipName).string();
            std::error_code ignored;
            if (!std::filesystem::is_regular_file(clipFile, ignored))
                r.fail(path,
                       "a clip, or the name of a clip file under the asset folder (there is no " + clipFile + ")");
            const json clipData = readJsonFile(clipFile);
            c->clips.push_back(readClip(Reader(clipFile, assetRoot), clipData, "", name, c->bones));
        } else {
            c->clips.push_back(readClip(r, value, path, name, c->bones));
        }
    }
    // Collects the channels over all clips, because a bone moved by one clip has to return to its
    // rest pose while another clip without that track plays. A bone with position keys in one clip
    // and rotation keys in another gets 1 | 2 = 3.
    for (const AnimClip& clip : c->clips) {
        for (const AnimTrack& t : clip.tracks) {
            std::uint8_t& mask = c->boneChannels[static_cast<std::size_t>(t.bone)];
            if (!t.position.empty()) mask |= kChannelPosition;
            if (!t.rotation.empty()) mask |= kChannelRotation;
            if (!t.scale.empty()) mask |= kChannelScale;
        }
    }
    auto clipIndex = [&](std::string_view name) {
        for (std::size_t i = 0; i < c->clips.size(); ++i)
            if (c->clips[i].name == name) return static_cast<int>(i);
        return -1;
    };

    if (!j.contains("states") || !j["states"].is_object() || j["states"].empty())
        r.fail("/states", "an object of state name -> {\"clip\", \"speed\", \"loop\"}");
    // The JSON library iterates object members in key order, so state indexes follow the sorted
    // names and not the order in the file.
    for (const auto& [name, value] : j["states"].items()) {
        const std::string path = at("/states", name);
        r.expectObject(value, path, {"clip", "speed", "loop"});
        AnimState state;
        state.name = name;
        if (!value.contains("clip")) r.fail(at(path, "clip"), "the name of one of the \"clips\"");
        state.clip = clipIndex(r.text(value["clip"], at(path, "clip"), "the name of one of the \"clips\""));
        if (state.clip < 0) r.fail(at(path, "clip"), "the name of one of the \"clips\"");
        if (value.contains("speed"))
            state.speed = r.number(value["speed"], at(path, "speed"), 0.0f, 100.0f, "a playback speed from 0 to 100");
        if (value.contains("loop")) state.loop = r.flag(value["loop"], at(path, "loop"));
        c->states.push_back(std::move(state));
    }

    if (!j.contains("initial")) r.fail("/initial", "the name of the state to start in");
    c->initialState = c->stateIndex(r.text(j["initial"], "/initial", "the name of one of the \"states\""));
    if (c->initialState < 0) r.fail("/initial", "the name of one of the \"states\"");

    if (j.contains("transitions")) {
        if (!j["transitions"].is_array()) r.fail("/transitions", "an array of transitions");
        // The order of this array is kept and matters: the animator takes the first transition
        // that holds, so earlier entries win over later ones.
        for (std::size_t i = 0; i < j["transitions"].size(); ++i) {
            const std::string path = at("/transitions", i);
            const json& t = j["transitions"][i];
            r.expectObject(t, path, {"from", "to", "trigger", "exitTime", "blend"});
            AnimTransition tr;
            if (!t.contains("from")) r.fail(at(path, "from"), "the name of a state, or \"any\"");
            const std::string from = r.text(t["from"], at(path, "from"), "the name of a state, or \"any\"");
            if (from != "any") {
                tr.from = c->stateIndex(from);
                if (tr.from < 0) r.fail(at(path, "from"), "the name of one of the \"states\", or \"any\"");
            }
            if (!t.contains("to")) r.fail(at(path, "to"), "the name of the state to go to");
            tr.to = c->stateIndex(r.text(t["to"], at(path, "to"), "the name of one of the \"states\""));
            if (tr.to < 0) r.fail(at(path, "to"), "the name of one of the \"states\"");
            if (t.contains("trigger")) {
                tr.trigger = c->triggerIndex(r.text(t["trigger"], at(path, "trigger"), "a trigger name"));
                if (tr.trigger < 0) r.fail(at(path, "trigger"), "one of the \"triggers\"");
            }
            // The fraction may exceed 1, because state time keeps counting after a pass ends: on a
            // 2 second clip, 1.5 means 3 seconds of state time, half-way through the second pass
            // of a loop.
            if (t.contains("exitTime"))
                tr.exitTime = r.number(t["exitTime"], at(path, "exitTime"), 0.0f, 1000.0f,
                                       "an exit time as a fraction of the clip, 0 or more");
            // A transition with neither would fire every frame.
            if (tr.trigger < 0 && tr.exitTime < 0.0f) r.fail(path, "a \"trigger\", an \"exitTime\" or both");
            // A blend of 0 is a hard cut; leaving the key out gives the default of 0.1 seconds.
            if (t.contains("blend"))
                tr.blend = r.number(t["blend"], at(path, "blend"), 0.0f, 60.0f, "a blend time in seconds, 0 or more");
            c->transitions.push_back(tr);
        }
    }
    return c;
}

std::shared_ptr<const AnimController> AnimController::load(const std::string& name, const std::string& assetRoot) {
    const std::string file = (std::filesystem::path(assetRoot) / name).string();
    // Must come before the read below, so that a name leading out of the folder is never opened.
    // The joined path is needed earlier only to name the file in the error.
    if (!isAssetName(name)) throw DataError(file, "", "a controller file name inside the asset folder");
    return fromJson(readJsonFile(file), file, assetRoot);
}

}  // namespace engine
