#include "engine/app/RunSession.h"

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

namespace engine::app {

float frameSeconds(double elapsed) {
    if (!std::isfinite(elapsed) || elapsed < 0.0) return 0.0f;
    return static_cast<float>(std::min(elapsed, static_cast<double>(kMaxFrameSeconds)));
}

int failRun(const ProductIdentity& product, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", product.name.c_str(), message.c_str());
    return 2;
}

RunSession::RunSession(RunSetup setup) : setup_(std::move(setup)) {
    // Made once: building them every frame would allocate in every frame.
    hooks_.input = [this] {
        if (player_) player_->feedInput(frame_, time::realNow(), scene_);
        if (devices_.input) devices_.input();
        if (setup_.hooks.input) setup_.hooks.input(scene_, frame_);
    };
    hooks_.deliver = [this] {
        if (player_) player_->deliver(frame_, scene_);
        if (devices_.deliver) devices_.deliver();
    };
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

void RunSession::traceTo(std::ostream& out) { trace_ = std::make_unique<TraceWriter>(out); }

void RunSession::loadScript() {
    if (setup_.options.script.empty()) return;
    const ScreenSize screen = setup_.product.screen;
    player_.emplace(app::loadScript(setup_.options.script),
                    Vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)));
}

void RunSession::start(const std::filesystem::path& defaultSaveDir) {
    const Options& options = setup_.options;
    if (options.seed) seedRandom(*options.seed);
    time::reset();
    SettingsStore::instance().open(options.saveDir.empty() ? defaultSaveDir : std::filesystem::path(options.saveDir));
    data::loadScene(scene_, options.scene.empty() ? setup_.defaultScene : options.scene);
    if (setup_.hooks.sceneLoaded) setup_.hooks.sceneLoaded(scene_);
}

std::filesystem::path RunSession::userSaveDirectory() const {
    return SettingsStore::defaultDirectory(setup_.product.saveFolder);
}

void RunSession::setDevices(FrameHooks devices) { devices_ = std::move(devices); }

float RunSession::realFrameSeconds(double now) {
    const float seconds = frame_ == 0 ? 1.0f / 60.0f : frameSeconds(now - lastClock_);
    lastRealSeconds_ = frame_ == 0 ? 0.0 : now - lastClock_;
    lastClock_ = now;
    return seconds;
}

bool RunSession::step(float seconds) {
    runFrame(scene_, seconds, hooks_);
    if (!trace_) return true;
    trace_->writeFrame(frame_, scene_);
    return trace_->error() == 0;
}

long RunSession::lastScreenshotFrame() const {
    long last = -1;
    for (const ScreenshotRequest& request : setup_.options.screenshots) last = std::max(last, request.frame);
    return last;
}

bool RunSession::finishTrace() { return !trace_ || trace_->flush(); }

int RunSession::traceFailure() const {
    if (trace_->error() == EPIPE) return 0;
    const std::string& trace = setup_.options.trace;
    return fail((trace == "-" ? std::string("standard output") : trace) + ": cannot write the trace (" +
                std::strerror(trace_->error()) + ")");
}

}  // namespace engine::app
