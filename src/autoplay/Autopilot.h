// The self-playing mode: a pilot that plays through the player's own inputs
// only. It presses the title's buttons, reads the course ahead and swipes and
// tilts in time, waits for the result to settle and taps it away, and starts
// again, so the game runs as an attract mode. It can be told to miss actions
// now and then, to show what accidents do.
#pragma once

#include "autoplay/AutoplayOptions.h"
#include "autoplay/CourseLookahead.h"
#include "autoplay/PilotFinger.h"

#include "engine/scene/Scene.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class Autopilot {
public:
    // Seconds the pilot waits on a ready title before pressing its button.
    static constexpr float kTitleWait = 1.0f;
    // Seconds it reads a settled result before tapping it away.
    static constexpr float kResultWait = 3.0f;

    // Draws its own generator's seed from the shared one, so a run with a
    // given seed makes the same mistakes every time.
    explicit Autopilot(const AutoplayOptions& options);

    // Once per frame, in the input step.
    void input(engine::Scene& scene);

    // The mode the pilot is playing or about to start.
    GameMode mode(const GameController& gc) const;

    // One swipe the course asks for, with the times (seconds from now) at
    // which its effect may come, the one that suits best, and what it is.
    struct Stroke {
        CourseFeature::Kind kind;
        engine::SceneObject source;
        float earliest = 0.0f;
        float latest = 0.0f;
        float best = 0.0f;
    };
    // The most urgent first. Strokes due at the same time come in one order
    // whatever order they were found in and whichever standard library sorts
    // them, or a replay recorded in one build would part in the other.
    static void orderStrokes(std::vector<Stroke>& strokes);

private:
    void onTitle(engine::Scene& scene, GameController& gc);
    void onResult(engine::Scene& scene, GameController& gc);
    void onRun(engine::Scene& scene, GameController& gc);
    void planStrokes(const GameController& gc, float speed, float frame);
    void steer(const GameController& gc, float speed);
    float jumpTime(const GameController& gc) const;
    // Rolls the mistake dice once per thing; true when the pilot acts on it.
    // A miss is logged with `what`, or quietly when it is empty (pickups).
    bool decide(engine::SceneObject source, const std::string& what);
    bool decided(engine::SceneObject source) const;
    void reportOnce(engine::SceneObject source, const std::string& line);
    void forgetCourse();

    AutoplayOptions options_;
    std::mt19937 random_;
    PilotFinger finger_;
    CourseLookahead lookahead_;

    struct Decision {
        engine::SceneObject source;
        bool act;
    };
    std::vector<Decision> decisions_;
    std::vector<engine::SceneObject> reported_;
    std::vector<engine::SceneObject> hurdles_;  // things to be jumped, not dodged
    std::vector<Stroke> strokes_;

    GameScene lastScene_ = GameScene::INITIALIZE;
    float titleReadyAt_ = -1.0f;
    bool titlePressed_ = false;
    bool lockedLogged_ = false;
    float settledAt_ = -1.0f;
    bool resultTapped_ = false;
    float jumpEffectAt_ = -1.0f;  // game clock at which the pilot's last jump began
};
