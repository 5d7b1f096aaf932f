/*
 * Fills the type registry with the path and camera behaviours: registerPathTypes names the values
 * of two enums, then adds four types, tying a string to each field that data may set and, for many
 * numbers, the range it should lie in. The strings stand apart from the C++ identifiers, so
 * renaming a member leaves its name in the data unchanged. Members left out, such as the mover's
 * velocity, inMove and loopNumber, have no name here and start from their initialisers.
 */
#include "GameRegistration.h"

#include "path/CWaypoint.h"
#include "path/CWaypointMover.h"
#include "path/CWaypointsHolder.h"
#include "path/GameCameraController.h"

#include "engine/scene/TypeRegistry.h"

void registerPathTypes() {
    auto& registry = engine::TypeRegistry::instance();
    engine::registerEnum<FollowType>(
        {{"Simple", FollowType::Simple}, {"Facing", FollowType::Facing}, {"SmoothFacing", FollowType::SmoothFacing}});
    engine::registerEnum<LoopType>({{"Once", LoopType::Once},
                                    {"Cycled", LoopType::Cycled},
                                    {"PingPong", LoopType::PingPong},
                                    {"SeveralTimes", LoopType::SeveralTimes}});

    registry.add<CWaypoint>("CWaypoint")
        .field("color", &CWaypoint::color)
        .field("radius", &CWaypoint::radius, engine::ranges::kLength)
        .field("iconName", &CWaypoint::iconName)
        .field("delay", &CWaypoint::delay, engine::ranges::kSeconds)
        .field("callFunction", &CWaypoint::callFunction)
        .field("callExitFunction", &CWaypoint::callExitFunction)
        .field("newMoverSpeed", &CWaypoint::newMoverSpeed, engine::ranges::kSpeed);
    registry.add<CWaypointsHolder>("CWaypointsHolder")
        .field("color", &CWaypointsHolder::color)
        .field("waypoints", &CWaypointsHolder::waypoints)
        .field("colorizeWaypoints", &CWaypointsHolder::colorizeWaypoints);
    // ignorePositionAtAxis is read through the FieldCodec specialisation for UsedAxis. direction
    // has a test instead of a range, since a range from -1 to 1 would let 0 through.
    registry.add<CWaypointMover>("CWaypointMover")
        .field("waypointsHolder", &CWaypointMover::waypointsHolder)
        .field("followingType", &CWaypointMover::followingType)
        .field("loopingType", &CWaypointMover::loopingType)
        .field("MoveOnWayImmediately", &CWaypointMover::MoveOnWayImmediately)
        .field("ignorePositionAtAxis", &CWaypointMover::ignorePositionAtAxis)
        .field("damping", &CWaypointMover::damping, engine::range(0, 1000))
        .field("movementSpeed", &CWaypointMover::movementSpeed, engine::ranges::kSpeed)
        .field("waypointActivationDistance", &CWaypointMover::waypointActivationDistance, engine::ranges::kLength)
        .field("numberOfLoops", &CWaypointMover::numberOfLoops, engine::range(0, 1000000))
        .field("preventCollisionDistance", &CWaypointMover::preventCollisionDistance, engine::ranges::kLength)
        .field("smoothCollisionPreventing", &CWaypointMover::smoothCollisionPreventing)
        .field("dynamicWaypointsUpdate", &CWaypointMover::dynamicWaypointsUpdate)
        .field("currentWaypoint", &CWaypointMover::currentWaypoint, engine::range(0, 1000000))
        .field(
            "direction", &CWaypointMover::direction, [](int d) { return d == 1 || d == -1; }, "1 or -1")
        .field("enable", &CWaypointMover::enable);
    // required() follows the field it applies to: camera and target, which tick uses in its first
    // statement. A positive slidingTime from the data is counted down although slidingIn never
    // ran: with 0.5, tick calls slidingOut once the frame times add up to half a second.
    registry.add<GameCameraController>("GameCameraController")
        .field("camera", &GameCameraController::camera)
        .required()
        .field("target", &GameCameraController::target)
        .required()
        .field("defaultPosition", &GameCameraController::defaultPosition, engine::ranges::kCoordinate)
        .field("slidingPosition", &GameCameraController::slidingPosition, engine::ranges::kCoordinate)
        .field("slidingTime", &GameCameraController::slidingTime, engine::ranges::kSeconds);
}
