#include "scenarios/ScriptedPlay.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// How far ahead of the accident frame an input goes, in frames at 60 per
// second, best guess first. A swipe presses at its frame, moves over the next
// three and lifts on the fourth. A turn request counts from the first move
// until 0.5 s after the lift; a slide starts at the lift and lasts 1.5 s but
// is refused in the air, so a bar just after a landing wants a late swipe; a
// jump leaves the ground at the lift and clears a gap or a block when it
// starts a little before the runner would have dropped or struck.
constexpr long kTurnLeads[] = {16, 8, 26};
constexpr long kSlideLeads[] = {30, 14, 50};
constexpr long kJumpLeads[] = {20, 14, 28};
constexpr int kTries = 3;

bool hasMessage(const nlohmann::json& frame, const char* name) {
    for (const auto& e : frame["events"])
        if (e.contains("message") && e["message"] == name) return true;
    return false;
}

// Try `attempt` of the input that avoids the accident on frame `at`, or an
// empty text once every try has been used.
std::string avoidingInput(const HeadlessRun& run, long at, int attempt) {
    if (attempt >= kTries) return {};
    const nlohmann::json& frame = run.frames.at(static_cast<std::size_t>(at));
    const auto line = [at](long lead, const char* swipe) { return std::to_string(at - lead) + " swipe " + swipe; };
    if (hasMessage(frame, "CornerLeft")) return line(kTurnLeads[attempt], "left");
    if (hasMessage(frame, "CornerRight")) return line(kTurnLeads[attempt], "right");
    if (hasMessage(frame, "Sliding")) return line(kSlideLeads[attempt], "down");
    return line(kJumpLeads[attempt], "up");
}

std::string joined(const std::string& script, const std::vector<std::string>& inputs) {
    std::string text = script;
    if (!text.empty() && text.back() != '\n') text += '\n';
    for (const std::string& line : inputs) text += line + "\n";
    return text;
}

}  // namespace

std::string inputAvoiding(const HeadlessRun& run, long at) { return avoidingInput(run, at, 0); }

std::string savedSettings(int unlock) {
    nlohmann::json save = {{"DataVersion", 1},   {"Easy1", 1200},        {"Easy2", 1000},        {"Easy3", 800},
                           {"Normal1", 4000},    {"Normal2", 3000},      {"Normal3", 2000},      {"Hard1", 6000},
                           {"Hard2", 5000},      {"Hard3", 4000},        {"Infinite1", 18000},   {"Infinite2", 14000},
                           {"Infinite3", 10000}, {"Infinite2_1", 18000}, {"Infinite2_2", 14000}, {"Infinite2_3", 10000},
                           {"Unlock", unlock}};
    return save.dump(2);
}

Played playOnce(const std::string& script, const PlaySetup& setup) {
    Played played;
    played.script = script;
    played.saveDir = freshSaveDir();
    if (!setup.settings.empty()) std::ofstream(fs::path(played.saveDir) / "settings.json") << setup.settings;
    played.run = runHeadless(
        script, {"--save-dir", played.saveDir, "--seed", setup.seed, "--frames", std::to_string(setup.frames)});
    if (played.run.exitCode != 0)
        played.failure =
            "the run ended with exit code " + std::to_string(played.run.exitCode) + ": " + played.run.errorOutput;
    return played;
}

Played playThrough(const std::string& script, const PlaySetup& setup, int maxInputs, const AccidentFilter& avoid) {
    const auto firstToAvoid = [&avoid](const HeadlessRun& run) {
        long at = firstAccident(run);
        while (at >= 0 && avoid && !avoid(run, at)) at = firstAccident(run, static_cast<std::size_t>(at) + 1);
        return at;
    };
    std::vector<std::string> learned;
    long previous = -1;  // the accident the last input was added for
    int attempt = 0;     // which try of that input is in the script
    HeadlessRun previousRun;
    for (;;) {
        Played played = playOnce(joined(script, learned), setup);
        played.learned = learned;
        if (!played.failure.empty()) return played;
        const long at = firstToAvoid(played.run);
        if (at < 0) return played;
        if (at <= previous) {
            // The last input did not help: try it another way, in the run it was learned from.
            const std::string retry = avoidingInput(previousRun, previous, ++attempt);
            if (retry.empty()) {
                played.failure = "no input avoided the accident on frame " + std::to_string(previous) +
                                 " (the last try was \"" + learned.back() + "\")";
                return played;
            }
            learned.back() = retry;
            fs::remove_all(played.saveDir);
            continue;
        }
        if (static_cast<int>(learned.size()) >= maxInputs) {
            played.failure = "more than " + std::to_string(maxInputs) + " inputs needed";
            return played;
        }
        previous = at;
        attempt = 0;
        learned.push_back(avoidingInput(played.run, at, 0));
        previousRun = std::move(played.run);
        // Only the last run's save is handed back.
        fs::remove_all(played.saveDir);
    }
}

long firstAccident(const HeadlessRun& run, std::size_t from) {
    for (std::size_t f = std::max<std::size_t>(from, 1); f < run.frames.size(); ++f) {
        const auto& before = run.game(f - 1);
        const auto& now = run.game(f);
        if (!before.is_object() || !now.is_object()) continue;
        if (before["scene"] == "GAME" && (now["scene"] == "HITWALL1" || now["scene"] == "FALL1"))
            return static_cast<long>(f);
    }
    return -1;
}

long sceneFrame(const HeadlessRun& run, const std::string& scene, std::size_t from) {
    return run.findState("scene", scene, from);
}

nlohmann::json readSettings(const std::string& saveDir) {
    std::ifstream in(fs::path(saveDir) / "settings.json");
    if (!in) return nullptr;
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

int countDown(float& timer, float until, float dt) {
    int frames = 0;
    do {
        timer -= dt;
        ++frames;
    } while (timer > until);
    return frames;
}
