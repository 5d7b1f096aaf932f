/*
 * Checks how a waypoint holder fills its list from the objects below it, and what becomes of that
 * list when waypoints are destroyed, painted or followed by a mover. The tests build a small
 * hierarchy, run a frame so that the holder gathers its waypoints, and look at the slots. Changes
 * meant to affect the gathering must come before that frame, changes to the finished list after
 * it.
 */
#include "PathTestScene.h"

namespace {

using pathtest::PathTest;

class CWaypointsHolderTest : public PathTest {};

// Turns the slots into names, so that order and gaps show in one comparison.
std::vector<std::string> slotNames(const CWaypointsHolder& holder) {
    std::vector<std::string> names;
    for (const auto& slot : holder.waypoints) names.push_back(slot ? slot.object().name() : "<empty>");
    return names;
}

TEST_F(CWaypointsHolderTest, GathersChildWaypointsInSiblingOrder) {
    CWaypointsHolder& holder = straightPath("Path", 3);
    // Reordering by position or creation would both be faults; sibling order is the travel order.
    holder.object().childAt(0).setPosition({0.0f, 0.0f, 50.0f});
    frame();
    EXPECT_EQ(slotNames(holder), (std::vector<std::string>{"Path_wp0", "Path_wp1", "Path_wp2"}));
}

TEST_F(CWaypointsHolderTest, ListFilledInDataIsKept) {
    CWaypointsHolder& holder = straightPath("Path", 3);
    CWaypoint* last = holder.object().childAt(2).behaviour<CWaypoint>();
    // Set before the first frame: a list that already has entries is left as it is, so the other
    // two children stay out.
    holder.waypoints = {engine::Ref<CWaypoint>(last)};
    frame();
    EXPECT_EQ(slotNames(holder), (std::vector<std::string>{"Path_wp2"}));
}

// The list has a slot for each of the 4 children, but the inactive one is passed over and the rest
// move up. Slot 1 therefore holds Path_wp2, and slot 3 is left over.
TEST_F(CWaypointsHolderTest, InactiveChildLeavesTheLastSlotEmpty) {
    CWaypointsHolder& holder = straightPath("Path", 4);
    holder.object().childAt(1).setActive(false);
    frame();
    EXPECT_EQ(slotNames(holder), (std::vector<std::string>{"Path_wp0", "Path_wp2", "Path_wp3", "<empty>"}));
}

// The number of slots matches the direct children, A and B, while waypoints are collected from the
// root downwards: Path, A1, B. Two slots take the first two, and B finds no place.
TEST_F(CWaypointsHolderTest, WaypointOnTheHolderAndNestedOnesComeInHierarchyOrder) {
    const engine::SceneObject root = scene.createObject("Path");
    root.addBehaviour<CWaypoint>();
    const engine::SceneObject a = scene.createObject("A", root);
    const engine::SceneObject a1 = scene.createObject("A1", a);
    a1.addBehaviour<CWaypoint>();
    const engine::SceneObject b = scene.createObject("B", root);
    b.addBehaviour<CWaypoint>();
    auto& holder = root.addBehaviour<CWaypointsHolder>();
    frame();
    EXPECT_EQ(slotNames(holder), (std::vector<std::string>{"Path", "A1"}));
}

TEST_F(CWaypointsHolderTest, DestroyedWaypointShowsAsEmptySlot) {
    CWaypointsHolder& holder = straightPath("Path", 3);
    frame();
    scene.destroy(holder.object().childAt(1));
    frame();
    EXPECT_EQ(slotNames(holder), (std::vector<std::string>{"Path_wp0", "<empty>", "Path_wp2"}));
    // An emptied slot and an index past either end of the list all give null, and the slots after
    // a gap keep their index.
    EXPECT_EQ(holder.at(1), nullptr);
    EXPECT_EQ(holder.at(3), nullptr);
    EXPECT_EQ(holder.at(-1), nullptr);
}

TEST_F(CWaypointsHolderTest, ColourisingPaintsEveryWaypointButTheFirst) {
    CWaypointsHolder& holder = straightPath("Path", 5);
    frame();
    const engine::ColorRGBA own{0.2f, 0.3f, 0.4f, 1.0f};
    holder.at(0)->color = own;
    holder.color = {1.0f, 0.0f, 0.0f, 0.5f};
    // Painting goes by pairs of neighbours and colours the second of each, so slot 0 keeps its own
    // colour.
    holder.drawDebugGizmos();
    EXPECT_EQ(holder.at(0)->color, own);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(holder.at(i)->color, holder.color) << i;
}

TEST_F(CWaypointsHolderTest, ColouringSkipsPairsWithAnEmptySlotAndCanBeOff) {
    CWaypointsHolder& holder = straightPath("Path", 4);
    frame();
    holder.waypoints[1] = {};
    holder.color = {1.0f, 0.0f, 0.0f, 0.5f};
    const engine::ColorRGBA white{};
    // Of the pairs 0-1, 1-2 and 2-3 only the last is complete, so just slot 3 is painted.
    holder.drawDebugGizmos();
    EXPECT_EQ(holder.at(2)->color, white);  // its pair with slot 1 is skipped
    EXPECT_EQ(holder.at(3)->color, holder.color);

    CWaypointsHolder& plain = straightPath("Plain", 3);
    frame();
    plain.colorizeWaypoints = false;
    plain.drawDebugGizmos();
    EXPECT_EQ(plain.at(2)->color, white);
}

TEST_F(CWaypointsHolderTest, PathCopiedThisFrameGathersWhenAFollowerAsks) {
    CWaypointsHolder& holder = straightPath("Piece", 3);
    frame();
    const engine::SceneObject piece = scene.createTemplate("PieceTemplate");
    for (int i = 0; i < 2; ++i) {
        const engine::SceneObject c = scene.createObject("wp" + std::to_string(i), piece);
        // Placed 5 units to the side, so that the target's x tells which path the mover has taken.
        c.setPosition({5.0f, 0.0f, 2.0f * static_cast<float>(i)});
        c.addBehaviour<CWaypoint>();
    }
    piece.addBehaviour<CWaypointsHolder>();
    const engine::SceneObject copy = scene.instantiate(piece);
    auto* copied = copy.behaviour<CWaypointsHolder>();
    ASSERT_NE(copied, nullptr);

    CWaypointMover& mover = makeMover(holder);
    frame();
    mover.waypointsHolder = engine::Ref<CWaypointsHolder>(copied);
    mover.reset();
    EXPECT_EQ(mover.targetPosition, (engine::Vec3{5.0f, 0.0f, 0.0f}));
    ASSERT_EQ(copied->count(), 2);
    // The copy must list its own children, not those of the template.
    EXPECT_EQ(copied->at(1)->object().parent(), copy);
}

}  // namespace
