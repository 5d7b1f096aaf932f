// Plays the real game headless on a script and, where the runner has an
// accident, learns from the trace the input that avoids it: the run is
// deterministic for a seed, so an input placed before the accident frame
// changes nothing earlier and the next run goes further.
#pragma once

#include "scenarios/HeadlessRun.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

struct PlaySetup {
    // The save file each run starts from; empty for a first launch.
    std::string settings;
    std::string seed = "7";
    long frames = 600;
};

struct Played {
    HeadlessRun run;
    std::string script;                // the script of the last run, inputs learned included
    std::string saveDir;               // the save folder of the last run, as the run left it
    std::vector<std::string> learned;  // the inputs added, in the order they were found
    std::string failure;               // why the course could not be played through; empty when it was
};

// A save file as a returning player has it: the default records and `unlock`.
std::string savedSettings(int unlock);

// Runs `script` once from a fresh save folder.
Played playOnce(const std::string& script, const PlaySetup& setup);

// Whether the accident on frame `at` of `run` is one the play should avoid.
using AccidentFilter = std::function<bool(const HeadlessRun& run, long at)>;

// Runs `script`; while the run holds an accident that `avoid` picks (by
// default every one), adds the input that avoids the first such and runs
// again. An input that does not move that accident later is tried at other
// leads; the play fails when none does, or when more than `maxInputs` inputs
// were needed.
Played playThrough(const std::string& script, const PlaySetup& setup, int maxInputs = 40,
                   const AccidentFilter& avoid = {});

// The script line that avoids the accident on frame `at` of `run`: a swipe
// toward the corner, a slide before the bar, else a jump (a gap or a block).
std::string inputAvoiding(const HeadlessRun& run, long at);

// The first frame at or after `from` on which the run went from "GAME" to a
// knock-back ("HITWALL1" or "FALL1"); -1 when there is none.
long firstAccident(const HeadlessRun& run, std::size_t from = 0);

// The first frame at or after `from` whose scene is `scene`; -1 when there is none.
long sceneFrame(const HeadlessRun& run, const std::string& scene, std::size_t from = 0);

// The save file a run left behind, or null when there is none.
nlohmann::json readSettings(const std::string& saveDir);

// Counts `timer` down by `dt` once a frame in 32-bit floats, as the game
// does, until it is `until` or less; returns the frames that took.
int countDown(float& timer, float until, float dt = 1.0f / 60.0f);
