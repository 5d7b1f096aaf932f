/*
 * Checks that a scene reuses finished copies of an effect template without letting traces of the
 * earlier use through. The fixture builds one template with a child, marks, an animation and a
 * timer; the tests copy it, run frames until the timer ends the copy, and read the scene's counts
 * of kept copies and of objects. A text snapshot is the main yardstick: a reused or stocked copy
 * must give the same text as one made afresh.
 */
#include "engine/anim/Animator.h"
#include "engine/app/Frame.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SelfDestruct.h"
#include "engine/scene/TypeRegistry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <string>

using namespace engine;

namespace {

// Leaves marks on its object and on itself every tick, so a copy that comes
// back without its template's data shows it.
struct Wobble : BehaviourOf<Wobble> {
    // Without this the template would count as one whose copies cannot be kept, as with Counter
    // below, and nothing here would be reused.
    static constexpr bool kReusableCopy = true;
    Ref<Wobble> partner;
    int starts = 0;
    int ticks = 0;
    void initialize() override { ++starts; }
    void tick() override {
        ++ticks;
        object().rotateLocal({0.0f, 30.0f, 0.0f});
        // Doubling makes leftover state plain: a root at scale 1 stands at 8 after three ticks.
        object().setLocalScale(object().localScale() * 2.0f);
    }
};

// Opts out of reuse: its copies are destroyed, never kept.
struct Counter : BehaviourOf<Counter> {
    int count = 0;
};

// A burst like the game's effects: an animated ring, a timer and marks.
// The clip moves the ring from x 0 to 10 over a second and then holds.
class EffectReuseTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.1f;

    EffectReuseTest() {
        time::reset();
        TypeRegistry::instance().add<Wobble>("Wobble").field("partner", &Wobble::partner);
        effect = scene.createTemplate("Burst");
        effect.setPosition({0.0f, 0.0f, 5.0f});
        SceneObject ring = scene.createObject("Ring", effect);
        ring.setLocalScale(Vec3(0.3f));
        Wobble& outer = effect.addBehaviour<Wobble>();
        Wobble& inner = ring.addBehaviour<Wobble>();
        // A copy must end up with its own ring here, not the template's; describe shows which of
        // the two it got.
        outer.partner = Ref<Wobble>(&inner);
        Animator& animator = effect.addBehaviour<Animator>();
        animator.controller = {"burst.json", AnimController::fromJson(nlohmann::json::parse(R"({
            "bones": ["Ring"], "initial": "play", "states": {"play": {"clip": "play"}},
            "clips": {"play": {"length": 1, "tracks": {"Ring": {"position": [[0, 0, 0, 0], [1, 10, 0, 0]]}}}}
        })"),
                                                                      "burst.json", "")};
        // Lies midway between two steps: 0.3 after three frames, 0.4 after four. Rounding in the
        // summed time thus cannot shift the frame in which the timer ends.
        effect.addBehaviour<SelfDestruct>().lifetime = 0.35f;
        scene.startPending();
        // Includes the template's own two objects, which is why destroying the template later
        // brings the count to two below it.
        baseline = scene.objectCount();
    }

    void frame() { app::runFrame(scene, kStep); }
    // Frames run until the object's handle goes absent, bounded.
    int framesUntilGone(SceneObject object) {
        int n = 0;
        // After 100 frames the loop gives up, so a copy that never ends fails a check instead of
        // hanging the run.
        while (object && n < 100) {
            frame();
            ++n;
        }
        return n;
    }

    // Everything a fresh copy starts with that a used one could carry over.
    std::string describe(SceneObject root) const {
        std::string text;
        std::function<void(SceneObject)> visit = [&](SceneObject o) {
            char line[256];
            // World position beside local turn and scale; fixed decimals keep tiny float
            // differences out of the text. One scale axis is enough because the setup and Wobble
            // scale all three alike.
            const Vec3 p = o.position();
            const Vec3 e = o.localEulerAngles();
            const Vec3 s = o.localScale();
            std::snprintf(line, sizeof line, "%s active %d/%d at (%.3f %.3f %.3f) turned (%.1f %.1f %.1f) scale %.3f;",
                          o.name().c_str(), o.activeSelf(), o.activeInHierarchy(), p.x, p.y, p.z, e.x, e.y, e.z, s.x);
            text += line;
            if (const Wobble* w = o.behaviour<Wobble>()) {
                // A partner whose parent is this object prints as inside; one still pointing at
                // the template's ring prints as outside.
                const SceneObject partner = w->partner ? w->partner.object() : SceneObject{};
                text += " wobble " + std::to_string(w->starts) + "/" + std::to_string(w->ticks) +
                        (partner ? (partner.parent() == o ? " partner inside" : " partner outside") : "") + ";";
            }
            if (const Animator* a = o.behaviour<Animator>())
                text += " clip " + a->currentState() + " at " + std::to_string(a->stateTime()) + ";";
            for (std::size_t i = 0; i < o.childCount(); ++i) visit(o.childAt(i));
        };
        visit(root);
        return text;
    }

    Scene scene;
    SceneObject effect;
    std::size_t baseline = 0;
};

TEST_F(EffectReuseTest, KeptCopyStartsAsAFreshCopyWould) {
    const SceneObject first = scene.instantiate(effect);
    const std::string freshStart = describe(first);
    // Moves the copy off the template's position, which reuse has to undo.
    first.setPosition({1.0f, 2.0f, 3.0f});
    frame();
    const std::string freshAfterAFrame = describe(first);
    // The frame already run above counts as the first of this life.
    const int firstLife = 1 + framesUntilGone(first);
    ASSERT_FALSE(first);
    ASSERT_EQ(scene.keptCopyCount(), 1u);

    const SceneObject second = scene.instantiate(effect);
    EXPECT_EQ(second.index(), first.index()) << "the kept copy was not reused";
    EXPECT_FALSE(first) << "a handle to the copy before it was kept reaches the reused one";
    EXPECT_EQ(scene.keptCopyCount(), 0u);
    EXPECT_EQ(describe(second), freshStart);
    // The same move as for the first copy, so that the two snapshots after one frame can be equal.
    second.setPosition({1.0f, 2.0f, 3.0f});
    frame();
    EXPECT_EQ(describe(second), freshAfterAFrame);
    EXPECT_EQ(1 + framesUntilGone(second), firstLife) << "the timer did not start again";
}

TEST_F(EffectReuseTest, KeptCopiesAreBoundedAndGoWithTheirTemplate) {
    const std::size_t made = Scene::kKeptPerSource + 2;
    // Each copy is two objects, the root and its ring, hence the doubled counts below.
    for (std::size_t i = 0; i < made; ++i) scene.instantiate(effect);
    EXPECT_EQ(scene.objectCount(), baseline + 2 * made);
    // Ten frames are 1 second, well past the 0.35 of the timers. Copies beyond the limit are
    // destroyed; the kept ones still count as objects, but a search by name does not find them.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(scene.keptCopyCount(), Scene::kKeptPerSource);
    EXPECT_EQ(scene.objectCount(), baseline + 2 * Scene::kKeptPerSource);
    EXPECT_FALSE(scene.findIncludingInactive("Burst(Clone)"));
    EXPECT_FALSE(scene.findIncludingInactive("Ring"));

    scene.destroy(effect);
    // The frame carries out the queued destruction, and the kept copies go along with the
    // template's two objects.
    frame();
    EXPECT_EQ(scene.keptCopyCount(), 0u);
    EXPECT_EQ(scene.objectCount(), baseline - 2);
}

TEST_F(EffectReuseTest, StockedCopiesWaitUnseenAndStartAsFreshOnes) {
    const SceneObject fresh = scene.instantiate(effect);
    const std::string freshStart = describe(fresh);
    // An outright destroy does not keep the copy: the count falls back to the baseline.
    scene.destroy(fresh);
    frame();
    ASSERT_EQ(scene.objectCount(), baseline);

    scene.stock(effect);
    // Asking again must not push the total past the limit.
    scene.stock(effect);
    EXPECT_EQ(scene.keptCopyCount(), Scene::kKeptPerSource);
    EXPECT_EQ(scene.objectCount(), baseline + 2 * Scene::kKeptPerSource);
    EXPECT_FALSE(scene.findIncludingInactive("Burst(Clone)"));
    // If waiting copies ticked, the marks from this frame would show in the snapshot below.
    frame();
    const SceneObject used = scene.instantiate(effect);
    EXPECT_EQ(scene.keptCopyCount(), Scene::kKeptPerSource - 1);
    EXPECT_EQ(describe(used), freshStart);

    // Neither a plain object nor a template whose copies cannot be kept is stocked.
    const SceneObject plain = scene.createObject("Plain");
    SceneObject counter = scene.createTemplate("Counter");
    counter.addBehaviour<Counter>();
    const std::size_t before = scene.objectCount();
    scene.stock(plain);
    scene.stock(counter);
    frame();
    // Only one frame has passed since the copy was taken, so it is still in use and its place
    // still open.
    EXPECT_EQ(scene.keptCopyCount(), Scene::kKeptPerSource - 1);
    EXPECT_EQ(scene.objectCount(), before);
}

struct ChangedCopy {
    const char* name;
    std::function<void(Scene&, SceneObject)> change;
};

class EffectReuseChangedTest : public EffectReuseTest, public ::testing::WithParamInterface<ChangedCopy> {};

// A copy that no longer has its template's shape cannot be brought back to
// it: it goes as a destroyed one would, and the next copy is made afresh.
TEST_P(EffectReuseChangedTest, IsDestroyedInsteadOfKept) {
    const SceneObject copy = scene.instantiate(effect);
    GetParam().change(scene, copy);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FALSE(copy);
    EXPECT_EQ(scene.keptCopyCount(), 0u);
    // Back at the baseline, so an added child went with the copy.
    EXPECT_EQ(scene.objectCount(), baseline);
    const SceneObject next = scene.instantiate(effect);
    // One ring, and Wobble, Animator and SelfDestruct on the root: the template's shape without
    // the change.
    EXPECT_EQ(next.childCount(), 1u);
    EXPECT_EQ(next.behaviours().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, EffectReuseChangedTest,
    ::testing::Values(ChangedCopy{"ChildAdded", [](Scene& s, SceneObject c) { s.createObject("Extra", c); }},
                      ChangedCopy{"BehaviourAdded", [](Scene&, SceneObject c) { c.addBehaviour<Wobble>(); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(EffectReuseTest, TimerOnAnythingButAWholeCopyDestroys) {
    const SceneObject plain = scene.createObject("Plain");
    plain.addBehaviour<SelfDestruct>().lifetime = 0.2f;
    const SceneObject copy = scene.instantiate(effect);
    const SceneObject ring = copy.child("Ring");
    // Ends at 0.1, before the root's timer at 0.35, so the copy has lost a part when its own time
    // is up and is destroyed rather than kept.
    ring.addBehaviour<SelfDestruct>().lifetime = 0.1f;
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FALSE(plain);
    EXPECT_FALSE(ring);
    EXPECT_EQ(scene.keptCopyCount(), 0u);
    EXPECT_EQ(scene.objectCount(), baseline);
}

}  // namespace
