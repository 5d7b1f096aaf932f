/*
 * Unrolls a script once, on construction, into pointer events, frame times and the remaining
 * commands, then plays them back frame by frame. Each list is walked by cursors that only move
 * forward, so frames must be asked for in rising order, and an entry whose frame was skipped still
 * plays at the next call. feedInput and deliver walk the same command list with separate cursors,
 * each acting on its own kinds and passing over the rest.
 */
#include "engine/app/ScriptPlayer.h"

#include "engine/core/Log.h"
#include "engine/input/Gestures.h"
#include "engine/ui/Widgets.h"

#include <algorithm>

namespace engine::app {

namespace {
// Swipes and raw pointers are different fingers, so scripts can mix them.
constexpr int kRawPointer = 0;
constexpr int kSwipePointer = 1;
}  // namespace

ScriptPlayer::ScriptPlayer(const Script& script, Vec2 screenSize) : screen_(screenSize) {
    const Vec2 centre = screenSize * 0.5f;
    for (const ScriptCommand& c : script.commands) {
        lastFrame_ = std::max(lastFrame_, c.frame);
        if (c.kind == CommandKind::Swipe) {
            // A swipe of 90 pixels at frame 10 presses at the centre in frame 10, moves to 30, 60
            // and 90 pixels out in frames 11 to 13, and lifts at 90 in frame 14.
            pointer_.push_back({c.frame, kSwipePointer, PointerAction::Down, centre});
            for (int step = 1; step <= kSwipeMoveFrames; ++step) {
                const Vec2 at = centre + c.direction * (c.pixels * static_cast<float>(step) / kSwipeMoveFrames);
                pointer_.push_back({c.frame + step, kSwipePointer, PointerAction::Move, at});
            }
            pointer_.push_back(
                {c.frame + kSwipeMoveFrames + 1, kSwipePointer, PointerAction::Up, centre + c.direction * c.pixels});
            lastFrame_ = std::max(lastFrame_, c.frame + kSwipeMoveFrames + 1);
        } else if (c.kind == CommandKind::Pointer) {
            // A script's own fingers and a swipe's keep apart; a replay names
            // the finger it recorded.
            pointer_.push_back({c.frame, c.pointerId == 0 ? kRawPointer : c.pointerId, c.action, c.position});
        } else if (c.kind == CommandKind::FrameTime) {
            for (std::size_t i = 0; i < c.times.size(); ++i)
                times_.push_back({c.frame + static_cast<long>(i), c.times[i]});
            // Three times given at frame 5 cover frames 5 to 7, hence the minus one.
            lastFrame_ = std::max(lastFrame_, c.frame + static_cast<long>(c.times.size()) - 1);
        } else {
            // The earliest quit wins, whatever order the commands come in.
            if (c.kind == CommandKind::Quit && (quitFrame_ < 0 || c.frame < quitFrame_)) quitFrame_ = c.frame;
            commands_.push_back(c);
        }
    }
    // A swipe reaches into later frames, so its events can lie behind those of the next command.
    // The sort must be stable: events of one frame keep the script's order, such as a press before
    // its release.
    std::stable_sort(pointer_.begin(), pointer_.end(),
                     [](const PointerEvent& a, const PointerEvent& b) { return a.frame < b.frame; });
}

float ScriptPlayer::frameSeconds(long frame, float otherwise) {
    for (; nextTime_ < times_.size() && times_[nextTime_].frame <= frame; ++nextTime_)
        seconds_ = times_[nextTime_].seconds;
    // `otherwise` serves only until the first scripted time is reached; after that the last one
    // read holds on.
    return nextTime_ > 0 ? seconds_ : otherwise;
}

void ScriptPlayer::feedInput(long frame, float time, Scene& scene) {
    GestureService& gestures = GestureService::instance();
    for (; nextPointer_ < pointer_.size() && pointer_[nextPointer_].frame <= frame; ++nextPointer_) {
        const PointerEvent& e = pointer_[nextPointer_];
        switch (e.action) {
        case PointerAction::Down: gestures.pointerDown(e.id, e.position, time); break;
        case PointerAction::Move: gestures.pointerMove(e.id, e.position, time); break;
        case PointerAction::Up: gestures.pointerUp(e.id, e.position, time); break;
        // Cancel ends every pointer at once, so the event's own id and position go unused.
        case PointerAction::Cancel: gestures.cancelAll(time); break;
        }
    }
    for (; nextInput_ < commands_.size() && commands_[nextInput_].frame <= frame; ++nextInput_) {
        const ScriptCommand& c = commands_[nextInput_];
        if (c.kind == CommandKind::Tilt) device::setAcceleration(c.tilt);
        else if (c.kind == CommandKind::Back) device::setBackKeyDown(c.down);
        else if (c.kind == CommandKind::Key && c.down) keys_.keyDown(c.key);
        else if (c.kind == CommandKind::Key) keys_.keyUp(c.key);
        else if (c.kind == CommandKind::Click && c.inInputStep) click(scene, c.name);
    }
    // Runs after the loop above, so key changes of this frame are already in keys_.
    keys_.feed(scene, gestures, screen_, time);
}

void ScriptPlayer::click(Scene& scene, const std::string& name) {
    if (!clickControl(scene, name)) log::warn("click: no active button or switch named " + name);
}

void ScriptPlayer::deliver(long frame, Scene& scene) {
    for (; nextDeliver_ < commands_.size() && commands_[nextDeliver_].frame <= frame; ++nextDeliver_) {
        const ScriptCommand& c = commands_[nextDeliver_];
        if (c.kind == CommandKind::Click && !c.inInputStep) click(scene, c.name);
    }
    keys_.deliver(scene);
}

}  // namespace engine::app
