// Moves its object along a waypoint path: steers to one waypoint at a time,
// waits, changes speed and sends the waypoints' arrival and exit messages to
// the object it moves. The runner's carrier runs the course on one of these.
#pragma once

#include "path/CWaypointsHolder.h"

#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

enum class FollowType { Simple = 0, Facing = 1, SmoothFacing = 2 };
enum class LoopType { Once = 0, Cycled = 1, PingPong = 2, SeveralTimes = 3 };

// Axes on which a new target keeps the moving object's own coordinate.
struct UsedAxis {
    bool x = false;
    bool y = true;
    bool z = false;
    bool operator==(const UsedAxis&) const = default;
};

template <>
struct engine::FieldCodec<UsedAxis> {
    static void read(const nlohmann::json& j, UsedAxis& out, FieldReader& r);
};

class CWaypointMover : public engine::BehaviourOf<CWaypointMover> {
public:
    engine::Ref<CWaypointsHolder> waypointsHolder;
    FollowType followingType = FollowType::Simple;
    LoopType loopingType = LoopType::Once;
    bool MoveOnWayImmediately = false;
    UsedAxis ignorePositionAtAxis;
    float damping = 3.0f;
    float movementSpeed = 5.0f;
    float waypointActivationDistance = 1.0f;
    int numberOfLoops = 0;
    float preventCollisionDistance = 0.0f;
    bool smoothCollisionPreventing = false;
    bool dynamicWaypointsUpdate = false;
    int currentWaypoint = 0;
    int direction = 1;
    engine::Vec3 velocity{0.0f};
    engine::Vec3 targetPosition{0.0f};
    float delayTillTime = 0.0f;
    int loopNumber = 1;
    bool inMove = false;
    bool suspended = false;
    int previousWaypoint = 0;
    float initialMovementSpeed = 0.0f;
    // The exit message of the waypoint reached last is still to be sent.
    bool callExitFunction = false;
    // Master switch: while off the mover does nothing at all.
    bool enable = false;

    void initialize() override;
    void tick() override;

    void reset();
    void ReturnToPreviousWaypoint();
    void ChangeWaypointMoverSpeed(float newSpeed);
    void Suspend(bool state);
    bool isMoving() const;

private:
    CWaypoint* waypointAt(int index) const;
    int waypointCount() const;
    void substituteIgnoredAxes();
    bool preventCollision();
    void arrive();
    void leave();
    void follow(float dt);
    void placeBackdrop() const;
};
