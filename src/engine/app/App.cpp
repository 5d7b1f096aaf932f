#include "engine/app/App.h"

#include "engine/app/AssetSearch.h"
#include "engine/app/Frame.h"
#include "engine/app/Options.h"
#include "engine/app/ScriptPlayer.h"
#include "engine/app/TraceWriter.h"
#include "engine/app/WindowedRun.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/Time.h"
#include "engine/data/SceneLoader.h"
#include "engine/input/Gestures.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Screenshot.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

namespace engine::app {

namespace {

constexpr long kFramesWithoutScript = 600;

int fail(const std::string& message) {
    std::fprintf(stderr, "swiperun: %s\n", message.c_str());
    return 2;
}

int runHeadless(const Options& options, const std::string& defaultScene, const ProgramHooks& programHooks) {
    Script script;
    if (!options.script.empty()) script = loadScript(options.script);

    // The trace listens before anything can warn: what the start-up logs (a
    // damaged save moved aside) is part of frame 0.
    std::ofstream traceFile;
    std::ostream* traceOut = nullptr;
    if (options.trace == "-") {
        traceOut = &std::cout;
    } else if (!options.trace.empty()) {
        traceFile.open(options.trace, std::ios::binary | std::ios::trunc);
        if (!traceFile) return fail(options.trace + ": cannot write the trace file (" + std::strerror(errno) + ")");
        traceOut = &traceFile;
    }
    std::unique_ptr<TraceWriter> trace;
    if (traceOut) trace = std::make_unique<TraceWriter>(*traceOut);
    // A reader that has gone (`--trace - | head`) ends the run as if it were
    // done; any other lost line makes the trace a lie and the run a failure.
    const auto traceFailed = [&options, &trace] {
        if (trace->error() == EPIPE) return 0;
        return fail((options.trace == "-" ? std::string("standard output") : options.trace) +
                    ": cannot write the trace (" + std::strerror(trace->error()) + ")");
    };

    if (options.seed) seedRandom(*options.seed);
    time::reset();
    SettingsStore::instance().open(options.saveDir.empty() ? SettingsStore::defaultDirectory()
                                                           : std::filesystem::path(options.saveDir));

    Scene scene;
    data::loadScene(scene, options.scene.empty() ? defaultScene : options.scene);
    if (programHooks.sceneLoaded) programHooks.sceneLoaded(scene);

    ScriptPlayer player(script, {kScreenWidth, kScreenHeight});
    long frames = options.frames ? *options.frames
                  : options.script.empty() ? kFramesWithoutScript
                                           : player.lastFrame() + 2;

    // Pictures are drawn off-screen; a run asked for one goes on long enough to take it.
    std::unique_ptr<render::OffscreenRenderer> pictures;
    if (!options.screenshots.empty()) {
        long lastShot = 0;
        for (const ScreenshotRequest& request : options.screenshots) lastShot = std::max(lastShot, request.frame);
        if (options.frames && lastShot >= frames)
            return fail("--screenshot: frame " + std::to_string(lastShot) + " lies past the run's " +
                        std::to_string(frames) + " frames");
        frames = std::max(frames, lastShot + 1);
        std::string whyNot;
        pictures = render::OffscreenRenderer::create(static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight),
                                                    whyNot);
        if (!pictures) return fail("--screenshot: cannot draw off-screen: " + whyNot);
        // Pictures stay the same from run to run: a fixed level, the best unless asked.
        pictures->renderer().setQuality(render::QualityGovernor::fixedLevel(options.quality));
    }
    std::size_t shotsTaken = 0;
    // Made once: building them every frame would allocate in every frame.
    long frame = 0;
    FrameHooks hooks;
    hooks.input = [&] {
        player.feedInput(frame, time::realNow());
        if (programHooks.input) programHooks.input(scene, frame);
    };
    hooks.deliver = [&] { player.deliver(frame, scene); };
    for (; frame < frames; ++frame) {
        runFrame(scene, options.dt, hooks);
        if (trace) {
            trace->writeFrame(frame, scene);
            if (trace->error() != 0) return traceFailed();
        }
        for (const ScreenshotRequest& request : options.screenshots) {
            if (request.frame != frame) continue;
            std::string error;
            if (!render::writePng(request.path, pictures->draw(scene), pictures->width(), pictures->height(), error))
                return fail(error);
            ++shotsTaken;
        }
        if (player.quitAt(frame) || device::quitRequested()) break;
    }
    if (trace && !trace->flush()) return traceFailed();
    if (shotsTaken < options.screenshots.size())
        return fail("--screenshot: the run ended before every picture asked for was taken");
    return 0;
}

}  // namespace

int runProgram(const std::vector<std::string>& args, const std::string& defaultScene,
               const ProgramHooks& hooks) {
    const std::string usage = usageText() + hooks.usage;
    // A closed pipe is told by EPIPE where it is written to, not by a signal
    // that would end the program before it could finish its run.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const Options options = parseOptions(hooks.takeArgs ? hooks.takeArgs(args) : args);
        if (options.help) {
            std::fputs(usage.c_str(), stdout);
            return 0;
        }
        if (options.version) {
            std::printf("%s\n", hooks.version.empty() ? "swiperun" : hooks.version.c_str());
            return 0;
        }
        log::setEcho(options.log ? log::Echo::Everything : log::Echo::Warnings);
        std::string whyNot;
        const auto assets = AssetSearch::forThisProgram(options.assets, defaultScene).locate(whyNot);
        if (!assets) return fail(whyNot);
        data::setAssetRoot(assets->root);
        log::info("assets: " + assets->root.string() + " (" + assets->origin + ")");
        const std::string scene = (assets->root / defaultScene).string();
        if (!options.headless) return runWindowed(options, scene, hooks);
        return runHeadless(options, scene, hooks);
    } catch (const UsageError& e) {
        return fail(std::string(e.what()) + "\n" + usage);
    } catch (const ScriptError& e) {
        return fail(e.what());
    } catch (const DataError& e) {
        return fail(e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "swiperun: unexpected failure: %s\n", safeForMessage(e.what()).c_str());
        return 1;
    }
}

}  // namespace engine::app
