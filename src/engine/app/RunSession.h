// One run of the program, whichever driver shows it: the start-up (seed,
// clock, save store, scene, the program's hooks), the frame's time on a real
// clock, the input script, the trace and the pictures asked for. A driver
// (headless, a desktop window, a browser page) adds its devices and its
// drawing and decides when the run ends.
#pragma once

#include "engine/app/Frame.h"
#include "engine/app/Options.h"
#include "engine/app/ProductIdentity.h"
#include "engine/app/Replay.h"
#include "engine/app/Script.h"
#include "engine/app/ScriptPlayer.h"
#include "engine/app/TraceWriter.h"
#include "engine/core/InputRecorder.h"
#include "engine/scene/Scene.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::app {

// The longest frame the game is told about: after a stall (a dragged window,
// a slow disk) the world takes a short step, not one long enough to carry the
// runner through the floor.
constexpr float kMaxFrameSeconds = 0.05f;

// Real seconds since the last frame to the frame's time.
float frameSeconds(double elapsed);

// What the game adds to the program without the engine knowing the game.
struct ProgramHooks {
    // Takes the game's own flags out of the list and returns the rest; throws
    // UsageError for a bad one.
    std::function<std::vector<std::string>(const std::vector<std::string>&)> takeArgs;
    std::string usage;  // lines appended to the help text
    // Once the scene is loaded, before the first frame.
    std::function<void(Scene&)> sceneLoaded;
    // When a replay is played, after sceneLoaded: the header with the notes
    // the program wrote into it when it was recorded.
    std::function<void(Scene&, const ReplayHeader&)> replayStarts;
    // Every frame in the input step, after scripted input: `frame` counts from 0.
    std::function<void(Scene&, long frame)> input;
};

// All a driver is handed: the command line read, who the program is, the
// scene to play when the command line names none, and the game's hooks.
struct RunSetup {
    Options options;
    ProductIdentity product;
    std::string defaultScene;
    ProgramHooks hooks;
};

// The scene object a replay switches on to say that it is one, where the scene has it.
constexpr std::string_view kReplayBadge = "ReplayBadge";

// Prints "name: message" on standard error and returns exit code 2.
int failRun(const ProductIdentity& product, const std::string& message);

class RunSession {
public:
    explicit RunSession(RunSetup setup);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    const Options& options() const { return setup_.options; }
    const ProductIdentity& product() const { return setup_.product; }
    Scene& scene() { return scene_; }
    int fail(const std::string& message) const { return failRun(setup_.product, message); }

    // The trace named by --trace: a file or standard output. Opened before
    // start(), so what the start-up logs (a damaged save moved aside) is part
    // of frame 0. Returns 0, or the exit code when the file cannot be written.
    int openTrace();
    // The trace into a stream of the driver's.
    void traceTo(std::ostream& out);
    // Reads the --script file (throws ScriptError); its commands are played
    // from the first frame on, on a screen of the product's size.
    void loadScript();
    // Reads the --replay file (throws ScriptError, also for a replay of
    // another version): its input is played instead of the devices', from
    // its seed and the save it started from, which the run keeps in memory
    // and never writes.
    void loadReplay();
    bool replaying() const { return replay_.has_value(); }
    // The last frame in which the script still does something (-1: none).
    long lastScriptFrame() const { return player_ ? player_->lastFrame() : -1; }

    // Seeds the random generator, resets the clock, opens the save store (the
    // --save-dir folder, else `defaultSaveDir`), loads the scene and tells the
    // program's hooks. Throws DataError.
    void start(const std::filesystem::path& defaultSaveDir);
    // The save folder of a desktop: $XDG_DATA_HOME/<saveFolder>, else ~/.local/share/<saveFolder>.
    std::filesystem::path userSaveDirectory() const;
    // The driver's devices: fed in each frame's input step after the script,
    // before the program's hook; delivered after the script's clicks.
    void setDevices(FrameHooks devices);

    // Counts from 0: the frame that step() runs next, and during it.
    long frame() const { return frame_; }
    // True once --frames frames have run.
    bool framesDone() const { return setup_.options.frames && frame_ >= *setup_.options.frames; }
    // The frame's time from a real clock read at `now` seconds: a 60th of a
    // second for the first frame, then what passed, capped.
    float realFrameSeconds(double now);
    // What the real clock said passed before the current frame, uncapped
    // (0 for the first frame): what the quality governor measures.
    double lastRealSeconds() const { return lastRealSeconds_; }
    // The frame's time a script or replay gives for the current frame, else `measured`.
    float scriptedSeconds(float measured) { return player_ ? player_->frameSeconds(frame_, measured) : measured; }
    // What this run's input has been so far, and the header that plays it
    // again; none while a replay plays.
    const InputRecorder* recording() const { return replay_ ? nullptr : &recorder_; }
    const ReplayHeader& replayHeader() const { return header_; }
    // Runs the current frame, `seconds` long, and writes its trace line.
    // False when the trace could not be written (traceFailure() says how to end).
    bool step(float seconds);
    // The script asked to quit at the frame just run.
    bool scriptQuits() const { return player_ && player_->quitAt(frame_); }
    void advance() { recorder_.setFrame(++frame_); }

    // Calls `take` for each picture asked for at the current frame, in the
    // order given, until one returns false; counts those taken.
    template <class Take>
    bool takeScreenshots(Take&& take) {
        for (const ScreenshotRequest& request : setup_.options.screenshots) {
            if (request.frame != frame_) continue;
            if (!take(request)) return false;
            ++screenshotsTaken_;
        }
        return true;
    }
    // -1 when none is asked for.
    long lastScreenshotFrame() const;
    bool allScreenshotsTaken() const { return screenshotsTaken_ >= setup_.options.screenshots.size(); }

    // Sends on what the trace still holds; false when a line was lost.
    bool finishTrace();
    // The exit code of a run whose trace failed: a reader that has gone
    // (`--trace - | head`) ends the run as if it were done; any other lost
    // line makes the trace a lie and the run a failure.
    int traceFailure() const;

private:
    RunSetup setup_;
    std::optional<ScriptPlayer> player_;
    std::optional<Replay> replay_;
    ReplayHeader header_;
    InputRecorder recorder_;
    std::ofstream traceFile_;
    std::unique_ptr<TraceWriter> trace_;
    Scene scene_;
    FrameHooks devices_;
    FrameHooks hooks_;
    long frame_ = 0;
    double lastClock_ = 0.0;
    double lastRealSeconds_ = 0.0;
    std::size_t screenshotsTaken_ = 0;
};

}  // namespace engine::app
