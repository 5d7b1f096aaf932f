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
    bool quitAt(long frame) const { return quitFrame_ >= 0 && frame >= quitFrame_; }
    // The last frame in which the script still does something (-1: none).
    long lastFrame() const { return lastFrame_; }

    // A swipe is a pointer track over this many frames after its press.
    static constexpr int kSwipeMoveFrames = 3;

private:
    struct PointerEvent {
        long frame;
        int id;
        PointerAction action;
        Vec2 position;
    };
    std::vector<PointerEvent> pointer_;
    std::vector<ScriptCommand> commands_;  // everything but pointer tracks
    Vec2 screen_;
    input::KeyboardInput keys_;
    std::size_t nextPointer_ = 0;
    std::size_t nextInput_ = 0;
    std::size_t nextDeliver_ = 0;
    long lastFrame_ = -1;
    long quitFrame_ = -1;
};

}  // namespace engine::app
