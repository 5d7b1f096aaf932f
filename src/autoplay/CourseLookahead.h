// What the self-playing mode sees of the course around the runner: the way
// ahead as a line through the runner's path and the next piece's path, and
// the things on it (corner and slide waypoints, obstacles, fall zones,
// pickups), each placed along that line and across it.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CWaypointsHolder;
class GameController;
namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

struct CourseFeature {
    enum class Kind { TurnLeft, TurnRight, Slide, Obstacle, FallZone, Pickup };

    Kind kind = Kind::Obstacle;
    engine::SceneObject source;  // the waypoint's or the thing's object
    // Metres along the way from the runner's carrier (negative: behind it).
    // For a waypoint both are where its message will be sent.
    float start = 0.0f;
    float end = 0.0f;
    // Metres across the way, right positive, from the line of the path.
    float left = 0.0f;
    float right = 0.0f;
    // Heights of its top and bottom above the carrier.
    float top = 0.0f;
    float bottom = 0.0f;
    // Speed at which it comes toward the runner by itself (a rolling barrel).
    float approach = 0.0f;
};

class CourseLookahead {
public:
    // Things farther than this from the line are not on the way.
    static constexpr float kOffTheWay = 4.0f;

    // Reads the course of `gc`'s runner; empty while no path is being run.
    void read(const GameController& gc);

    const std::vector<CourseFeature>& features() const { return features_; }
    // Where the runner's figure is across the way.
    float runnerLateral() const { return runnerLateral_; }
    // The piece a feature belongs to, for reports.
    static std::string pieceOf(engine::SceneObject object);

private:
    struct Vertex {
        engine::Vec3 position;
        float along;
    };
    struct Projection {
        float along = 0.0f;
        float lateral = 0.0f;
        float distance = 1e30f;
        engine::Vec3 forward{0.0f, 0.0f, 1.0f};
        engine::Vec3 right{1.0f, 0.0f, 0.0f};
    };

    // An object of a piece that may be one of the things on the way.
    struct Thing {
        engine::SceneObject object;
        const engine::Collider* collider = nullptr;  // the first on the object
        const engine::RigidBody* body = nullptr;     // the first on the object
        bool item = false;
        bool obstacle = false;  // tagged as one
        bool fall = false;      // named as a fall zone
        // Its matrix to the world and position, as of `mark`.
        engine::Scene::PoseMark mark;
        glm::mat4 world{1.0f};
        engine::Vec3 position{0.0f};
    };
    // A waypoint's position, as of `mark`.
    struct KnownPoint {
        engine::SceneObject object;
        engine::Scene::PoseMark mark;
        engine::Vec3 position{0.0f};
    };
    // The positions of a path's waypoints, slot by slot.
    struct PathPoints {
        const CWaypointsHolder* path = nullptr;
        engine::SceneObject holder;
        std::vector<KnownPoint> points;
    };
    // What the look ahead reads of a piece, as of a version of the scene's tree.
    struct PieceContents {
        engine::SceneObject piece;
        std::uint64_t version = 0;
        std::vector<Thing> things;
        std::vector<const CWaypointsHolder*> paths;
    };

    Projection project(engine::Vec3 point) const;
    void addWaypoint(engine::SceneObject object, const std::string& message, float along);
    void addThings(engine::SceneObject piece, engine::Vec3 carrier);
    const CWaypointsHolder* pathOf(engine::SceneObject piece);
    PieceContents& contentsOf(engine::SceneObject piece);
    void gather(PieceContents& contents);
    std::vector<KnownPoint>& pointsOf(const CWaypointsHolder& path);
    static engine::Vec3 positionOf(engine::SceneObject object, KnownPoint& known);

    std::vector<Vertex> line_;
    std::vector<CourseFeature> features_;
    // The piece behind, the one run on, the one ahead, and room for the next;
    // the paths of the one run on and the one ahead, and room.
    std::array<PieceContents, 4> pieces_;
    std::size_t nextPiece_ = 0;
    std::array<PathPoints, 3> paths_;
    std::size_t nextPath_ = 0;
    const GameController* gatheredFor_ = nullptr;
    std::vector<engine::SceneObject> open_;  // the walk's own, kept between uses
    float runnerLateral_ = 0.0f;
    float activationDistance_ = 1.0f;
};
