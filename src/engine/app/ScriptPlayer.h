// Plays a parsed script into a run: pointer tracks, keys and device state
// before a frame's gestures are recognised, clicks and key presses in the
// frame's delivery step.
#pragma once

#include "engine/app/Script.h"
#include "engine/input/KeyboardInput.h"
#include "engine/scene/Scene.h"

#include <vector>

namespace engine::app {

class ScriptPlayer {
public:
    ScriptPlayer(const Script& script, Vec2 screenSize);

    void feedInput(long frame, float time, Scene& scene);
    void deliver(long frame, Scene& scene);
    // The frame's time the script gives from `frame` on, else `otherwise`;
    // frames are asked in order.
    float frameSeconds(long frame, float otherwise);
    bool quitAt(long frame) const { return quitFrame_ >= 0 && frame >= quitFrame_; }
    // The last frame in which the script still does something (-1: none).
    long lastFrame() const { return lastFrame_; }

    // A swipe is a pointer track over this many frames after its press.
    static constexpr int kSwipeMoveFrames = 3;

private:
    static void click(Scene& scene, const std::string& name);

    struct PointerEvent {
        long frame;
        int id;
        PointerAction action;
        Vec2 position;
    };
    std::vector<PointerEvent> pointer_;
    struct FrameTime {
        long frame;
        float seconds;
    };
    std::vector<FrameTime> times_;
    std::size_t nextTime_ = 0;
    float seconds_ = 0.0f;
    std::vector<ScriptCommand> commands_;  // everything but pointer tracks and times
    Vec2 screen_;
    input::KeyboardInput keys_;
    std::size_t nextPointer_ = 0;
    std::size_t nextInput_ = 0;
    std::size_t nextDeliver_ = 0;
    long lastFrame_ = -1;
    long quitFrame_ = -1;
};

}  // namespace engine::app
