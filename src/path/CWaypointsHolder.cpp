#include "path/CWaypointsHolder.h"

#include "engine/scene/Scene.h"

void CWaypointsHolder::initialize() { gatherWaypoints(); }

// A piece copied at a hand-over gathers its path in that frame, while its
// objects are being switched on, rather than in the next one.
void CWaypointsHolder::onEnabled() { gatherWaypoints(); }

void CWaypointsHolder::gatherWaypoints() {
    if (!waypoints.empty()) return;
    const engine::SceneObject self = object();
    // The list has one slot per direct child; waypoints beyond that (nested
    // deeper than one per child) have no slot and are left out.
    waypoints.resize(self.childCount());
    std::size_t filled = 0;
    collectWaypoints(self, filled);
}

// Depth first in sibling order, leaving out switched-off branches.
void CWaypointsHolder::collectWaypoints(engine::SceneObject from, std::size_t& filled) {
    if (filled == waypoints.size() || !from.activeSelf()) return;
    for (engine::Behaviour* b : from.behaviours()) {
        if (auto* waypoint = engine::behaviourCast<CWaypoint>(b)) {
            waypoints[filled++] = engine::Ref<CWaypoint>(waypoint);
            if (filled == waypoints.size()) return;
        }
    }
    for (std::size_t i = 0; i < from.childCount(); ++i) collectWaypoints(from.childAt(i), filled);
}

void CWaypointsHolder::drawDebugGizmos() {
    for (int i = 0; i + 1 < count(); ++i) {
        CWaypoint* from = at(i);
        CWaypoint* to = at(i + 1);
        if (!from || !to) continue;
        if (colorizeWaypoints) to->color = color;
    }
}

CWaypoint* CWaypointsHolder::at(int i) const {
    if (i < 0 || i >= count()) return nullptr;
    return waypoints[static_cast<std::size_t>(i)].get();
}
