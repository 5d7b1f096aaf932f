/*
 * These tests check how the course grows as a chain of an old, a current and a next piece.
 * SetNextParts2() places the first neighbour of the start piece, and SetNextParts() then moves the
 * chain on by one and adds a new next piece. Most tests make these calls by hand and look at the
 * piece just added: its name, place, turn, pickups and obstacles. The last one lets a real run
 * trigger the hand-over. Stage data and game mode have to be set before a piece is added, because
 * they shape it.
 */
#include "support/GameFixture.h"

#include <set>

using engine::SceneObject;

namespace {

std::vector<PieceSpec> namedPieces(int count, int items = 1, int obstacles = 1) {
    std::vector<PieceSpec> pieces;
    for (int i = 0; i < count; ++i) {
        PieceSpec spec;
        spec.name = "P" + std::to_string(i);
        spec.items = items;
        spec.obstacles = obstacles;
        pieces.push_back(spec);
    }
    return pieces;
}

// Counts the entries that are switched on; a piece carries all its pickups and obstacles and shows
// only some of them.
int activeCount(const std::vector<SceneObject>& list) {
    int n = 0;
    for (SceneObject o : list) n += o.activeSelf() ? 1 : 0;
    return n;
}

}  // namespace

// The title screen with the start piece in place: the chain as a run finds it.
class CourseAssemblyTest : public GameFixture {
protected:
    void ready(const std::vector<PieceSpec>& pieces, GameMode mode = GameMode::EASY) {
        rebuild(pieces);
        seedSave(4);
        frames(2);
        // Set before the caller adds any piece, as the mode decides whether that piece shows an
        // obstacle.
        gc->gameMode = mode;
    }
    // Shifts the chain once and lets the frame end, as the hand-over does.
    void shift() {
        // The frame after the call matters: a dropped piece is gone only once the frame has ended,
        // and tests count the live pieces straight after.
        gc->SetNextParts();
        frame();
    }
    // Needs a next piece in place, so SetNextParts2() must have run with a stage that is not
    // empty.
    const PartsInfo& nextInfo() const { return *gc->nextParts.behaviour<PartsInfo>(); }
};

// The sum is brought into the range from 0 up to but not including 360: 270 + 90 gives 0, 180 +
// 270 gives 90, and 10 - 20 gives 350 instead of -10.
TEST(PieceYawTest, YawOfTheNextPieceWrapsIntoOneTurn) {
    struct Case {
        float yaw;
        float angle;
        float expected;
    };
    for (const Case c : {Case{270, 90, 0}, Case{0, -90, 270}, Case{90, 0, 90}, Case{180, 270, 90}, Case{10, -20, 350}})
        EXPECT_FLOAT_EQ(GameController::pieceYaw(c.yaw, c.angle), c.expected) << c.yaw << " + " << c.angle;
}

// The first neighbour is P1, not P0, and the order wraps from P3 back to P0.
TEST_F(CourseAssemblyTest, FixedStageTakesPiecesInOrderAfterTheCursor) {
    ready(namedPieces(4));
    std::vector<std::string> names;
    gc->SetNextParts2();
    names.push_back(gc->nextParts.name());
    for (int i = 0; i < 5; ++i) {
        shift();
        names.push_back(gc->nextParts.name());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"P1(Clone)", "P2(Clone)", "P3(Clone)", "P0(Clone)", "P1(Clone)", "P2(Clone)"}));
}

TEST_F(CourseAssemblyTest, FixedStageWithOnePieceRepeatsIt) {
    ready(namedPieces(1));
    gc->SetNextParts2();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gc->nextParts.name(), "P0(Clone)");
        shift();
    }
}

TEST_F(CourseAssemblyTest, RandomStageDrawsEveryEntryAndNoOther) {
    ready(namedPieces(3));
    gc->stageData->Mode = StageData::mode::RANDOM;
    gc->SetNextParts2();
    std::set<std::string> seen;
    // If the draws are even, the chance that 200 of them miss a given piece of three is (2/3)^200,
    // practically zero. Comparing whole sets also catches a piece that should not be there.
    for (int i = 0; i < 200; ++i) {
        shift();
        seen.insert(gc->nextParts.name());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"P0(Clone)", "P1(Clone)", "P2(Clone)"}));
}

// A piece starts at the exit of the one before it, and its yaw adds that piece's joint angle.
// Pieces are 20 units long, so the starts run z = 20, z = 40, then x = 20 at z = 40, while the yaw
// goes 0, 90, 180.
TEST_F(CourseAssemblyTest, PiecesJoinAtTheExitTurnedByTheJointAngle) {
    PieceSpec corner;
    corner.name = "Corner";
    corner.nextJointAngle = 90.0f;
    ready({corner});
    gc->SetNextParts2();
    EXPECT_TRUE(engine::math::nearlyEqual(gc->nextParts.position(), {0.0f, 0.0f, 20.0f}));
    EXPECT_NEAR(gc->nextParts.localEulerAngles().y, 0.0f, 1e-3f);
    shift();
    EXPECT_TRUE(engine::math::nearlyEqual(gc->nextParts.position(), {0.0f, 0.0f, 40.0f}, 1e-3f));
    EXPECT_NEAR(gc->nextParts.localEulerAngles().y, 90.0f, 1e-3f);
    shift();
    // Yaw 90 points the piece's forward along +x.
    EXPECT_TRUE(engine::math::nearlyEqual(gc->nextParts.position(), {20.0f, 0.0f, 40.0f}, 1e-3f));
    EXPECT_NEAR(gc->nextParts.localEulerAngles().y, 180.0f, 1e-3f);
    shift();
    shift();
    // Four corners make a full turn, which rounding may report as 359.9999 instead of 0. The small
    // offset before the remainder brings both readings close to 0.
    EXPECT_NEAR(std::fmod(gc->nextParts.localEulerAngles().y + 1e-3f, 360.0f), 0.0f, 1e-2f);
}

TEST_F(CourseAssemblyTest, EveryNewPieceGetsExactlyOnePickup) {
    struct Case {
        int items;
        int expected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{5, 1}}) {
        SCOPED_TRACE(c.items);
        ready(namedPieces(1, c.items, 0));
        gc->SetNextParts2();  // the start piece's neighbour too
        EXPECT_EQ(activeCount(nextInfo().itemList), c.expected);
        shift();
        EXPECT_EQ(activeCount(nextInfo().itemList), c.expected);
    }
}

TEST_F(CourseAssemblyTest, ObstaclesDependOnTheModeButNeverFollowTheStartPiece) {
    struct Case {
        GameMode mode;
        bool always;
        bool never;
    };
    // NORMAL is left out because there the obstacle is up to chance; it has its own test below.
    // Each piece holds three obstacles, so the expected 1 also shows that they are not all
    // switched on.
    const Case cases[] = {{GameMode::NONE, false, true},     {GameMode::TUTORIAL, false, true},
                          {GameMode::EASY, false, true},     {GameMode::HARD, true, false},
                          {GameMode::INFINITE, true, false}, {GameMode::INFINITE2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ready(namedPieces(1, 1, 3), c.mode);
        gc->SetNextParts2();
        EXPECT_EQ(activeCount(nextInfo().jamaList), 0);
        // Repeated so that an obstacle placed by chance would be likely to show up.
        for (int i = 0; i < 10; ++i) {
            shift();
            EXPECT_EQ(activeCount(nextInfo().jamaList), c.always ? 1 : 0);
        }
    }
}

TEST_F(CourseAssemblyTest, NormalModePutsAnObstacleOnAboutOnePieceInThree) {
    ready(namedPieces(1, 1, 2), GameMode::NORMAL);
    gc->SetNextParts2();
    int withObstacle = 0;
    const int pieces = 300;
    for (int i = 0; i < pieces; ++i) {
        shift();
        const int active = activeCount(nextInfo().jamaList);
        // With at most one per piece, the sum is the number of pieces that have an obstacle.
        ASSERT_LE(active, 1);
        withObstacle += active;
    }
    // One in three of 300 is about 100. The bounds of 60 and 150 are wide enough that chance alone
    // hardly ever crosses them.
    EXPECT_GT(withObstacle, pieces / 5);
    EXPECT_LT(withObstacle, pieces / 2);
}

TEST_F(CourseAssemblyTest, AShiftKeepsThreePiecesAndDropsTheOneBehind) {
    ready(namedPieces(2));
    gc->SetNextParts2();
    // These handles are kept to follow the two pieces down the chain; a handle reads as false once
    // its piece is destroyed. The start piece survives the first shift as the old piece and goes
    // with the second.
    SceneObject start = gc->currentParts;
    SceneObject first = gc->nextParts;
    shift();
    EXPECT_EQ(gc->oldParts, start);
    EXPECT_EQ(gc->currentParts, first);
    EXPECT_EQ(livePieces(), 3);
    shift();
    EXPECT_FALSE(start);
    EXPECT_TRUE(first);
    EXPECT_EQ(livePieces(), 3);
    shift();
    EXPECT_FALSE(first);
    EXPECT_EQ(livePieces(), 3);
}

TEST_F(CourseAssemblyTest, AShiftHandsTheRunnerTheNewPathWithItsDamping) {
    std::vector<PieceSpec> pieces = namedPieces(2);
    pieces[0].damping = 12.0f;
    pieces[1].damping = 30.0f;
    ready(pieces);
    gc->SetNextParts2();  // P1 (damping 30) follows the start piece
    shift();
    EXPECT_EQ(mover().waypointsHolder.get(), gc->currentParts.behaviourInChildren<CWaypointsHolder>());
    EXPECT_EQ(mover().currentWaypoint, 0);
    EXPECT_FLOAT_EQ(mover().damping, 30.0f);
    // With boost on, the damping taken over is doubled: the piece now entered is P0 with 12, so 24
    // is expected.
    boostToggle().setValue(true);
    shift();
    EXPECT_FLOAT_EQ(mover().damping, 24.0f);
}

// Both ways of choosing must cope with an empty list, where there is no entry to step to or draw.
// The next piece stays unset and only the start piece is alive.
TEST_F(CourseAssemblyTest, AnEmptyStageAddsNoPiece) {
    ready(namedPieces(1));
    gc->stageData->partsList.clear();
    gc->SetNextParts2();
    EXPECT_FALSE(gc->nextParts);
    gc->stageData->Mode = StageData::mode::RANDOM;
    gc->SetNextParts2();
    EXPECT_FALSE(gc->nextParts);
    EXPECT_EQ(livePieces(), 1);
}

TEST_F(CourseAssemblyTest, TheRunnerRunsOntoTheNextPieceByItself) {
    rebuild({PieceSpec{}});
    startRun(GameMode::EASY);
    SceneObject start = gc->currentParts;
    // Both handles are taken before running, because the hand-over moves these pieces to other
    // places in the chain.
    SceneObject first = gc->nextParts;
    // 20 units at 10 per second: the hand-over waypoint comes after about 2 s.
    runUntil([&] { return gc->currentParts == first; }, 200);
    EXPECT_EQ(gc->currentParts, first);
    EXPECT_EQ(gc->oldParts, start);
    EXPECT_TRUE(gc->nextParts);
    EXPECT_EQ(mover().waypointsHolder.get(), first.behaviourInChildren<CWaypointsHolder>());
}
