/*
 * Moves its object along the waypoints of a holder. Each enabled tick checks for obstacles,
 * refreshes the target if asked to, handles arrival at or departure from a waypoint, and then
 * moves the object. Arrival picks the next index and stores its position in targetPosition, which
 * the movement step heads for; an index of -1 means the path is over. The speed exists twice:
 * movementSpeed is the one in use, initialMovementSpeed the base that collision slowing is worked
 * out from and returns to.
 */
#include "path/CWaypointMover.h"

#include "game/GameController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"

#include <string>

void engine::FieldCodec<UsedAxis>::read(const nlohmann::json& j, UsedAxis& out, FieldReader& r) {
    if (!j.is_object()) r.fail("an object {\"x\": bool, \"y\": bool, \"z\": bool}");
    for (auto it = j.begin(); it != j.end(); ++it) {
        // An axis missing from the object keeps the value it already had in out.
        bool* flag = it.key() == "x" ? &out.x : it.key() == "y" ? &out.y : it.key() == "z" ? &out.z : nullptr;
        r.push(it.key());
        // The flag is dereferenced on the next line, so this relies on fail not returning.
        if (!flag) r.fail("no member other than \"x\", \"y\" and \"z\"");
        FieldCodec<bool>::read(it.value(), *flag, r);
        r.pop();
    }
}

CWaypoint* CWaypointMover::waypointAt(int index) const {
    CWaypointsHolder* holder = waypointsHolder.get();
    if (!holder) return nullptr;
    // A path copied this frame has not gathered its waypoints yet.
    holder->gatherWaypoints();
    return holder->at(index);
}

int CWaypointMover::waypointCount() const {
    CWaypointsHolder* holder = waypointsHolder.get();
    if (!holder) return 0;
    holder->gatherWaypoints();
    return holder->count();
}

// Removes the ignored axes from the journey by copying the object's own coordinate: at (1, 5, 2)
// with target (4, 0, 9) and y ignored, the target becomes (4, 5, 9). The copy is taken at the
// moment of the call and does not follow later movement.
void CWaypointMover::substituteIgnoredAxes() {
    const engine::Vec3 own = object().position();
    if (ignorePositionAtAxis.x) targetPosition.x = own.x;
    if (ignorePositionAtAxis.y) targetPosition.y = own.y;
    if (ignorePositionAtAxis.z) targetPosition.z = own.z;
}

void CWaypointMover::initialize() {
    if (auto* body = object().behaviour<engine::RigidBody>()) body->freezeRotation = true;
    // Saved before the first collision check can scale the working speed.
    initialMovementSpeed = movementSpeed;
    if (CWaypoint* first = waypointAt(0)) {
        if (MoveOnWayImmediately) object().setPosition(first->position());
        targetPosition = first->position();
        substituteIgnoredAxes();
    }
}

void CWaypointMover::tick() {
    if (!enable) return;

    // The distance is tested first because preventCollision divides by it.
    const bool blocked = preventCollisionDistance > 0.0f && preventCollision();

    if (dynamicWaypointsUpdate) {
        if (CWaypoint* target = waypointAt(currentWaypoint); target && targetPosition != target->position()) {
            targetPosition = target->position();
            // Faces the waypoint's true position, before ignored axes are replaced.
            object().lookAt(targetPosition);
            substituteIgnoredAxes();
        }
    }

    // A mover without a path has nowhere to go; it waits like one at the end of its path.
    const bool held =
        blocked || currentWaypoint < 0 || !(delayTillTime < engine::time::now()) || suspended || waypointCount() == 0;
    if (held) {
        inMove = false;
    } else {
        inMove = true;
        // The object still moves in the tick it arrives; a delay or path end set by arrive takes
        // hold from the next one.
        if (glm::distance(object().position(), targetPosition) < waypointActivationDistance) arrive();
        else leave();
        follow(engine::time::delta());
    }

    // Runs for a held mover too, but not for a disabled one.
    placeBackdrop();
}

bool CWaypointMover::preventCollision() {
    const engine::Vec3 origin = object().position();
    engine::SweepHit hit;
    if (!engine::physics::capsuleCast(scene(), origin, origin, 0.5f, object().forward(), preventCollisionDistance,
                                      engine::physics::kDefaultLayers, hit)) {
        movementSpeed = initialMovementSpeed;
        return false;
    }
    if (!smoothCollisionPreventing) return true;
    const float d = glm::distance(origin, hit.point);
    // With base speed 10 and a check distance of 4, an obstacle 2 away gives 10 * 2 / 4 = 5. The
    // stopping speed is 10 / 4 = 2.5, so the mover counts as blocked once the obstacle is closer
    // than 1.
    movementSpeed = initialMovementSpeed * d / preventCollisionDistance;
    return movementSpeed < initialMovementSpeed / preventCollisionDistance;
}

void CWaypointMover::arrive() {
    if (CWaypoint* reached = waypointAt(currentWaypoint)) {
        if (reached->delay > 0.0f) delayTillTime = engine::time::now() + reached->delay;
        // Copied: the receiver may replace the path this waypoint belongs to.
        const std::string message = reached->callFunction;
        if (!message.empty()) scene().sendNamedMessage(object(), message);
    }

    // The receivers may have handed over a new path and reset: read afresh.
    if (CWaypoint* reached = waypointAt(currentWaypoint); reached && reached->newMoverSpeed > 0.0f)
        movementSpeed = initialMovementSpeed = reached->newMoverSpeed;

    // If a receiver has just called reset, the index is 0 here and a forward mover goes on to
    // waypoint 1.
    previousWaypoint = currentWaypoint;
    currentWaypoint += direction;

    const int count = waypointCount();
    if (currentWaypoint > count - 1 || currentWaypoint < 0) {
        switch (loopingType) {
        case LoopType::Once: currentWaypoint = -1; break;
        case LoopType::Cycled: currentWaypoint = 0; break;
        case LoopType::PingPong:
            // Undoes the step and turns round: on a path of four, index 3 became 4, returns to 3,
            // and the next arrival leads to 2.
            currentWaypoint -= direction;
            direction = -direction;
            break;
        case LoopType::SeveralTimes:
            // With numberOfLoops 2 and loopNumber at 0 the path restarts twice, so it is run three
            // times in all.
            if (loopNumber < numberOfLoops) {
                currentWaypoint = 0;
                ++loopNumber;
            } else {
                currentWaypoint = -1;
            }
            break;
        }
    }

    if (currentWaypoint >= 0 && currentWaypoint < count) {
        if (CWaypoint* next = waypointAt(currentWaypoint)) {
            targetPosition = next->position();
            substituteIgnoredAxes();
        } else {
            // Steps back to the last index, so that a missing waypoint is tried again on the next
            // arrival.
            currentWaypoint -= direction;
            engine::log::warn("Waypoint is missed in " + waypointsHolder.object().name());
        }
    }

    callExitFunction = true;
}

// Sends the exit message once per arrival, as arrive sets the flag and this clears it. It goes out
// only while the object is still within the activation distance of the waypoint it is leaving.
void CWaypointMover::leave() {
    CWaypoint* left = waypointAt(previousWaypoint);
    if (!left || left->callExitFunction.empty() || !callExitFunction) return;
    if (!(glm::distance(object().position(), left->position()) < waypointActivationDistance)) return;
    callExitFunction = false;
    const std::string message = left->callExitFunction;
    scene().sendNamedMessage(object(), message);
}

void CWaypointMover::follow(float dt) {
    const engine::SceneObject self = object();
    switch (followingType) {
    case FollowType::Simple:
        self.setPosition(engine::math::smoothDamp(self.position(), targetPosition, velocity, movementSpeed, dt));
        break;
    case FollowType::Facing:
        self.lookAt(targetPosition);
        self.translateLocal({0.0f, 0.0f, movementSpeed * dt});
        break;
    case FollowType::SmoothFacing: {
        const engine::Vec3 toTarget = targetPosition - self.position();
        // Standing on the target gives no direction to face; keep the current one.
        if (glm::length(toTarget) > 1e-6f) {
            const engine::Quat facing = engine::math::lookRotation(toTarget);
            // The turn covers a share of the remaining angle: 0.02 s at damping 5 gives a tenth.
            // The clamp keeps a long frame from turning past the target.
            self.setRotation(engine::math::slerp(self.rotation(), facing, engine::math::clamp01(dt * damping)));
        }
        self.translateLocal({0.0f, 0.0f, movementSpeed * dt});
        break;
    }
    }
}

void CWaypointMover::placeBackdrop() const {
    const GameController* gc = GameController::GetInstance();
    if (!gc) return;
    const engine::Vec3 own = object().position();
    // Keeps earthObj under the mover, 30 below the character: at character height 2 it sits at
    // -28.
    gc->earthObj.setPosition({own.x, gc->character.position().y - 30.0f, own.z});
}

// Starts the path over, but direction, previousWaypoint, loopNumber and any running delay keep
// their values.
void CWaypointMover::reset() {
    if (CWaypoint* first = waypointAt(0)) {
        if (MoveOnWayImmediately) object().setPosition(first->position());
        targetPosition = first->position();
    }
    suspended = false;
    currentWaypoint = 0;
}

// Moves the object whatever MoveOnWayImmediately says. It then stands on its target, so the next
// free tick normally counts as an arrival and sends that waypoint's message again.
void CWaypointMover::ReturnToPreviousWaypoint() {
    currentWaypoint = previousWaypoint;
    if (CWaypoint* back = waypointAt(currentWaypoint)) {
        object().setPosition(back->position());
        targetPosition = back->position();
    }
}

// Both speeds change together; otherwise the next collision check would bring back the old one.
void CWaypointMover::ChangeWaypointMoverSpeed(float newSpeed) { movementSpeed = initialMovementSpeed = newSpeed; }

void CWaypointMover::Suspend(bool state) { suspended = state; }

// Holds the state of the last enabled tick, so disabling the mover does not turn it false.
bool CWaypointMover::isMoving() const { return inMove; }
