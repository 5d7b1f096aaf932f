#include "autoplay/CourseLookahead.h"

#include "course/ItemBehaviour.h"
#include "engine/physics/Physics.h"
#include "game/GameController.h"
#include "path/CWaypointMover.h"
#include "path/CWaypointsHolder.h"

#include <algorithm>
#include <array>
#include <cmath>

using engine::SceneObject;
using engine::Vec3;

namespace {

// How far the line reaches back from the runner, so that a thing beside or
// just behind the figure still has a place on it.
constexpr float kBehind = 5.0f;

Vec3 flat(Vec3 v) { return {v.x, 0.0f, v.z}; }

struct Box {
    Vec3 centre;
    std::array<Vec3, 3> half;  // half axes in world space
};

// The collider's volume as a box around it (a sphere or capsule by its
// bounding box), with the object's scale and turn: `m` is the object's
// matrix to the world, `position` its world position.
Box boxOf(const glm::mat4& m, Vec3 position, const engine::Collider* collider) {
    Vec3 centre = position;
    Vec3 extent{0.5f};
    if (collider) {
        centre = Vec3(m * glm::vec4(collider->center, 1.0f));
        switch (collider->shape) {
        case engine::ColliderShape::Box: extent = collider->size * 0.5f; break;
        case engine::ColliderShape::Sphere: extent = Vec3(collider->radius); break;
        case engine::ColliderShape::Capsule: {
            extent = Vec3(collider->radius);
            const float along = std::max(collider->radius, collider->height * 0.5f);
            if (collider->direction == engine::Axis::X) extent.x = along;
            else if (collider->direction == engine::Axis::Y) extent.y = along;
            else extent.z = along;
            break;
        }
        }
    }
    Box box;
    box.centre = centre;
    box.half = {Vec3(m * glm::vec4(extent.x, 0.0f, 0.0f, 0.0f)), Vec3(m * glm::vec4(0.0f, extent.y, 0.0f, 0.0f)),
                Vec3(m * glm::vec4(0.0f, 0.0f, extent.z, 0.0f))};
    return box;
}

float spread(const Box& box, Vec3 axis) {
    float sum = 0.0f;
    for (const Vec3& h : box.half) sum += std::fabs(glm::dot(h, axis));
    return sum;
}

}  // namespace

std::string CourseLookahead::pieceOf(SceneObject object) {
    SceneObject at = object;
    while (at && at.parent()) at = at.parent();
    return at ? at.name() : std::string();
}

CourseLookahead::Projection CourseLookahead::project(Vec3 point) const {
    Projection best;
    const Vec3 q = flat(point);
    for (std::size_t i = 0; i + 1 < line_.size(); ++i) {
        const Vec3 a = flat(line_[i].position);
        const Vec3 d = flat(line_[i + 1].position) - a;
        const float length = glm::length(d);
        if (length < 1e-4f) continue;
        const Vec3 forward = d / length;
        const float t = std::clamp(glm::dot(q - a, forward), 0.0f, length);
        const Vec3 closest = a + forward * t;
        const float distance = glm::length(q - closest);
        if (distance < best.distance) {
            best.distance = distance;
            best.along = line_[i].along + t;
            best.forward = forward;
            best.right = {forward.z, 0.0f, -forward.x};
            best.lateral = glm::dot(q - closest, best.right);
        }
    }
    return best;
}

void CourseLookahead::addWaypoint(SceneObject object, const std::string& message, float along) {
    CourseFeature f;
    if (message == "CornerLeft") f.kind = CourseFeature::Kind::TurnLeft;
    else if (message == "CornerRight") f.kind = CourseFeature::Kind::TurnRight;
    else if (message == "Sliding") f.kind = CourseFeature::Kind::Slide;
    else return;
    f.source = object;
    f.start = f.end = along;
    features_.push_back(f);
}

namespace {

// Whether a walk down from `top` that enters only objects passing `open`
// reaches `object` (`top` itself is not asked).
template <class Open>
bool reached(SceneObject object, SceneObject top, Open open) {
    for (SceneObject at = object; !(at == top); at = at.parent())
        if (!at || !open(at)) return false;
    return true;
}

}  // namespace

void CourseLookahead::gather(PieceContents& contents) {
    contents.version = contents.piece.scene()->structureVersion();
    contents.things.clear();
    contents.paths.clear();
    // The things in the order of the walk that reads them: each object before
    // its children, the children last first.
    std::vector<SceneObject>& open = open_;
    open.assign(1, contents.piece);
    while (!open.empty()) {
        const SceneObject object = open.back();
        open.pop_back();
        const std::size_t children = object.childCount();
        for (std::size_t i = 0; i < children; ++i) open.push_back(object.childAt(i));
        Thing thing;
        thing.object = object;
        for (engine::Behaviour* b : object.behaviours()) {
            if (!thing.collider) thing.collider = engine::behaviourCast<engine::Collider>(b);
            if (!thing.body) thing.body = engine::behaviourCast<engine::RigidBody>(b);
            thing.item = thing.item || engine::behaviourCast<ItemBehaviour>(b);
        }
        if (!thing.collider && !thing.item) continue;
        thing.obstacle = object.tag() == "Jama";
        thing.fall = object.name() == "Fall";
        contents.things.push_back(thing);
    }
    // The paths in the order of a search for one: each object before its
    // children, the children first first.
    std::vector<SceneObject>& stack = open_;
    stack.assign(1, contents.piece);
    while (!stack.empty()) {
        const SceneObject object = stack.back();
        stack.pop_back();
        if (auto* path = object.behaviour<CWaypointsHolder>()) contents.paths.push_back(path);
        for (std::size_t i = object.childCount(); i-- > 0;) stack.push_back(object.childAt(i));
    }
}

// Pieces are read every frame and change their tree seldom: what they hold
// is gathered once and read again only when the scene's tree has changed.
CourseLookahead::PieceContents& CourseLookahead::contentsOf(SceneObject piece) {
    const std::uint64_t version = piece.scene()->structureVersion();
    for (PieceContents& c : pieces_) {
        if (!(c.piece == piece)) continue;
        if (c.version != version) gather(c);
        return c;
    }
    PieceContents& c = pieces_[nextPiece_];
    nextPiece_ = (nextPiece_ + 1) % pieces_.size();
    c.piece = piece;
    gather(c);
    return c;
}

// The first path below the piece, as SceneObject::behaviourInChildren finds it.
const CWaypointsHolder* CourseLookahead::pathOf(SceneObject piece) {
    const engine::Scene& scene = *piece.scene();
    // The search enters an object that is active, or lies in a template.
    const auto searched = [&scene](SceneObject o) { return o.activeInHierarchy() || scene.isTemplate(o); };
    if (!searched(piece)) return nullptr;
    for (const CWaypointsHolder* path : contentsOf(piece).paths)
        if (reached(path->object(), piece, [&](SceneObject o) { return o.activeSelf() && searched(o); })) return path;
    return nullptr;
}

void CourseLookahead::addThings(SceneObject piece, Vec3 carrier) {
    if (!piece || !piece.activeInHierarchy()) return;
    const engine::Scene& scene = *piece.scene();
    for (Thing& thing : contentsOf(piece).things) {
        const SceneObject object = thing.object;
        if (!reached(object, piece, [](SceneObject o) { return o.activeInHierarchy(); })) continue;
        const engine::Collider* collider = thing.collider;
        CourseFeature f;
        if (collider && !collider->isTrigger && thing.obstacle) f.kind = CourseFeature::Kind::Obstacle;
        else if (collider && thing.fall) f.kind = CourseFeature::Kind::FallZone;
        else if (thing.item) f.kind = CourseFeature::Kind::Pickup;
        else continue;

        if (!scene.poseUnchangedSince(object, thing.mark)) {
            thing.mark = scene.poseMark();
            thing.world = object.localToWorld();
            if (!collider) thing.position = object.position();
        }
        const Box box = boxOf(thing.world, thing.position, collider);
        const Projection p = project(box.centre);
        const float across = spread(box, p.right);
        if (p.distance > kOffTheWay + across) continue;
        const float along = spread(box, p.forward);
        f.source = object;
        f.start = p.along - along;
        f.end = p.along + along;
        f.left = p.lateral - across;
        f.right = p.lateral + across;
        const float height = spread(box, engine::math::kUp);
        f.top = box.centre.y + height - carrier.y;
        f.bottom = box.centre.y - height - carrier.y;
        if (thing.body) f.approach = -glm::dot(thing.body->velocity(), p.forward);
        features_.push_back(f);
    }
}

std::vector<CourseLookahead::KnownPoint>& CourseLookahead::pointsOf(const CWaypointsHolder& path) {
    for (PathPoints& p : paths_)
        if (p.path == &path && p.holder == path.object()) return p.points;
    PathPoints& p = paths_[nextPath_];
    nextPath_ = (nextPath_ + 1) % paths_.size();
    p.path = &path;
    p.holder = path.object();
    p.points.clear();
    return p.points;
}

Vec3 CourseLookahead::positionOf(SceneObject object, KnownPoint& known) {
    const engine::Scene& scene = *object.scene();
    if (!(known.object == object) || !scene.poseUnchangedSince(object, known.mark)) {
        known.object = object;
        known.mark = scene.poseMark();
        known.position = object.position();
    }
    return known.position;
}

void CourseLookahead::read(const GameController& gc) {
    // Another game, perhaps of another scene: nothing gathered is its.
    if (&gc != gatheredFor_) {
        gatheredFor_ = &gc;
        pieces_ = {};
        paths_ = {};
    }
    features_.clear();
    line_.clear();
    const CWaypointMover* mover = gc.player.behaviour<CWaypointMover>();
    const CWaypointsHolder* holder = mover ? mover->waypointsHolder.get() : nullptr;
    if (!holder || mover->currentWaypoint < 0) return;
    activationDistance_ = mover->waypointActivationDistance;

    const Vec3 carrier = gc.player.position();
    Vec3 heading = flat(gc.player.forward());
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : Vec3(0.0f, 0.0f, 1.0f);
    line_.push_back({carrier - heading * kBehind, -kBehind});
    line_.push_back({carrier, 0.0f});

    // A waypoint's message goes out once the carrier is within the
    // activation distance of it.
    auto follow = [&](const CWaypointsHolder& path, int from) {
        std::vector<KnownPoint>& known = pointsOf(path);
        known.resize(static_cast<std::size_t>(path.count()));
        for (int i = from; i < path.count(); ++i) {
            const CWaypoint* wp = path.at(i);
            if (!wp) continue;
            Vec3 at = positionOf(wp->object(), known[static_cast<std::size_t>(i)]);
            at.y = carrier.y;
            const float along = line_.back().along + glm::length(flat(at - line_.back().position));
            line_.push_back({at, along});
            const float sent = along - activationDistance_;
            addWaypoint(wp->object(), wp->callFunction, sent);
            addWaypoint(wp->object(), wp->callExitFunction, sent);
        }
    };
    follow(*holder, mover->currentWaypoint);
    // The next piece's path takes over at its second waypoint; its first
    // counts as reached at the hand-over without sending anything.
    if (gc.nextParts)
        if (const auto* next = pathOf(gc.nextParts)) follow(*next, 1);

    for (SceneObject piece : {gc.oldParts, gc.currentParts, gc.nextParts}) addThings(piece, carrier);
    runnerLateral_ = gc.character ? project(gc.character.position()).lateral : 0.0f;
}
