/*
 * Tests the scene graph: when the hooks of behaviours run, how destroying and copying work, how
 * names, types and messages find their targets, and how poses and changes are tracked. Recorder
 * writes its life-cycle hooks into one list shared by the file, and tests compare that list with
 * the expected order. They step through a frame by hand: startPending enables and initializes,
 * tickAll ticks, destroyPending carries out queued removals.
 */
#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Filled by Recorder's hooks and LoudQuiet's tick. It is global, so a test that did not start from
// an empty list would see entries from the one before.
std::vector<std::string> calls;

struct Recorder : BehaviourOf<Recorder> {
    // Read when a hook runs, not when the behaviour is added. Hooks of an added behaviour wait for
    // startPending, so a label set right after addBehaviour already shows in the first entry.
    std::string label = "r";
    SceneObject target;
    Ref<Recorder> buddy;
    int pings = 0;
    void initialize() override { calls.push_back(label + ".initialize"); }
    void tick() override { calls.push_back(label + ".tick"); }
    void onEnabled() override { calls.push_back(label + ".enabled"); }
    void onDisabled() override { calls.push_back(label + ".disabled"); }
    void onDestroyed() override { calls.push_back(label + ".destroyed"); }
    void ping() { ++pings; }
    // Maps the message name to a member function. The match is exact: Ping or an empty name does
    // not count as ping.
    bool receive(std::string_view name, SceneObject) override {
        return dispatch(this, name, {{"ping", &Recorder::ping}});
    }
};

struct SceneTest : ::testing::Test {
    void SetUp() override {
        calls.clear();
        // The registry is shared by the whole process and outlives a test, so the same type is
        // registered anew before each one.
        TypeRegistry::instance()
            .add<Recorder>("Recorder")
            .field("label", &Recorder::label)
            .field("target", &Recorder::target)
            .field("buddy", &Recorder::buddy);
    }
    Scene scene;
};

}  // namespace

TEST_F(SceneTest, LifeCycleRunsInCreationOrderAndSkipsInactiveObjects) {
    SceneObject a = scene.createObject("A");
    SceneObject b = scene.createObject("B");
    SceneObject off = scene.createObject("Off");
    // Switched off before its Recorder is added, so neither startPending nor tickAll may call it
    // until it is switched on.
    off.setActive(false);
    a.addBehaviour<Recorder>().label = "a";
    b.addBehaviour<Recorder>().label = "b";
    off.addBehaviour<Recorder>().label = "off";

    scene.startPending();
    scene.tickAll();
    // Enabling runs through both objects before the first initialize, and the ticks follow only
    // after both are initialized.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a.enabled", "b.enabled", "a.initialize", "b.initialize", "a.tick", "b.tick"}));

    calls.clear();
    off.setActive(true);
    scene.startPending();
    scene.tickAll();
    // The late starter still ticks last because it was created last; a and b are not enabled or
    // initialized again.
    EXPECT_EQ(calls, (std::vector<std::string>{"off.enabled", "off.initialize", "a.tick", "b.tick", "off.tick"}));

    calls.clear();
    // Off and on again without a frame between them still gives both hooks, and startPending then
    // adds no second initialize.
    a.setActive(false);
    a.setActive(true);
    scene.startPending();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.disabled", "a.enabled"})) << "initialize runs only once";
}

TEST_F(SceneTest, ParentSwitchOffReachesChildrenButKeepsTheirOwnFlag) {
    SceneObject parent = scene.createObject("P");
    SceneObject child = scene.createObject("C", parent);
    child.addBehaviour<Recorder>().label = "c";
    scene.startPending();
    parent.setActive(false);
    // The child's own flag stays on and only its state in the hierarchy follows the parent, so
    // switching the parent back is enough to bring the child back.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(scene.find("C"));
    EXPECT_TRUE(scene.findIncludingInactive("C"));
    parent.setActive(true);
    // Checked without another startPending: a behaviour that has already started is enabled within
    // setActive itself.
    EXPECT_EQ(calls.back(), "c.enabled");
    EXPECT_EQ(scene.find("C"), child);
}

TEST_F(SceneTest, DestroyIsQueuedToTheEndOfTheFrameAndTakesChildren) {
    SceneObject parent = scene.createObject("P");
    SceneObject child = scene.createObject("C", parent);
    child.addBehaviour<Recorder>().label = "c";
    scene.startPending();
    scene.destroy(parent);
    scene.destroy(parent);  // twice is harmless
    EXPECT_TRUE(parent) << "still there until the end of the frame";
    // The queued object still gets this tick; disabled and then destroyed follow from
    // destroyPending.
    scene.tickAll();
    scene.destroyPending();
    EXPECT_FALSE(parent);
    EXPECT_FALSE(child);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.enabled", "c.initialize", "c.tick", "c.disabled", "c.destroyed"}));
    SceneObject reused = scene.createObject("New");
    EXPECT_FALSE(child) << "a recycled slot must not revive an old handle";
    EXPECT_TRUE(reused);
    // Only New is left: the parent and its child both gave up their places.
    EXPECT_EQ(scene.objectCount(), 1u);
}

TEST_F(SceneTest, CopyOfATemplatePointsInternalReferencesIntoTheCopy) {
    SceneObject outside = scene.createObject("Outside");
    SceneObject tmpl = scene.createTemplate("Piece");
    SceneObject inner = scene.createObject("Inner", tmpl);
    auto& rootBehaviour = tmpl.addBehaviour<Recorder>();
    auto& innerBehaviour = inner.addBehaviour<Recorder>();
    // Three references to tell apart: an object inside the template, a behaviour inside it, and an
    // object outside. The first two must lead into the copy, the last must stay.
    rootBehaviour.target = inner;
    rootBehaviour.buddy = Ref<Recorder>(&innerBehaviour);
    innerBehaviour.target = outside;
    scene.startPending();
    EXPECT_FALSE(scene.find("Piece")) << "templates are never found";
    EXPECT_TRUE(calls.empty()) << "templates never run";

    SceneObject copy = scene.instantiate(tmpl);
    EXPECT_EQ(copy.name(), "Piece(Clone)");
    EXPECT_TRUE(copy.activeInHierarchy());
    SceneObject copiedInner = copy.child("Inner");
    ASSERT_TRUE(copiedInner);
    auto* copied = copy.behaviour<Recorder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->target, copiedInner);
    EXPECT_EQ(copied->buddy.get(), copiedInner.behaviour<Recorder>());
    EXPECT_EQ(copiedInner.behaviour<Recorder>()->target, outside) << "references outside stay";
    EXPECT_EQ(rootBehaviour.target, inner) << "the template is untouched";
    // Both Recorders have the default label. Initialize is missing because it waits for the next
    // startPending.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.enabled", "r.enabled"})) << "copies are enabled at once";
}

TEST_F(SceneTest, NamedMessagesReachOnlyTheObjectItself) {
    SceneObject parent = scene.createObject("P");
    SceneObject child = scene.createObject("C", parent);
    auto& own = parent.addBehaviour<Recorder>();
    auto& second = parent.addBehaviour<Recorder>();
    auto& below = child.addBehaviour<Recorder>();
    // Four messages, of which Recorder knows only the exact ping, so each of the parent's two
    // behaviours counts 1 and the child's counts 0.
    for (std::string_view name : {"ping", "Ping", "", "unknown"}) scene.sendNamedMessage(parent, name);
    EXPECT_EQ(own.pings, 1);
    EXPECT_EQ(second.pings, 1);
    EXPECT_EQ(below.pings, 0);
}

TEST_F(SceneTest, WorldTransformsComposeThroughParents) {
    SceneObject parent = scene.createObject("P");
    SceneObject child = scene.createObject("C", parent);
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    child.setLocalPosition({0, 0, 2});
    // With the parent turned 90 degrees about y, its local z points along world x, so 2 along
    // local z lands at 10 + 2 = 12.
    EXPECT_TRUE(math::nearlyEqual(child.position(), {12, 0, 0}));
    EXPECT_TRUE(math::nearlyEqual(child.forward(), {1, 0, 0}));
    // The offset from the parent is 3 back along world z. The parent's local x points that way, so
    // the local position becomes 3 on x.
    child.setPosition({10, 0, -3});
    EXPECT_TRUE(math::nearlyEqual(child.localPosition(), {3, 0, 0}))
        << "behind in the world is right of a parent turned right";
    // An empty handle as parent puts the child at the top of the tree.
    child.setParent({});
    EXPECT_TRUE(math::nearlyEqual(child.position(), {10, 0, -3})) << "re-parenting keeps the world pose";
    EXPECT_EQ(parent.childCount(), 0u);
}

namespace {
// Creates many objects when pinged: the scene's object table must move.
struct Spawner : BehaviourOf<Spawner> {
    bool receive(std::string_view name, SceneObject) override {
        if (name != "ping") return false;
        // Runs while the message is still being handed out. A sender that held a reference into
        // the table across this call would be left with a dangling one once the table grows.
        for (int i = 0; i < 1000; ++i) scene().createObject("Spawned");
        return true;
    }
};
}  // namespace

TEST_F(SceneTest, AMessageThatCreatesObjectsStillReachesEveryBehaviourOnTheObject) {
    SceneObject target = scene.createObject("Target");
    target.addBehaviour<Spawner>();
    // Added after Spawner, so it is reached only once the 1000 objects exist. The reference is
    // read afterwards, which needs behaviours to stay in place while the object table grows.
    auto& after = target.addBehaviour<Recorder>();
    scene.sendNamedMessage(target, "ping");
    EXPECT_EQ(after.pings, 1);
    // The target plus 1000 spawned objects, so Spawner ran just once.
    EXPECT_EQ(scene.objectCount(), 1001u);
}

namespace {
// Without a tick of its own, and a type made from it that has one.
struct Quiet : BehaviourOf<Quiet> {
    std::string label = "q";
};
// Gets its BehaviourOf base through Quiet, so that base is given only Quiet as its type; a search
// for LoudQuiet must still tell the two apart.
struct LoudQuiet : Quiet {
    void tick() override { calls.push_back(label + ".tick"); }
};
}  // namespace

TEST_F(SceneTest, ABehaviourIsFoundByItsTypeOrByATypeItIsMadeFrom) {
    SceneObject holder = scene.createObject("Holder");
    SceneObject child = scene.createObject("Child", holder);
    // The plain Quiet comes first, so a search for LoudQuiet that settled for the base type would
    // return the wrong one.
    Quiet& quiet = holder.addBehaviour<Quiet>();
    LoudQuiet& loud = holder.addBehaviour<LoudQuiet>();
    Recorder& recorder = holder.addBehaviour<Recorder>();
    LoudQuiet& below = child.addBehaviour<LoudQuiet>();

    struct Case {
        const char* what;
        Behaviour* found;
        Behaviour* expected;
    };
    // Each search returns the first match in the order of adding. A LoudQuiet counts as a Quiet
    // but not the other way round, and const in the type searched for does not change what is
    // found.
    const Case cases[] = {
        {"the first Quiet", holder.behaviour<Quiet>(), &quiet},
        {"a LoudQuiet, not the plain Quiet before it", holder.behaviour<LoudQuiet>(), &loud},
        {"the Recorder", holder.behaviour<Recorder>(), &recorder},
        {"any behaviour: the first", holder.behaviour<Behaviour>(), &quiet},
        {"a const Recorder", const_cast<Recorder*>(holder.behaviour<const Recorder>()), &recorder},
        {"no Recorder on the child", child.behaviour<Recorder>(), nullptr},
        {"the child's LoudQuiet counts as a Quiet", child.behaviour<Quiet>(), &below},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;
    // The object itself comes before its child, and its own behaviours keep their order.
    EXPECT_EQ(holder.behavioursInChildren<Quiet>(), (std::vector<Quiet*>{&quiet, &loud, &below}));
    EXPECT_EQ(holder.behavioursInChildren<LoudQuiet>(), (std::vector<LoudQuiet*>{&loud, &below}));
}

TEST_F(SceneTest, TicksReachEveryTypeWithATickInCreationOrderAcrossCreationAndDestruction) {
    SceneObject first = scene.createObject("First");
    first.addBehaviour<Recorder>().label = "a";
    first.addBehaviour<Quiet>();
    SceneObject second = scene.createObject("Second");
    // Logs its tick alone, so its enabling and initializing do not appear in the list.
    second.addBehaviour<LoudQuiet>().label = "loud";
    second.addBehaviour<Recorder>().label = "b";
    scene.startPending();
    scene.tickAll();
    // The ticks run a, loud, b although a and b share a type: the order follows creation, not
    // type. The Quiet on the first object has no tick and leaves no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.enabled", "b.enabled", "a.initialize", "b.initialize", "a.tick",
                                               "loud.tick", "b.tick"}));

    calls.clear();
    scene.destroy(first);
    scene.destroyPending();
    // Created after a place was freed, yet it must tick after loud and b.
    SceneObject third = scene.createObject("Third");
    third.addBehaviour<Recorder>().label = "c";
    scene.startPending();
    scene.tickAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.disabled", "a.destroyed", "c.enabled", "c.initialize", "loud.tick",
                                               "b.tick", "c.tick"}));
}

TEST_F(SceneTest, TheTreeVersionChangesWithTheTreeButNotWithPosesOrSwitching) {
    SceneObject a = scene.createObject("A");
    SceneObject b = scene.createObject("B");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changesTree;
    };
    // The cases run in this order on one scene, so later ones work on what earlier ones left: b is
    // already under a when it is moved and switched.
    const Case cases[] = {
        {"an object made", [&] { scene.createObject("C", a); }, true},
        {"a rename", [&] { b.setName("B2"); }, true},
        {"a new tag", [&] { b.setTag("Jama"); }, true},
        {"a new parent", [&] { b.setParent(a); }, true},
        {"a behaviour added", [&] { b.addBehaviour<Quiet>(); }, true},
        {"a copy of a template", [&] { scene.instantiate(scene.createTemplate("T")); }, true},
        {"an object removed",
         [&] {
             // Removal takes effect only in destroyPending, so both calls are needed to have the
             // object gone within the case.
             scene.destroy(scene.createObject("Gone"));
             scene.destroyPending();
         },
         true},
        {"a move",
         [&] {
             b.setLocalPosition({1.0f, 2.0f, 3.0f});
             b.setRotation(math::fromEuler({0, 90, 0}));
         },
         false},
        {"a switch off and on",
         [&] {
             b.setActive(false);
             b.setActive(true);
         },
         false},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = scene.structureVersion();
        c.change();
        // Only whether the number differs is checked, not by how much.
        EXPECT_EQ(scene.structureVersion() != before, c.changesTree) << c.what;
    }
}

TEST_F(SceneTest, APoseMarkTellsWhetherTheObjectOrOneAboveItWasMoved) {
    SceneObject top = scene.createObject("Top");
    SceneObject middle = scene.createObject("Middle", top);
    SceneObject leaf = scene.createObject("Leaf", middle);
    // Shares Top with the leaf's branch but is not above the leaf, so moving it must leave the
    // leaf's pose unchanged.
    SceneObject beside = scene.createObject("Beside", top);
    EXPECT_FALSE(scene.poseUnchangedSince(leaf, Scene::PoseMark{})) << "a default mark is never current";
    struct Case {
        const char* what;
        std::function<void()> change;
        bool leafUnchanged;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"an object beside it moved",
         [&] {
             beside.setLocalPosition({1.0f, 0.0f, 0.0f});
         },
         true},
        {"its own position",
         [&] {
             leaf.setLocalPosition({0.0f, 1.0f, 0.0f});
         },
         false},
        {"its own world position",
         [&] {
             leaf.setPosition({0.0f, 2.0f, 0.0f});
         },
         false},
        {"its own scale", [&] { leaf.setLocalScale(Vec3(2.0f)); }, false},
        {"the top turned",
         [&] {
             // Two levels above the leaf: a change has to count through the whole chain of
             // parents.
             top.setLocalRotation(math::fromEuler({0, 45, 0}));
         },
         false},
        {"the middle turned in the world",
         [&] {
             middle.setRotation(math::fromEuler({0, 10, 0}));
         },
         false},
        {"the middle turned about a point", [&] { middle.rotateAround(Vec3(0.0f), math::kUp, 5.0f); }, false},
        {"moved to another parent", [&] { leaf.setParent(beside, false); }, false},
        {"a parent switched off", [&] { middle.setActive(false); }, true},
    };
    for (const Case& c : cases) {
        // A new mark for each case, so that moves made by earlier cases do not count against it.
        const Scene::PoseMark mark = scene.poseMark();
        c.change();
        EXPECT_EQ(scene.poseUnchangedSince(leaf, mark), c.leafUnchanged) << c.what;
    }
}
