/*
 * Gives the fuzz targets their common ground: scratch folders, whole-file reads and writes, type
 * registration, a copy of the real assets, and one way to fail, broken(), which aborts the
 * process. registerTypes() must run before holdsOnlyEngineBehaviours(), because it fills the
 * process-wide set of playable types in which the scene walk looks up behaviours.
 */
#include "FuzzSupport.h"

#include "GameRegistration.h"
#include "engine/EngineTypes.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <typeindex>
#include <vector>

#include <unistd.h>

namespace fuzz {

namespace fs = std::filesystem;

namespace {

enum class ProbeMood { Calm, Angry };

struct FuzzMarker : engine::BehaviourOf<FuzzMarker> {
    int id = 0;
};

// One field of every kind, so mutations reach every field reader.
struct FuzzProbe : engine::BehaviourOf<FuzzProbe> {
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    engine::Vec2 size{0.0f};
    engine::Vec3 offset{0.0f};
    engine::ColorRGBA tint;
    ProbeMood mood = ProbeMood::Calm;
    engine::SceneObject target;
    engine::Ref<FuzzMarker> marker;
    std::vector<engine::SceneObject> targets;
    std::vector<engine::Ref<FuzzMarker>> markers;
    std::vector<int> numbers;
    std::vector<std::string> words;
};

std::set<std::type_index>& playableTypes() {
    static std::set<std::type_index> types;
    return types;
}

void notePlayable(const std::string& name) {
    if (const engine::TypeInfo* info = engine::TypeRegistry::instance().find(name)) playableTypes().insert(info->type);
}

std::vector<fs::path>& scratchFolders() {
    static std::vector<fs::path> folders;
    return folders;
}

void removeScratchFolders() {
    std::error_code ec;
    for (const fs::path& folder : scratchFolders()) fs::remove_all(folder, ec);
}

}  // namespace

fs::path scratchFolder(const std::string& purpose) {
    // mkdtemp replaces the six X in place, so the pattern has to be a writable string and holds
    // the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / ("swiperun-fuzz-" + purpose + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) broken("cannot make a scratch folder " + pattern);
    // Registered once, for the first folder. The call to scratchFolders() has built the static
    // list by then, so at exit the handler runs before the list is destroyed.
    if (scratchFolders().empty()) std::atexit(removeScratchFolders);
    scratchFolders().push_back(pattern);
    return pattern;
}

void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the stream state tested next.
    out.close();
    if (!out) broken("cannot write " + file.string());
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) broken("cannot read " + file.string());
    std::ostringstream content;
    // An empty file sets failbit on content because nothing was inserted, but str() still returns
    // an empty string.
    content << in.rdbuf();
    return content.str();
}

void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::registerEngineTypes();
    // The registry must be read between the two registrations: names present now count as
    // playable, and the types registerAllTypes() adds next stay out. The probes come later still
    // and are noted by name at the end.
    for (const std::string& name : engine::TypeRegistry::instance().names()) notePlayable(name);
    registerAllTypes();
    engine::registerEnum<ProbeMood>({{"Calm", ProbeMood::Calm}, {"Angry", ProbeMood::Angry}});
    auto& registry = engine::TypeRegistry::instance();
    registry.add<FuzzMarker>("FuzzMarker").field("id", &FuzzMarker::id);
    registry.add<FuzzProbe>("FuzzProbe")
        .field("flag", &FuzzProbe::flag)
        .field("count", &FuzzProbe::count)
        .field("speed", &FuzzProbe::speed)
        .field("label", &FuzzProbe::label)
        .field("size", &FuzzProbe::size)
        .field("offset", &FuzzProbe::offset)
        .field("tint", &FuzzProbe::tint)
        .field("mood", &FuzzProbe::mood)
        .field("target", &FuzzProbe::target)
        .field("marker", &FuzzProbe::marker)
        .field("targets", &FuzzProbe::targets)
        .field("markers", &FuzzProbe::markers)
        .field("numbers", &FuzzProbe::numbers)
        .field("words", &FuzzProbe::words);
    notePlayable("FuzzMarker");
    notePlayable("FuzzProbe");
}

bool holdsOnlyEngineBehaviours(const engine::Scene& scene) {
    // A std::function, because the lambda calls itself by name. typeid(*b) gives the behaviour's
    // dynamic type, and one type outside the set anywhere in the tree makes the answer false; a
    // scene without objects gives true.
    std::function<bool(engine::SceneObject)> playable = [&](engine::SceneObject object) {
        for (engine::Behaviour* b : object.behaviours())
            if (!playableTypes().contains(std::type_index(typeid(*b)))) return false;
        for (std::size_t i = 0; i < object.childCount(); ++i)
            if (!playable(object.childAt(i))) return false;
        return true;
    };
    for (const engine::SceneObject root : scene.rootObjects())
        if (!playable(root)) return false;
    return true;
}

void copyRealAssets(const fs::path& root) {
    const fs::path real = SWIPERUN_ASSET_DIR;
    fs::create_directories(root);
    std::error_code ec;
    // overwrite_existing lets the copy go into a folder that already holds files of the same
    // names, which would otherwise be reported as an error.
    fs::copy(real, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) broken("cannot copy the prefabs from " + real.string() + ": " + ec.message());
}

}  // namespace fuzz
