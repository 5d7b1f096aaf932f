/*
 * Puts the autopilot at the controls of the game fixture and judges it by the log lines, the
 * recorded triggers, the controller's scene and the number of accidents. A course test lays its
 * pieces with course(), adds boxes to the templates, begins with startRun(), installs a pilot with
 * fly() and then steps frames through pilotFrame(), which also updates the counters. Other tests
 * begin at the title or the result window and check which mode is started and how long the pilot
 * waits. The order of strokes is tested directly, without running frames.
 */
#include "support/GameFixture.h"

#include "autoplay/Autopilot.h"
#include "course/ItemBehaviour.h"
#include "course/RollingBarrel.h"
#include "input/InputController.h"

#include "engine/app/Frame.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Binding.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>

namespace {

using engine::SceneObject;
using engine::Vec3;

// The game fixture with the swipe input in it and the pilot at the controls:
// every frame the pilot gets its input step, as the program gives it.
class AutopilotTest : public GameFixture {
protected:
    // The base set-up comes first, because addControls() works on the scene and the result window
    // inherited from GameFixture.
    void SetUp() override {
        GameFixture::SetUp();
        addControls();
    }

    // Needed once per built scene: SetUp() calls it for the first one and course() again after
    // rebuilding.
    void addControls() {
        scene.createObject("Input").addBehaviour<InputController>();
        // The main scene's result window is a tap control itself.
        engine::Binding tap;
        // The window is its own target, so a click on it reaches ResultController::receive() under
        // the name "tapWindow".
        tap.target = resultWindow;
        tap.operation = "tapWindow";
        resultWindow.addBehaviour<engine::Button>().onClick.push_back(tap);
    }

    // Replaces the course, so it has to come before any box is added to startTemplate or
    // pieceTemplates and before startRun().
    void course(const std::vector<PieceSpec>& pieces) {
        rebuild(pieces);
        addControls();
    }

    // Installs a new pilot and drops the former one with whatever it remembered, which also works
    // in the middle of a run. With mistakes at 0 the pilot acts on what it meets, with 1 it lets
    // everything pass; an empty mode leaves the choice on the title to the pilot.
    void fly(float mistakes = 0.0f, std::optional<GameMode> mode = std::nullopt, bool boost = false) {
        AutoplayOptions options;
        options.enabled = true;
        options.mistakes = mistakes;
        options.mode = mode;
        options.boost = boost;
        pilot = std::make_unique<Autopilot>(options);
    }

    // Steps one frame with the pilot's input hooked in, then gathers the log and updates the
    // counters. fly() must have been called before, since the hook uses the pilot without a test.
    void pilotFrame() {
        engine::app::FrameHooks hooks;
        hooks.input = [&] { pilot->input(scene); };
        engine::app::runFrame(scene, kFrame, hooks);
        collectTrace();
        const bool accident = gc->scene == GameScene::HITWALL1 || gc->scene == GameScene::FALL1;
        // Counts the change into an accident scene, not the frames spent there: thirty frames of
        // HITWALL1 add one.
        if (accident && lastScene != gc->scene) ++accidents;
        lastScene = gc->scene;
        strongestTilt = std::max(strongestTilt, std::fabs(engine::device::acceleration().x));
    }
    // Rounds to the nearest whole frame, so a quotient that comes out as 599.99 still gives 600
    // frames.
    void pilotFor(float seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) pilotFrame();
    }
    // Returns the number of frames stepped until the condition held, counted from 1, or -1 when
    // the time ran out. The condition is tested after a frame, so 0 cannot come back and callers
    // check for a result above 0.
    int pilotUntil(const std::function<bool()>& done, float seconds) {
        const long limit = std::lround(seconds / kFrame);
        for (int i = 1; i <= limit; ++i) {
            pilotFrame();
            if (done()) return i;
        }
        return -1;
    }
    // Compares whole lines, so the expected text must match the log to the last character.
    int count(const std::string& line) const {
        return static_cast<int>(std::count(logLines.begin(), logLines.end(), line));
    }
    // rfind() with position 0 can match at the start of the line alone, which makes this a prefix
    // test for swipes in any direction.
    int swipes() const {
        return static_cast<int>(std::count_if(logLines.begin(), logLines.end(),
                                              [](const std::string& l) { return l.rfind("Swipe End:", 0) == 0; }));
    }

    // A box inside a piece template, in the piece's own coordinates.
    SceneObject addBox(SceneObject piece, const std::string& name, Vec3 centre, Vec3 size, const std::string& tag = "",
                       bool trigger = false) {
        // The size goes into the object's scale while the collider keeps its default extents. A
        // floor centred at y -0.5 with height 1 thus has its surface at y 0.
        SceneObject box = scene.createObject(name, piece);
        box.setLocalPosition(centre);
        box.setLocalScale(size);
        if (!tag.empty()) box.setTag(tag);
        box.addBehaviour<engine::Collider>().isTrigger = trigger;
        return box;
    }

    // Items and obstacles are set to 0, so that a piece holds just what the test itself puts
    // there. The messages are spread evenly over the length: eleven over 30 m lie 3 m apart.
    static PieceSpec piece(const std::string& name, float length, std::vector<std::string> messages) {
        PieceSpec spec;
        spec.name = name;
        spec.length = length;
        spec.items = 0;
        spec.obstacles = 0;
        spec.messages = std::move(messages);
        return spec;
    }

    // Empty until fly() is called.
    std::unique_ptr<Autopilot> pilot;
    GameScene lastScene = GameScene::INITIALIZE;
    // Neither course() nor fly() resets this count or strongestTilt; tests that run several
    // courses in one body set them back themselves.
    int accidents = 0;
    float strongestTilt = 0.0f;
};

// One kind of waypoint with the log lines expected of it. The label becomes the last part of the
// test's name.
struct WaypointCase {
    const char* label;
    std::vector<std::string> messages;
    const char* arrival;  // the log line of each passing
    const char* stroke;   // the swipe that answers it
};

class AutopilotWaypointTest : public AutopilotTest, public ::testing::WithParamInterface<WaypointCase> {};

// Compares how often the waypoint was passed with how often the matching swipe was made, which
// catches missed, doubled and wrongly directed swipes alike.
TEST_P(AutopilotWaypointTest, AnswersTheWaypointInTime) {
    const WaypointCase& c = GetParam();
    course({piece("Piece", 30.0f, c.messages)});
    startRun(GameMode::EASY);
    fly();
    pilotFor(10.0f);
    // About three pieces of 3 s each: every passing met without a wall hit.
    EXPECT_EQ(accidents, 0);
    EXPECT_GE(count(c.arrival), 3);
    // One swipe per passing, in the right direction; the last may be for a
    // passing still to come.
    EXPECT_GE(count(c.stroke), count(c.arrival));
    EXPECT_LE(count(c.stroke), count(c.arrival) + 1);
    // Still in the game scene: the run was neither stopped by an accident nor ended early.
    EXPECT_EQ(gc->scene, GameScene::GAME);
}

// In the case with two bars, five messages over 30 m lie 7.5 m apart, so the bars are 15 m from
// each other. At the normal pace of 30 m in 3 s that is 1.5 s.
INSTANTIATE_TEST_SUITE_P(
    Course, AutopilotWaypointTest,
    ::testing::Values(WaypointCase{"left", {"", "CornerLeft", "event1"}, "Corner Left!!", "Swipe End:(-80.0, 0.0)"},
                      WaypointCase{"right", {"", "CornerRight", "event1"}, "Corner Right!!", "Swipe End:(80.0, 0.0)"},
                      WaypointCase{"slide", {"", "Sliding", "event1"}, "Sliding!!", "Swipe End:(0.0, -80.0)"},
                      // The second bar comes just as a first slide would end: the
                      // first must be made early enough to free the second.
                      WaypointCase{
                          "slides", {"", "Sliding", "", "Sliding", "event1"}, "Sliding!!", "Swipe End:(0.0, -80.0)"}),
    [](const auto& test) { return std::string(test.param.label); });

TEST_F(AutopilotTest, CornersOfOneSideCloseTogetherAreBothPassed) {
    // 0.3 s apart: a swipe for the first may have lapsed at the second.
    course({piece("Piece", 30.0f, {"", "", "", "", "", "", "", "CornerLeft", "CornerLeft", "", "event1"})});
    startRun(GameMode::EASY);
    fly();
    pilotFor(14.0f);
    EXPECT_EQ(accidents, 0);
    EXPECT_GE(count("Corner Left!!"), 6);
    // One swipe for each corner passed, plus at most one for a corner still ahead. The lower limit
    // is left to the accident count, as a corner without its swipe would end in a wall hit.
    EXPECT_LE(swipes(), count("Corner Left!!") + 1);
}

TEST_F(AutopilotTest, JumpsOverAGapEarlyEnoughToClearIt) {
    PieceSpec spec = piece("Gap", 30.0f, {"", "event1"});
    course({spec});
    // Floors on both sides of a 5 m gap with a fall zone in it; the start
    // piece is floored all along.
    addBox(startTemplate, "Floor", {0.0f, -0.5f, 10.0f}, {4.0f, 1.0f, 21.0f}, "Floor");
    // In the piece's own coordinates this floor runs from -0.5 to 13 and the far one from 18 to
    // 30.5, which leaves the 5 m gap. The half metre at either end overlaps the neighbouring
    // piece, so the joints carry the runner too.
    addBox(pieceTemplates[0], "Floor", {0.0f, -0.5f, 6.25f}, {4.0f, 1.0f, 13.5f}, "Floor");
    addBox(pieceTemplates[0], "FloorFar", {0.0f, -0.5f, 24.25f}, {4.0f, 1.0f, 12.5f}, "Floor");
    // A trigger that fills the gap from 13 to 18. Its top lies at y -0.05, just under the floor's
    // surface.
    addBox(pieceTemplates[0], "Fall", {0.0f, -0.3f, 15.5f}, {4.0f, 0.5f, 5.0f}, "", true);
    // Gravity is turned on once there are floors to stand on; without it the runner would cross
    // the gap with no jump at all.
    character.behaviour<engine::RigidBody>()->useGravity = true;

    startRun(GameMode::EASY);
    fly();
    pilotFor(9.0f);
    EXPECT_EQ(accidents, 0);
    EXPECT_GE(std::count(triggers.begin(), triggers.end(), "Jump"), 2);
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_TRUE(chara().isGround());

    // The same course without the pilot's jumps drops the runner into the gap.
    fly(1.0f);
    // At the normal pace 4 s cover about 40 m, more than one piece, so a gap is sure to come. The
    // earlier check for no accidents is what makes any count above 0 here belong to the second
    // pilot.
    pilotFor(4.0f);
    EXPECT_GT(accidents, 0);
}

TEST_F(AutopilotTest, ASlideRightBeforeAGapIsMadeEarlyToLeaveTheJumpItsTime) {
    // At boost speed a slide lasts 30 m; the gap begins 15 m after the bar, so
    // a slide made at the usual moment would still be on at the gap's edge.
    course({piece("SlideGap", 40.0f, {"", "Sliding", "", "", "event1"})});
    addBox(startTemplate, "Floor", {0.0f, -0.5f, 10.0f}, {4.0f, 1.0f, 21.0f}, "Floor");
    // This floor ends at 24.5 and the far one begins at 29.5. The bar is the second of five
    // messages over 40 m and so stands at 10 m, about 15 m before the edge.
    addBox(pieceTemplates[0], "Floor", {0.0f, -0.5f, 12.0f}, {4.0f, 1.0f, 25.0f}, "Floor");
    addBox(pieceTemplates[0], "FloorFar", {0.0f, -0.5f, 35.0f}, {4.0f, 1.0f, 11.0f}, "Floor");
    addBox(pieceTemplates[0], "Fall", {0.0f, -0.3f, 27.0f}, {4.0f, 0.5f, 5.0f}, "", true);
    character.behaviour<engine::RigidBody>()->useGravity = true;
    startRun(GameMode::EASY);
    fly(0.0f, std::nullopt, true);
    // With the 20 m start piece ahead of it the gap lies at about 44.5 to 49.5, so 52 is just
    // beyond the landing. The second piece's bar, near 70, is still far off, which is why exactly
    // one slide and one jump are expected below.
    ASSERT_GT(pilotUntil([&] { return character.position().z > 52.0f; }, 6.0f), 0);
    // Confirms that the run really was at boost speed; at the normal pace the slide would cover
    // less ground and the case would not arise.
    EXPECT_EQ(mover().movementSpeed, GameController::SPEED_BOOST);
    EXPECT_EQ(accidents, 0);
    EXPECT_EQ(count("Sliding!!"), 1);
    EXPECT_EQ(std::count(triggers.begin(), triggers.end(), "Jump"), 1);
}

// Stages an accident between the swipe and its corner, then checks that the pilot does not take
// the corner for one already answered.
TEST_F(AutopilotTest, AfterAnAccidentTheCourseAheadIsReadAfresh) {
    // In the tutorial the runner is put back before the corner it was
    // swiping for; that corner needs a swipe of its own the second time.
    course({piece("Corner", 30.0f, {"", "CornerLeft", "event1"})});
    startRun(GameMode::TUTORIAL);
    fly();
    // turnDir turns left as soon as the swipe has been taken in, while the corner itself is still
    // ahead.
    ASSERT_GT(pilotUntil([&] { return gc->turnDir == turnDirection::left; }, 6.0f), 0);
    gc->HitWall();
    ASSERT_EQ(gc->scene, GameScene::HITWALL1);
    // Set by hand so that pilotFrame() sees no change of scene and does not count the staged hit
    // as the pilot's own accident.
    lastScene = gc->scene;
    // Drops the lines of the first swipe; without this the swipe count at the end would be met
    // even if the pilot made no second one.
    clearRecords();
    ASSERT_GT(pilotUntil([&] { return count("Corner Left!!") >= 1; }, 10.0f), 0);
    // One more frame after the corner's log line, so that the scene checked next is the one that
    // follows the passing.
    pilotFrame();
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_EQ(accidents, 0);
    EXPECT_GE(swipes(), 1);
}

// An obstacle on the straight piece and the speed it is met at. Negative values of across lie to
// the left, positive ones to the right.
struct ObstacleCase {
    const char* label;
    float across;  // centre of the obstacle across the piece
    bool barrel;   // rolls toward the runner
    bool boost = false;
};

class AutopilotObstacleTest : public AutopilotTest, public ::testing::WithParamInterface<ObstacleCase> {};

// Follows the runner's sideways place frame by frame until the first obstacle is 2 m behind, then
// checks the clearance, the side chosen and the return to the middle.
TEST_P(AutopilotObstacleTest, TiltsAroundTheObstacleAndBack) {
    const ObstacleCase& c = GetParam();
    course({piece("Straight", 30.0f, {"", "", "event1"})});
    SceneObject thing;
    if (c.barrel) {
        thing = scene.createObject("Barrel", pieceTemplates[0]);
        // The barrel starts 8 m further along the piece than the block would, as it comes toward
        // the runner. At y 0.42 with a radius of 0.4 it hangs just clear of y 0.
        thing.setLocalPosition({c.across, 0.42f, 28.0f});
        thing.setTag("Jama");
        auto& body = thing.addBehaviour<engine::RigidBody>();
        body.mass = 100.0f;
        body.useGravity = false;  // the fixture's course has no floor to roll on
        auto& shape = thing.addBehaviour<engine::Collider>();
        shape.shape = engine::ColliderShape::Capsule;
        shape.direction = engine::Axis::X;
        shape.radius = 0.4f;
        // Lying along the X axis, it blocks the same 1.4 m across the course as the block does.
        shape.height = 1.4f;
        thing.addBehaviour<RollingBarrel>();
    } else {
        thing = addBox(pieceTemplates[0], "Block", {c.across, 0.4f, 20.0f}, {1.4f, 0.8f, 0.8f}, "Jama");
    }
    startRun(GameMode::EASY);
    fly(0.0f, std::nullopt, c.boost);

    // The first obstacle met is the one on the first piece after the start.
    const std::string name = c.barrel ? "Barrel" : "Block";
    SceneObject met;
    float widest = 0.0f;
    float leftmost = 0.0f;
    float rightmost = 0.0f;
    float sideAtPassing = 0.0f;
    const int passed = pilotUntil(
        [&] {
            // Takes the copy that stands on the course, not the one in the template, and keeps it
            // once found, because nextParts moves on to later pieces.
            if (!met && gc->nextParts) met = gc->nextParts.child(name);
            if (!met) return false;
            const float x = character.localPosition().x;
            widest = std::max(widest, std::fabs(x));
            leftmost = std::min(leftmost, x);
            rightmost = std::max(rightmost, x);
            // Read anew on each call, since a barrel moves as well. Negative while the obstacle is
            // ahead: runner at 38, obstacle at 40 gives -2.
            const float behind = character.position().z - met.position().z;
            // Overwritten while the two are within half a metre along the course, so the last
            // place in that stretch remains.
            if (std::fabs(behind) < 0.5f) sideAtPassing = x;
            return behind > 2.0f;
        },
        8.0f);
    ASSERT_GT(passed, 0) << "the obstacle was never passed";
    EXPECT_EQ(accidents, 0);
    // Half the obstacle's width and the figure's radius, with room to spare.
    EXPECT_GT(std::fabs(sideAtPassing - c.across), 1.05f);
    EXPECT_GE(widest, std::fabs(sideAtPassing));
    // One of the two extremes must stay within 0.1 of the middle. A path from -1.2 to 0.05 passes,
    // one from -1.2 to 0.3 does not.
    EXPECT_TRUE(leftmost > -0.1f || rightmost < 0.1f) << "it wavered from one side to the other";
    // An obstacle in the middle may be passed on either side, so that case has no check of
    // direction.
    if (c.across < 0.0f) {
        EXPECT_GT(sideAtPassing, c.across) << "away from an obstacle on the left";
    } else if (c.across > 0.0f) {
        EXPECT_LT(sideAtPassing, c.across) << "away from an obstacle on the right";
    }
    // Back to the middle once it is behind (at boost speed the next piece's
    // obstacle is already near, and it stays on its side for that).
    if (!c.boost) {
        pilotFor(1.0f);
        EXPECT_LT(std::fabs(character.localPosition().x), 0.1f);
    }
    // Checked again because the return to the middle adds another second of running in which
    // something could be hit.
    EXPECT_EQ(accidents, 0);
}

// The boost cases leave out the sides and take an obstacle in the middle, where the runner has the
// furthest to move in less time.
INSTANTIATE_TEST_SUITE_P(Course, AutopilotObstacleTest,
                         ::testing::Values(ObstacleCase{"centre", 0.0f, false}, ObstacleCase{"left", -0.8f, false},
                                           ObstacleCase{"right", 0.8f, false}, ObstacleCase{"barrel", 0.0f, true},
                                           ObstacleCase{"centre_boost", 0.0f, false, true},
                                           ObstacleCase{"barrel_boost", 0.0f, true, true}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(AutopilotTest, APickupBeyondAnObstacleWaitsUntilTheObstacleIsPassed) {
    // The block is passed on the left; the coin on the right comes into view
    // just before the block is reached, too late to cross in front of it.
    course({piece("Straight", 40.0f, {"", "", "event1"})});
    // Set 0.05 to the right of the middle, the block reaches from -0.65 to 0.75, which makes the
    // left the shorter way round.
    addBox(pieceTemplates[0], "Block", {0.05f, 0.4f, 20.0f}, {1.4f, 0.8f, 0.8f}, "Jama");
    SceneObject coin = scene.createObject("Coin", pieceTemplates[0]);
    coin.setLocalPosition({1.1f, 1.0f, 31.0f});
    auto& trigger = coin.addBehaviour<engine::Collider>();
    trigger.shape = engine::ColliderShape::Sphere;
    // Centred at 1.1, the trigger reaches from 0.55 to 1.65, so the runner has to cross to the
    // right for it after passing the block on the left.
    trigger.radius = 0.55f;
    trigger.isTrigger = true;
    coin.addBehaviour<ItemBehaviour>().itemValue = 1.0f;
    startRun(GameMode::EASY);
    fly();
    // At the normal pace 6 s cover about 60 m, and the first coin lies near 51 m: 20 m of start
    // piece and 31 m into the next.
    pilotFor(6.0f);
    EXPECT_EQ(accidents, 0);
    EXPECT_GE(gc->coins, 1) << "the coin is taken once the block is behind";
}

// Runs the same course at both ends of the mistakes setting, where chance plays no part in the
// outcome.
TEST_F(AutopilotTest, CertainMistakesNeverActAndNoneAlwaysAct) {
    const std::vector<PieceSpec> pieces{piece("Mixed", 40.0f, {"", "CornerLeft", "Sliding", "CornerRight", "event1"})};
    for (const float mistakes : {0.0f, 1.0f}) {
        SCOPED_TRACE(mistakes);
        // Seeded inside the loop, so that both settings start from the same random state.
        engine::seedRandom(12345);
        course(pieces);
        addBox(pieceTemplates[0], "Block", {0.0f, 0.4f, 35.0f}, {1.4f, 0.8f, 0.8f}, "Jama");
        clearRecords();
        // The counters outlive course(), so the second setting would otherwise inherit the results
        // of the first.
        accidents = 0;
        strongestTilt = 0.0f;
        startRun(GameMode::EASY);
        fly(mistakes);
        pilotFor(10.0f);
        if (mistakes == 0.0f) {
            EXPECT_EQ(accidents, 0);
            // The three waypoints at 10, 20 and 30 m of each piece give six in the first two
            // pieces, which end about 100 m from the start.
            EXPECT_GE(swipes(), 6);
            EXPECT_GT(strongestTilt, 0.5f);
        } else {
            EXPECT_GT(accidents, 0);
            EXPECT_EQ(swipes(), 0);
            // Exact comparison is right here: a pilot that does not tilt leaves the value at the 0
            // it was set to above.
            EXPECT_EQ(strongestTilt, 0.0f);
        }
    }
}

// Plays the same seed twice and compares the order of corners passed and mistakes made.
TEST_F(AutopilotTest, SomeMistakesComeTheSameWayForTheSameSeed) {
    const std::vector<PieceSpec> pieces{piece("Corners", 20.0f, {"", "CornerLeft", "event1"})};
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        // Seed, clock, gestures and device state live outside the scene and would carry over from
        // the first run, so they are put back before the course is built.
        engine::seedRandom(777);
        engine::time::reset();
        engine::GestureService::instance().reset();
        engine::device::resetDevice();
        course(pieces);
        clearRecords();
        accidents = 0;
        startRun(GameMode::TUTORIAL);  // no life is ever lost, so the run goes on
        fly(0.5f);
        pilotFor(30.0f);
        std::vector<std::string> seen;
        // Keeps the lines that show what the pilot decided and leaves the rest of the log out of
        // the comparison.
        for (const std::string& line : logLines)
            if (line == "Corner Left!!" || line.rfind("autoplay: misses", 0) == 0) seen.push_back(line);
        runs.push_back(seen);
        // Both a miss and a swipe are required in a run; two runs without any mistake, or without
        // any action, would be equal for no good reason.
        EXPECT_GT(accidents, 0);
        EXPECT_GT(swipes(), 0);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// Sorts the same six strokes from every possible starting order and expects one result. It guards
// the rule that ties are broken by the strokes' own values and not by the order in which they were
// found.
TEST_F(AutopilotTest, StrokesDueTogetherComeInOneOrderWhateverOrderTheyAreFoundIn) {
    using Kind = CourseFeature::Kind;
    // The objects serve as two different sources: the two slides below differ in nothing else.
    const SceneObject a = scene.createObject("A");
    const SceneObject b = scene.createObject("B");
    // Ties on the time the effect must come by, in what is left after it.
    const std::vector<Autopilot::Stroke> found{
        {Kind::Slide, a, 0.2f, 0.5f, 0.3f},     {Kind::Obstacle, a, 0.1f, 0.5f, 0.3f},
        {Kind::Obstacle, b, 0.1f, 0.5f, 0.3f},  {Kind::TurnLeft, b, 0.1f, 0.5f, 0.4f},
        {Kind::TurnRight, a, 0.0f, 0.2f, 0.1f}, {Kind::Slide, b, 0.2f, 0.5f, 0.3f},
    };
    // Turns a stroke into a tuple that can be compared field by field, with the source represented
    // by its index.
    const auto key = [](const Autopilot::Stroke& s) {
        return std::make_tuple(static_cast<int>(s.kind), s.source.index(), s.earliest, s.latest, s.best);
    };
    std::vector<Autopilot::Stroke> first = found;
    Autopilot::orderStrokes(first);
    // The right turn has the smallest latest time, 0.2 against 0.5 for the others, so it must
    // lead.
    EXPECT_EQ(first[0].kind, Kind::TurnRight);
    std::vector<std::size_t> order(found.size());
    // next_permutation() goes through all orders only from an ascending start, here 0 to 5, which
    // gives 720 of them. Indices are permuted because strokes would need an ordering of their own.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    int permutations = 0;
    do {
        std::vector<Autopilot::Stroke> strokes;
        for (std::size_t i : order) strokes.push_back(found[i]);
        Autopilot::orderStrokes(strokes);
        ++permutations;
        for (std::size_t i = 0; i < strokes.size(); ++i)
            ASSERT_EQ(key(strokes[i]), key(first[i])) << "place " << i << " of permutation " << permutations;
        // Equality with the first result alone would accept a fixed but wrong order, so the rising
        // latest times are checked as well.
        for (std::size_t i = 1; i < strokes.size(); ++i) ASSERT_LE(strokes[i - 1].latest, strokes[i].latest);
    } while (std::next_permutation(order.begin(), order.end()));
}

// An unlock level in the save, the mode asked of the pilot and the mode that should start. An
// empty mode lets the pilot choose: the tutorial at level 0, easy at level 1.
struct TitleCase {
    const char* label;
    int unlock;
    std::optional<GameMode> mode;
    GameMode started;
};

class AutopilotTitleTest : public AutopilotTest, public ::testing::WithParamInterface<TitleCase> {};

// The frames until the press are turned into seconds and must fall between kTitleWait and 0.2 s
// more, so pressing at once fails as much as waiting too long.
TEST_P(AutopilotTitleTest, PressesTheButtonOfItsModeAfterAMoment) {
    const TitleCase& c = GetParam();
    seedSave(c.unlock);
    fly(0.0f, c.mode);
    const int pressed = pilotUntil([&] { return gc->isTapStartButton; }, 5.0f);
    ASSERT_GT(pressed, 0);
    EXPECT_GE(static_cast<float>(pressed) * kFrame, Autopilot::kTitleWait);
    EXPECT_LT(static_cast<float>(pressed) * kFrame, Autopilot::kTitleWait + 0.2f);
    EXPECT_EQ(gc->gameMode, c.started);
    // Shows that the press leads into a run and does not merely set the flag.
    EXPECT_GT(pilotUntil([&] { return gc->scene == GameScene::GAME; }, 10.0f), 0);
}

INSTANTIATE_TEST_SUITE_P(Title, AutopilotTitleTest,
                         ::testing::Values(TitleCase{"first_launch", 0, std::nullopt, GameMode::TUTORIAL},
                                           TitleCase{"after_tutorial", 1, std::nullopt, GameMode::EASY},
                                           TitleCase{"normal", 2, GameMode::NORMAL, GameMode::NORMAL},
                                           TitleCase{"hard", 3, GameMode::HARD, GameMode::HARD},
                                           TitleCase{"infinite", 4, GameMode::INFINITE, GameMode::INFINITE},
                                           TitleCase{"infinite2", 4, GameMode::INFINITE2, GameMode::INFINITE2}),
                         [](const auto& test) { return std::string(test.param.label); });

// A mode that the given unlock level does not offer, with the log line that says so.
struct LockedCase {
    const char* label;
    int unlock;
    GameMode mode;
    const char* line;
};

class AutopilotLockedTest : public AutopilotTest, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(AutopilotLockedTest, ALockedModeIsNotStartedAndSaidOnce) {
    const LockedCase& c = GetParam();
    seedSave(c.unlock);
    fly(0.0f, c.mode);
    // Longer than the 5 s in which an allowed mode must have been pressed, so a late press would
    // show here.
    pilotFor(6.0f);
    EXPECT_EQ(gc->scene, GameScene::TITLE);
    EXPECT_FALSE(gc->isTapStartButton);
    EXPECT_EQ(gc->gameMode, GameMode::NONE);
    // Exactly one line: a pilot that repeated the message on later frames would fail.
    EXPECT_EQ(count(c.line), 1);
}

// The tutorial is the reverse of the others: it is refused because the level has gone past it.
INSTANTIATE_TEST_SUITE_P(
    Title, AutopilotLockedTest,
    ::testing::Values(LockedCase{"hard", 2, GameMode::HARD, "autoplay: hard is locked"},
                      LockedCase{"endless", 3, GameMode::INFINITE2, "autoplay: infinite2 is locked"},
                      LockedCase{"easy", 0, GameMode::EASY, "autoplay: easy is locked"},
                      LockedCase{"tutorial", 1, GameMode::TUTORIAL, "autoplay: tutorial is no longer offered"}),
    [](const auto& test) { return std::string(test.param.label); });

// Follows one full round: from a run to the result, a tap on the window, the title and a second
// run of the same mode.
TEST_F(AutopilotTest, TapsTheResultAwayOnlyWhenItHasSettledAndStartsAgain) {
    startRun(GameMode::EASY);
    fly(0.0f, GameMode::EASY);
    // Shortens the run so that the result is reached well within the time allowed below.
    gc->distance = 5.0f;
    const int settled = pilotUntil([&] { return gc->scene == GameScene::RESULT && gc->task == 3; }, 15.0f);
    ASSERT_GT(settled, 0);
    // The count begins at the frame where task 3 was seen, so the wait is measured from the
    // settled window. Task 4 is the state the tap leads to.
    const int tapped = pilotUntil([&] { return gc->task == 4; }, 10.0f);
    ASSERT_GT(tapped, 0);
    EXPECT_GE(static_cast<float>(tapped) * kFrame, Autopilot::kResultWait);
    // Three frames of slack for the tap to make its way from the input step to the controller.
    EXPECT_LE(static_cast<float>(tapped) * kFrame, Autopilot::kResultWait + 3 * kFrame);
    // Back on the title it plays the same mode again.
    ASSERT_GT(pilotUntil([&] { return gc->scene == GameScene::TITLE; }, 5.0f), 0);
    // Waiting for the title first matters: it proves that the game scene seen here belongs to a
    // new run.
    ASSERT_GT(pilotUntil([&] { return gc->scene == GameScene::GAME; }, 15.0f), 0);
    EXPECT_EQ(gc->gameMode, GameMode::EASY);
}

TEST_F(AutopilotTest, BoostIsSwitchedOnWhenTheRunOffersIt) {
    startRun(GameMode::NORMAL);
    // Makes sure the switch starts off, so that the change seen after one frame is the pilot's
    // doing.
    EXPECT_FALSE(boostToggle().value);
    fly(0.0f, GameMode::NORMAL, true);
    pilotFrame();
    EXPECT_TRUE(boostToggle().value);
    EXPECT_EQ(mover().movementSpeed, GameController::SPEED_BOOST);
}

}  // namespace
