// Long endless runs of the whole game played by the pilot, with a few missed
// actions so that accidents, results and fresh runs come round again and
// again. Nothing may pile up: the course keeps at most three pieces, effect
// copies end within their lifetime (the scene keeps a bounded few switched
// off for reuse), every other object lives exactly as long as the scene, the
// resident memory stays level and the log carries no warning but the game's
// own diagnostics.
//
// SWIPERUN_SOAK_FRAMES sets the length (default five minutes of game time at
// 1/60 s); `make soak` runs an hour.
#include "GameRegistration.h"
#include "autoplay/Autopilot.h"
#include "course/PartsInfo.h"
#include "game/GameController.h"

#include "engine/app/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Gestures.h"
#include "engine/scene/SelfDestruct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::SceneObject;

constexpr float kFrame = 1.0f / 60.0f;
constexpr long kDefaultFrames = 5 * 60 * 60;
constexpr long kMemoryEvery = 300;  // frames between two looks at the resident size

// The game's own warning lines: a waypoint slot left empty in the course data.
const char* const kGameWarnings[] = {"Waypoint is missed in "};

long soakFrames() {
    const char* text = std::getenv("SWIPERUN_SOAK_FRAMES");
    if (!text || !*text) return kDefaultFrames;
    char* end = nullptr;
    const long frames = std::strtol(text, &end, 10);
    return *end == '\0' && frames >= 600 ? frames : kDefaultFrames;
}

// Resident set size in kilobytes, from the kernel's view of this process.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

std::size_t subtreeSize(SceneObject object) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < object.childCount(); ++i) n += subtreeSize(object.childAt(i));
    return n;
}

bool isGameWarning(const std::string& line) {
    return std::any_of(std::begin(kGameWarnings), std::end(kGameWarnings),
                       [&](const char* prefix) { return line.rfind(prefix, 0) == 0; });
}

double mean(const std::vector<long>& values, std::size_t from, std::size_t to) {
    return std::accumulate(values.begin() + static_cast<long>(from), values.begin() + static_cast<long>(to), 0.0) /
           static_cast<double>(to - from);
}

// The scene split into what the game makes and removes while it runs and
// what lives as long as the scene.
struct Census {
    std::size_t total = 0;
    std::vector<SceneObject> pieces;  // top-level copies of course pieces
    std::size_t pieceObjects = 0;
    std::vector<SceneObject> effects;  // active copies that remove themselves
    std::size_t kept = 0;              // effect copies switched off for reuse
    std::size_t effectObjects = 0;     // both kinds, with everything below them

    std::size_t lasting() const { return total - pieceObjects - effectObjects; }
};

// Effect copies are found wherever they hang: a hit burst rides on the runner.
void gatherEffects(SceneObject object, Census& c) {
    if (object.behaviour<engine::SelfDestruct>()) {
        if (object.activeInHierarchy()) c.effects.push_back(object);
        else if (object.scene()->isKept(object)) ++c.kept;
        c.effectObjects += subtreeSize(object);
        return;
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) gatherEffects(object.childAt(i), c);
}

Census takeCensus(engine::Scene& scene) {
    Census c;
    c.total = scene.objectCount();
    for (SceneObject root : scene.rootObjects()) {
        if (scene.isTemplate(root)) continue;
        if (root.behaviour<PartsInfo>()) {
            c.pieces.push_back(root);
            c.pieceObjects += subtreeSize(root);
        } else {
            gatherEffects(root, c);
        }
    }
    return c;
}

// The top-level objects by name, for a message about what came or went.
std::string describeRoots(engine::Scene& scene) {
    std::map<std::string, int> names;
    for (SceneObject root : scene.rootObjects())
        if (!scene.isTemplate(root)) ++names[root.name() + "/" + std::to_string(subtreeSize(root))];
    std::string text;
    for (const auto& [name, count] : names) text += (text.empty() ? "" : ", ") + std::to_string(count) + " x " + name;
    return text;
}

struct SoakCase {
    const char* name;
    GameMode mode;
    float mistakes;
    bool boost;
};

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.name; }

class EndlessSoakTest : public ::testing::TestWithParam<SoakCase> {
protected:
    void SetUp() override {
        registerAllTypes();
        // In memory only: a soak must not touch anyone's records. Every mode is open.
        engine::SettingsStore::instance().close();
        engine::settings::setInt("DataVersion", 1);
        engine::settings::setInt("Unlock", 4);
        engine::time::reset();
        engine::device::setAcceleration(engine::Vec3(0.0f));
        engine::seedRandom(20240611);
        listener_ = engine::log::addListener([this](engine::log::Level level, std::string_view line) {
            if (level == engine::log::Level::Warning) ++warnings_[std::string(line)];
        });
    }
    void TearDown() override {
        engine::log::removeListener(listener_);
        engine::SettingsStore::instance().close();
    }

    std::map<std::string, int> warnings_;
    int listener_ = 0;
};

TEST_P(EndlessSoakTest, NothingPilesUpOverALongRun) {
    const SoakCase& param = GetParam();
    const long frames = soakFrames();

    engine::Scene scene;
    engine::data::loadScene(scene, engine::data::assetRoot() / "scenes" / "main.json");
    AutoplayOptions options;
    options.enabled = true;
    options.mode = param.mode;
    options.mistakes = param.mistakes;
    options.boost = param.boost;
    Autopilot pilot(options);
    engine::app::FrameHooks hooks;
    hooks.input = [&] { pilot.input(scene); };

    engine::app::runFrame(scene, kFrame, hooks);
    GameController* gc = GameController::GetInstance();
    ASSERT_NE(gc, nullptr);
    const std::size_t lasting = takeCensus(scene).lasting();

    // Only the first and last tenth are kept: a per-frame record would grow
    // this process by itself over an hour.
    const long tenth = frames / 10;
    long firstMost = 0, lastMost = 0;
    std::vector<long> resident;
    resident.reserve(static_cast<std::size_t>(frames / kMemoryEvery + 1));
    // Game clock at which each live effect copy was first seen.
    std::vector<std::pair<SceneObject, float>> effectBirth;
    long runFrames = 0, results = 0, shifts = 0;
    GameScene lastScene = gc->scene;
    SceneObject lastCurrent = gc->currentParts;
    bool failed = false;
    for (long frame = 1; frame < frames && !failed; ++frame) {
        engine::app::runFrame(scene, kFrame, hooks);
        const Census census = takeCensus(scene);
        const long total = static_cast<long>(census.total);
        if (frame <= tenth) firstMost = std::max(firstMost, total);
        if (frame >= frames - tenth) lastMost = std::max(lastMost, total);
        if (frame % kMemoryEvery == 0) resident.push_back(residentKilobytes());

        if (gc->scene == GameScene::GAME) ++runFrames;
        if (gc->scene == GameScene::RESULT && lastScene != GameScene::RESULT) ++results;
        if (gc->currentParts != lastCurrent && gc->currentParts) ++shifts;
        lastScene = gc->scene;
        lastCurrent = gc->currentParts;

        // The controller's three slots hold every piece there is.
        if (census.pieces.size() > 3) {
            ADD_FAILURE() << census.pieces.size() << " course pieces alive at frame " << frame;
            failed = true;
        }
        for (SceneObject piece : census.pieces) {
            if (piece != gc->oldParts && piece != gc->currentParts && piece != gc->nextParts) {
                ADD_FAILURE() << "piece " << piece.name() << " is held by no slot at frame " << frame;
                failed = true;
            }
        }
        if (census.lasting() != lasting) {
            ADD_FAILURE() << "objects outside the pieces and effects went from " << lasting << " to "
                          << census.lasting() << " at frame " << frame << " (" << describeRoots(scene) << ")";
            failed = true;
        }
        // An effect copy ends within its lifetime (on game time, as it
        // counts), give or take a frame; a reused copy comes back with a new
        // handle and so counts afresh.
        std::erase_if(effectBirth, [](const auto& e) { return !e.first || !e.first.activeInHierarchy(); });
        const float now = engine::time::now();
        for (SceneObject effect : census.effects) {
            auto seen =
                std::find_if(effectBirth.begin(), effectBirth.end(), [&](const auto& e) { return e.first == effect; });
            const float lifetime = effect.behaviour<engine::SelfDestruct>()->lifetime;
            if (seen == effectBirth.end()) {
                effectBirth.emplace_back(effect, now);
            } else if (now - seen->second > lifetime + kFrame) {
                ADD_FAILURE() << effect.name() << " outlived its lifetime of " << lifetime << " s, at frame " << frame;
                failed = true;
            }
        }
        // Kept copies are bounded per effect template.
        const std::size_t keptBound = gc->effects.size() * engine::Scene::kKeptPerSource;
        if (census.kept > keptBound || scene.keptCopyCount() > keptBound) {
            ADD_FAILURE() << census.kept << " effect copies kept (the scene counts " << scene.keptCopyCount()
                          << ") against at most " << keptBound << ", at frame " << frame;
            failed = true;
        }
    }
    ASSERT_FALSE(failed);
    std::printf(
        "%ld frames: %ld running, %ld results, %ld piece shifts, %zu lasting objects, %zu resident samples "
        "(first %ld kB, last %ld kB)\n",
        frames, runFrames, results, shifts, lasting, resident.size(), resident.empty() ? 0L : resident.front(),
        resident.empty() ? 0L : resident.back());

    // The run went through what a soak is for: many pieces, accidents that
    // end runs, results and new runs.
    EXPECT_GT(runFrames, frames / 2);
    EXPECT_GE(results, frames / 36000 + 1);
    EXPECT_GT(shifts, frames / 600);

    // Live objects: the last tenth of the run holds no more than the first.
    EXPECT_LE(lastMost, firstMost + firstMost / 10) << "first tenth at most " << firstMost;

#if defined(__SANITIZE_ADDRESS__)
    // The address checker keeps freed memory in quarantine, so the resident
    // size grows by design there; the object checks above still hold.
    (void)resident;
#else
    ASSERT_GE(resident.size(), 10u);
    const std::size_t memTenth = resident.size() / 10;
    const double firstKb = mean(resident, 0, memTenth);
    const double lastKb = mean(resident, resident.size() - memTenth, resident.size());
    EXPECT_LE(lastKb, firstKb * 1.02 + 512.0) << "resident size rose from " << firstKb << " kB to " << lastKb << " kB";
#endif

    std::string stray;
    for (const auto& [line, count] : warnings_)
        if (!isGameWarning(line)) stray += "\n  " + std::to_string(count) + " x " + line;
    EXPECT_TRUE(stray.empty()) << "warnings that are not the game's own:" << stray;
}

INSTANTIATE_TEST_SUITE_P(Modes, EndlessSoakTest,
                         ::testing::Values(SoakCase{"Infinite", GameMode::INFINITE, 0.02f, false},
                                           SoakCase{"Infinite2Boost", GameMode::INFINITE2, 0.02f, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
