#include "path/CWaypointsHolder.h"

#include "engine/scene/Scene.h"

void CWaypointsHolder::initialize() { gatherWaypoints(); }

void CWaypointsHolder::gatherWaypoints() {
    if (!waypoints.empty()) return;
    const engine::SceneObject self = object();
    waypoints.resize(self.childCount());
    const std::vector<CWaypoint*> found = self.behavioursInChildren<CWaypoint>();
    // The list has one slot per direct child; waypoints beyond that (nested
    // deeper than one per child) have no slot and are left out.
    const std::size_t n = std::min(found.size(), waypoints.size());
    for (std::size_t i = 0; i < n; ++i) waypoints[i] = engine::Ref<CWaypoint>(found[i]);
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
