#include "support/GameFixture.h"

#include "course/ItemBehaviour.h"

namespace {

using engine::Vec3;

// An easy run under way; things are dropped on the runner's way and met
// through real physics contacts.
class ContactsInRunTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        startRun(GameMode::EASY);
        frames(4);
        clearRecords();
    }
    // A box straddling the runner's way, `ahead` units in front of the figure.
    engine::SceneObject placeAhead(const std::string& name, float ahead, bool trigger) {
        const engine::SceneObject thing = scene.createObject(name);
        thing.setPosition(character.position() + player.forward() * ahead + Vec3(0.0f, 0.8f, 0.0f));
        thing.setRotation(player.rotation());
        auto& box = thing.addBehaviour<engine::Collider>();
        box.size = {3.0f, 2.0f, 0.5f};
        box.isTrigger = trigger;
        return thing;
    }
};

TEST_F(ContactsInRunTest, RunningIntoAnObstacleIsAWallHitAndRemovesIt) {
    const engine::SceneObject rock = placeAhead("Rock", 3.0f, false);
    rock.setTag("Jama");
    ASSERT_GT(runUntil([&] { return gc->scene != GameScene::GAME; }, 200), 0);
    EXPECT_EQ(gc->scene, GameScene::HITWALL1);
    EXPECT_EQ(hud().life, 2);
    frame();
    EXPECT_FALSE(rock);
}

TEST_F(ContactsInRunTest, FallZoneTriggerCostsALifeAndStaysArmed) {
    const engine::SceneObject zone = placeAhead("Fall", 3.0f, true);
    ASSERT_GT(runUntil([&] { return gc->scene != GameScene::GAME; }, 200), 0);
    EXPECT_EQ(gc->scene, GameScene::FALL1);
    EXPECT_EQ(hud().life, 2);
    EXPECT_TRUE(zone.activeSelf());
}

TEST_F(ContactsInRunTest, CharacterRunningThroughACoinCollectsIt) {
    const engine::SceneObject coin = placeAhead("Coin", 3.0f, true);
    auto& item = coin.addBehaviour<ItemBehaviour>();
    item.itemValue = 15.0f;
    ASSERT_GT(runUntil([&] { return !coin.activeSelf(); }, 200), 0);
    EXPECT_EQ(gc->coins, 15);
    EXPECT_EQ(sounds, std::vector<std::string>{"bigcoin"});
    EXPECT_TRUE(scene.find("PickupEffect(Clone)"));
    EXPECT_EQ(gc->scene, GameScene::GAME);
}

TEST_F(ContactsInRunTest, TouchingSomethingElseOnlyNamesItsTag) {
    const engine::SceneObject post = placeAhead("Post", 3.0f, false);
    post.setTag("Scenery");
    ASSERT_GT(runUntil([&] { return logged("not floor [Scenery]"); }, 200), 0);
    EXPECT_EQ(gc->scene, GameScene::GAME);
    EXPECT_TRUE(post);
}

// A tutorial course whose first piece shows a prompt half way along.
class PromptsInRunTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        PieceSpec lesson;
        lesson.name = "Lesson";
        lesson.items = 0;
        lesson.obstacles = 0;
        lesson.messages = {"tutorial0", "tutorial2", "event1"};
        rebuild({lesson});
        startRun(GameMode::TUTORIAL);
    }
};

TEST_F(PromptsInRunTest, WaypointMessagesReachTheEventHandlerOnTheCarrier) {
    EventHandler& events = *player.behaviour<EventHandler>();
    ASSERT_GT(runUntil([&] { return events.currentTutorial == 2; }, 2000), 0);
    EXPECT_TRUE(tutorialPanel.activeSelf());
    const auto& pages = tutorialPanel.behaviour<Tutorial>()->scene;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(pages[i].activeSelf(), i == 1) << i;
    // The first waypoint of a piece counts as reached at the hand-over, so its
    // message is never sent.
    for (const std::string& line : logLines) EXPECT_NE(line.rfind("tutorial0! :", 0), 0u) << line;
}

}  // namespace
