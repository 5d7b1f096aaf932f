// An ordered path of waypoints. Unless the scene data lists them, the holder
// gathers the waypoints found below it, one slot per direct child.
#pragma once

#include "path/CWaypoint.h"

#include "engine/scene/Ref.h"

#include <vector>

class CWaypointsHolder : public engine::BehaviourOf<CWaypointsHolder> {
public:
    engine::ColorRGBA color{0.0f, 1.0f, 0.0f, 0.5f};
    std::vector<engine::Ref<CWaypoint>> waypoints;
    bool colorizeWaypoints = true;

    void initialize() override;
    void onEnabled() override;

    // Fills an empty list from the waypoints below the holder; a filled list
    // stays as it is. A follower handed a path that has not started yet (a
    // piece copied this very frame) gathers it early through this.
    void gatherWaypoints();

    // The editor's view of the path. Drawing itself is left to tools; what
    // remains is that a colourised path paints its waypoints after the first
    // in its own colour.
    void drawDebugGizmos();

    int count() const { return static_cast<int>(waypoints.size()); }
    // The waypoint in slot i, or null for an empty slot or an index out of range.
    CWaypoint* at(int i) const;

private:
    void collectWaypoints(engine::SceneObject from, std::size_t& filled);
};
