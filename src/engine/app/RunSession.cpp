/*
 * Sets up one run and carries it from frame to frame. A script, replay or trace is taken in before
 * start(), which seeds the generator, opens the store, loads the scene and, for a live run, begins
 * the recording. For each frame the driver calls step(), asks about the frame just run, and only
 * then calls advance(). step() hands hooks_ to runFrame; they feed player_ first, then the devices
 * and the program's hook, and the latter two stay silent once replay_ is set.
 */
#include "engine/app/RunSession.h"
#include "engine/core/FrameTicks.h"

#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>

namespace engine::app {

// A reading that is not finite or runs backwards counts as no time; 0.2 seconds is cut to 0.05.
float frameSeconds(double elapsed) {
    if (!std::isfinite(elapsed) || elapsed < 0.0) return 0.0f;
    return static_cast<float>(std::min(elapsed, static_cast<double>(kMaxFrameSeconds)));
}

// The message is passed as an argument, not as the format, so a percent sign in a path prints as
// it is.
int failRun(const ProductIdentity& product, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", product.name.c_str(), message.c_str());
    return 2;
}

// The lambdas hold this, which copying would leave pointing at the wrong object; the class forbids
// copies. They look up devices_ and player_ at each call, so both may be set after construction.
RunSession::RunSession(RunSetup setup) : setup_(std::move(setup)) {
    // Made once: building them every frame would allocate in every frame.
    hooks_.input = [this] {
        recorder_.setInputStep(true);
        if (player_) player_->feedInput(frame_, time::realNow(), scene_);
        // A replay is all the input there is.
        if (devices_.input && !replay_) devices_.input();
        if (setup_.hooks.input && !replay_) setup_.hooks.input(scene_, frame_);
        recorder_.setInputStep(false);
    };
    hooks_.deliver = [this] {
        if (player_) player_->deliver(frame_, scene_);
        if (devices_.deliver && !replay_) devices_.deliver();
    };
}

// The active recorder is reached through a global pointer, which must not outlive recorder_. It is
// cleared only if it still points here, so another session's recorder stays in place.
RunSession::~RunSession() {
    if (activeInputRecorder() == &recorder_) setActiveInputRecorder(nullptr);
}

int RunSession::openTrace() {
    const std::string& trace = setup_.options.trace;
    if (trace == "-") {
        traceTo(std::cout);
    } else if (!trace.empty()) {
        traceFile_.open(trace, std::ios::binary | std::ios::trunc);
        if (!traceFile_) return fail(trace + ": cannot write the trace file (" + std::strerror(errno) + ")");
        traceTo(traceFile_);
    }
    return 0;
}

// The writer is given the stream by reference. traceFile_ is declared before trace_, so the writer
// is destroyed while its file stream still exists.
void RunSession::traceTo(std::ostream& out) { trace_ = std::make_unique<TraceWriter>(out); }

void RunSession::loadScript() {
    if (setup_.options.script.empty()) return;
    const ScreenSize screen = setup_.product.screen;
    player_.emplace(app::loadScript(setup_.options.script),
                    Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
}

void RunSession::loadReplay() {
    if (setup_.options.replay.empty()) return;
    Replay replay = app::loadReplay(setup_.options.replay);
    const std::string ours = setup_.product.nameAndVersion();
    // The name and the version must match exactly, so "name 1.2.3" does not play a recording made
    // by "name 1.2.4".
    if (replay.header.version != ours)
        throw ScriptError(setup_.options.replay + ": recorded by " + replay.header.version + "; this is " + ours +
                          ", which cannot play it the same way, so it does not play");
    const ScreenSize screen = setup_.product.screen;
    // The player gets its copy of the script before the replay is moved into replay_; the other
    // way round it would get a moved-from script.
    player_.emplace(replay.script, Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
    replay_ = std::move(replay);
}

// Any replay has to be loaded before this call, since replay_ decides the seed, the store and
// whether the run is recorded.
void RunSession::start(const std::filesystem::path& defaultSaveDir) {
    const Options& options = setup_.options;
    // A seed of its own when none is given, so that the run can be recorded.
    header_.seed = replay_ ? replay_->header.seed : options.seed ? *options.seed : std::random_device{}();
    seedRandom(header_.seed);
    time::reset();
    SettingsStore& store = SettingsStore::instance();
    if (replay_) store.openInMemory(replay_->header.save);
    else store.open(options.saveDir.empty() ? defaultSaveDir : std::filesystem::path(options.saveDir));
    data::loadScene(scene_, options.scene.empty() ? setup_.defaultScene : options.scene);
    if (setup_.hooks.sceneLoaded) setup_.hooks.sceneLoaded(scene_);
    if (replay_) {
        if (setup_.hooks.replayStarts) setup_.hooks.replayStarts(scene_, replay_->header);
        // Whatever the program's hooks drew at the start, the replay goes on
        // from where the recorded generator stood.
        seedRandom(header_.seed);
        // If the recording had drawn 12 numbers before its first frame, 12 are skipped here,
        // however many this start-up used.
        skipRandom(replay_->header.drawn);
        if (SceneObject badge = scene_.findIncludingInactive(kReplayBadge)) badge.setActive(true);
        return;
    }
    header_.version = setup_.product.nameAndVersion();
    // Read after the scene and its hook, so that the numbers they drew are counted.
    header_.drawn = randomDrawn();
    header_.save = store.values();
    recorder_.setHeader(replayHeaderText(header_), header_.version);
    recorder_.setFrame(frame_);
    setActiveInputRecorder(&recorder_);
}

std::filesystem::path RunSession::userSaveDirectory() const {
    return SettingsStore::defaultDirectory(setup_.product.saveFolder);
}

void RunSession::setDevices(FrameHooks devices) { devices_ = std::move(devices); }

// Call it once a frame, as it moves lastClock_ on. A stall of 0.2 seconds returns 0.05 but leaves
// 0.2 in lastRealSeconds_. The first frame has no earlier reading to subtract, hence its fixed
// length.
float RunSession::realFrameSeconds(double now) {
    // A tenth of a millisecond is finer than a frame's clock can be trusted,
    // and makes the frame times of a replay short to write.
    const float measured = frame_ == 0 ? 1.0f / 60.0f : frameSeconds(now - lastClock_);
    const float seconds = frame_ == 0 ? measured : frameTicksSeconds(std::lround(measured * kFrameTicksPerSecond));
    lastRealSeconds_ = frame_ == 0 ? 0.0 : now - lastClock_;
    lastClock_ = now;
    return seconds;
}

// The frame number and time go to the recorder before runFrame, ahead of the input that frame
// records. frame_ stays unchanged, so scriptQuits() and takeScreenshots() still refer to this
// frame afterwards.
bool RunSession::step(float seconds) {
    recorder_.setFrame(frame_);
    recorder_.frameTime(seconds);
    runFrame(scene_, seconds, hooks_);
    if (!trace_) return true;
    trace_->writeFrame(frame_, scene_);
    return trace_->error() == 0;
}

// Requests may come in any order: for frames 30 and 10 the answer is 30.
long RunSession::lastScreenshotFrame() const {
    long last = -1;
    for (const ScreenshotRequest& request : setup_.options.screenshots) last = std::max(last, request.frame);
    return last;
}

bool RunSession::finishTrace() { return !trace_ || trace_->flush(); }

// Needs a trace, as trace_ is used unchecked. A closed pipe gives exit code 0, any other error 2.
int RunSession::traceFailure() const {
    if (trace_->error() == EPIPE) return 0;
    const std::string& trace = setup_.options.trace;
    return fail((trace == "-" ? std::string("standard output") : trace) + ": cannot write the trace (" +
                std::strerror(trace_->error()) + ")");
}

}  // namespace engine::app
