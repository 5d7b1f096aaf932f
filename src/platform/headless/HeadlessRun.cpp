/*
 * Plays a session without a window and turns its outcome into an exit code. Script, replay and
 * trace are prepared before the session starts; each pass of the loop then steps one frame, takes
 * the pictures due and advances. Failures return early through the session.
 */
#include "platform/headless/HeadlessRun.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/input/Gestures.h"
#include "platform/offscreen/OffscreenPictures.h"

#include <algorithm>
#include <memory>

namespace platform {

using namespace engine;
using namespace engine::app;

namespace {

constexpr long kFramesWithoutScript = 600;

}  // namespace

int runHeadless(const RunSetup& setup) {
    RunSession session(setup);
    const Options& options = session.options();
    session.loadScript();
    session.loadReplay();
    if (const int failed = session.openTrace()) return failed;
    session.start(session.userSaveDirectory());
    // Nothing draws a run without pictures: its bones need no poses.
    if (options.screenshots.empty()) session.scene().extension<AnimationSystem>().setPosesShown(false);

    // A set count wins. Otherwise a script or replay runs just past its last frame: 120 gives 122,
    // so the loop still plays frame 121.
    long frames = options.frames                                   ? *options.frames
                  : options.script.empty() && !session.replaying() ? kFramesWithoutScript
                                                                   : session.lastScriptFrame() + 2;

    // Pictures are drawn off-screen; a run asked for one goes on long enough to take it.
    std::unique_ptr<OffscreenPictures> pictures;
    if (!options.screenshots.empty()) {
        const long lastShot = session.lastScreenshotFrame();
        // The loop stops before frame() reaches the count, so a set count of 100 cannot take
        // picture 100. Without one, a picture at 700 stretches 600 frames to 701.
        if (options.frames && lastShot >= frames)
            return session.fail("--screenshot: frame " + std::to_string(lastShot) + " lies past the run's " +
                                std::to_string(frames) + " frames");
        frames = std::max(frames, lastShot + 1);
        std::string whyNot;
        pictures = OffscreenPictures::create(session.product().screen, session.options().quality, whyNot);
        if (!pictures) return session.fail("--screenshot: cannot draw off-screen: " + whyNot);
    }
    std::string pictureError;
    for (; session.frame() < frames; session.advance()) {
        if (!session.step(session.scriptedSeconds(options.dt))) return session.traceFailure();
        // `pictures` is null when no screenshots were asked for, so this callback may run only for
        // a requested one.
        const bool taken = session.takeScreenshots([&](const ScreenshotRequest& request) {
            return pictures->take(session.scene(), request.path, pictureError);
        });
        if (!taken) return session.fail(pictureError);
        // Leaving here still passes the checks below: quitting before a requested picture ends in
        // an error.
        if (session.scriptQuits() || device::quitRequested()) break;
    }
    if (!session.finishTrace()) return session.traceFailure();
    if (!session.allScreenshotsTaken())
        return session.fail("--screenshot: the run ended before every picture asked for was taken");
    return 0;
}

}  // namespace platform
