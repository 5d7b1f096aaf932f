// Tiny paths built in code: a holder with waypoint children, a moving object
// that records the messages it receives, and frames in the game's order.
#pragma once

#include "path/CWaypointMover.h"
#include "path/CWaypointsHolder.h"

#include "engine/app/Frame.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pathtest {

// Answers every name, so a test sees each message the follower sends.
class MessageRecorder : public engine::BehaviourOf<MessageRecorder> {
public:
    std::vector<std::string> received;
    std::function<void(std::string_view)> onMessage;

    // Stores the name before calling onMessage, so the callback finds its own message already last
    // in received. The view is copied into a string, since it need not outlive the call.
    bool receive(std::string_view name, engine::SceneObject) override {
        received.emplace_back(name);
        if (onMessage) onMessage(name);
        return true;
    }
};

// The constructor is not explicit and each argument has a default, so a list of points can mix
// bare positions with full specs.
struct WaypointSpec {
    WaypointSpec(engine::Vec3 position_ = engine::Vec3(0.0f), std::string callFunction_ = {},
                 std::string callExitFunction_ = {}, float delay_ = 0.0f, float newMoverSpeed_ = 0.0f)
        : position(position_),
          callFunction(std::move(callFunction_)),
          callExitFunction(std::move(callExitFunction_)),
          delay(delay_),
          newMoverSpeed(newMoverSpeed_) {}

    engine::Vec3 position;
    std::string callFunction;
    std::string callExitFunction;
    float delay;
    float newMoverSpeed;
};

class PathTest : public ::testing::Test {
protected:
    PathTest() {
        engine::time::reset();
        engine::time::setScale(1.0f);
        logId_ = engine::log::addListener([this](engine::log::Level level, std::string_view line) {
            if (level == engine::log::Level::Warning) warnings.emplace_back(line);
        });
    }
    ~PathTest() override {
        // Taken off before the members go: warnings is destroyed ahead of scene, so a warning
        // logged while the scene is torn down would otherwise be written to a dead vector through
        // the captured this.
        engine::log::removeListener(logId_);
        engine::time::setScale(1.0f);
    }

    CWaypointsHolder& makePath(const std::string& name, const std::vector<WaypointSpec>& points) {
        const engine::SceneObject root = scene.createObject(name);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const engine::SceneObject child = scene.createObject(name + "_wp" + std::to_string(i), root);
            child.setPosition(points[i].position);
            auto& wp = child.addBehaviour<CWaypoint>();
            wp.callFunction = points[i].callFunction;
            wp.callExitFunction = points[i].callExitFunction;
            wp.delay = points[i].delay;
            wp.newMoverSpeed = points[i].newMoverSpeed;
        }
        // Added last, so the holder never exists without its waypoints in place and filled in.
        return root.addBehaviour<CWaypointsHolder>();
    }

    // Three waypoints 3 apart along z, each announcing itself on arrival and exit.
    CWaypointsHolder& straightPath(const std::string& name = "Path", int count = 3) {
        // Three points give z = 0, 3 and 6; at makeMover's half unit a frame, a leg takes about
        // six frames.
        std::vector<WaypointSpec> points;
        for (int i = 0; i < count; ++i)
            points.push_back(
                {{0.0f, 0.0f, 3.0f * static_cast<float>(i)}, "arrive" + std::to_string(i), "exit" + std::to_string(i)});
        return makePath(name, points);
    }

    // A Facing follower at 0.5 units a frame, started on waypoint 0.
    CWaypointMover& makeMover(CWaypointsHolder& path) {
        // A second call replaces runner and recorder, so arrivals() then reports on the newest
        // runner only; the earlier one stays in the scene.
        runner = scene.createObject("Runner");
        recorder = &runner.addBehaviour<MessageRecorder>();
        auto& mover = runner.addBehaviour<CWaypointMover>();
        mover.waypointsHolder = engine::Ref<CWaypointsHolder>(&path);
        mover.followingType = FollowType::Facing;
        mover.movementSpeed = 30.0f;
        mover.MoveOnWayImmediately = true;
        mover.enable = true;
        return mover;
    }

    void frame(float seconds = 1.0f / 60.0f) { engine::app::runFrame(scene, seconds); }
    void frames(int count, float seconds = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) frame(seconds);
    }

    // Frames until `done` holds; false when it never did within `maxFrames`.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 600) {
        // The condition is asked before each frame, so nothing runs if it already holds. It is
        // asked once more on return, so it must give the same answer twice without side effects.
        // The default limit of 600 frames is ten seconds of game time.
        for (int i = 0; i < maxFrames && !done(); ++i) frame();
        return done();
    }

    std::vector<std::string> arrivals() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the front, so this keeps "arrive0"
        // and drops "exit0". recorder is null until makeMover has run.
        for (const std::string& m : recorder->received)
            if (m.rfind("arrive", 0) == 0) out.push_back(m);
        return out;
    }

    engine::Scene scene;
    engine::SceneObject runner;
    MessageRecorder* recorder = nullptr;
    std::vector<std::string> warnings;

private:
    int logId_ = 0;
};

}  // namespace pathtest
