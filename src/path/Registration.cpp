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
        .field("radius", &CWaypoint::radius)
        .field("iconName", &CWaypoint::iconName)
        .field("delay", &CWaypoint::delay)
        .field("callFunction", &CWaypoint::callFunction)
        .field("callExitFunction", &CWaypoint::callExitFunction)
        .field("newMoverSpeed", &CWaypoint::newMoverSpeed);
    registry.add<CWaypointsHolder>("CWaypointsHolder")
        .field("color", &CWaypointsHolder::color)
        .field("waypoints", &CWaypointsHolder::waypoints)
        .field("colorizeWaypoints", &CWaypointsHolder::colorizeWaypoints);
    registry.add<CWaypointMover>("CWaypointMover")
        .field("waypointsHolder", &CWaypointMover::waypointsHolder)
        .field("followingType", &CWaypointMover::followingType)
        .field("loopingType", &CWaypointMover::loopingType)
        .field("MoveOnWayImmediately", &CWaypointMover::MoveOnWayImmediately)
        .field("ignorePositionAtAxis", &CWaypointMover::ignorePositionAtAxis)
        .field("damping", &CWaypointMover::damping)
        .field("movementSpeed", &CWaypointMover::movementSpeed)
        .field("waypointActivationDistance", &CWaypointMover::waypointActivationDistance)
        .field("numberOfLoops", &CWaypointMover::numberOfLoops)
        .field("preventCollisionDistance", &CWaypointMover::preventCollisionDistance)
        .field("smoothCollisionPreventing", &CWaypointMover::smoothCollisionPreventing)
        .field("dynamicWaypointsUpdate", &CWaypointMover::dynamicWaypointsUpdate)
        .field("currentWaypoint", &CWaypointMover::currentWaypoint)
        .field("direction", &CWaypointMover::direction)
        .field("enable", &CWaypointMover::enable);
    registry.add<GameCameraController>("GameCameraController")
        .field("camera", &GameCameraController::camera).required()
        .field("target", &GameCameraController::target).required()
        .field("defaultPosition", &GameCameraController::defaultPosition)
        .field("slidingPosition", &GameCameraController::slidingPosition)
        .field("slidingTime", &GameCameraController::slidingTime);
}
