/*
 * Items are placed on a course piece and touched by hand-made contacts, and the tests check the
 * coins, lives, sounds and sparkle that result. The fixture supplies the sparkle template and the
 * sound list, pickup() builds an item and runs one frame, and the test then calls onTriggerEnter
 * itself. Sounds are drained just before the contact where they matter, so that only those of the
 * pickup are compared. Further cases cover counters at their limits, short scene data and the
 * allocations of a repeated pickup.
 */
#include "RunnerFixture.h"

#include "course/ItemBehaviour.h"
#include "support/AllocationCounter.h"
#include "ui/AutoRotate.h"

#include "engine/scene/SelfDestruct.h"

namespace {

using coursetest::RunnerFixture;

class ItemBehaviourTest : public RunnerFixture {
protected:
    ItemBehaviourTest() {
        effectTemplate = scene.createTemplate("Sparkle");
        gc->effects = {effectTemplate};
        // Each slot is named after its index, so a recorded sound name tells which entry was
        // chosen.
        for (int i = 0; i < 16; ++i) gc->soundList.push_back({"slot" + std::to_string(i)});
    }
    ItemBehaviour& pickup(ItemTypes type, float value) {
        const engine::SceneObject piece = scene.createObject("Piece");
        // Piece and item offsets add up to (10, 1, 2), the world position the sparkle tests
        // expect.
        piece.setPosition({10.0f, 0.0f, 0.0f});
        item = scene.createObject("Item", piece);
        item.setLocalPosition({0.0f, 1.0f, 2.0f});
        auto& behaviour = item.addBehaviour<ItemBehaviour>();
        behaviour.itemType = type;
        behaviour.itemValue = value;
        frame();
        return behaviour;
    }
    engine::SceneObject effectCopy() const { return scene.find("Sparkle(Clone)"); }

    engine::SceneObject effectTemplate;
    // The item built by the latest pickup() call; an earlier one is no longer reachable through
    // it.
    engine::SceneObject item;
};

// The values 10 and 10.5 add the same ten coins but play slot6 and slot7, so the sound is chosen
// from the value before it is truncated.
struct CoinCase {
    const char* name;
    float value;
    int coinsAdded;
    const char* sound;
};

class ItemBehaviourCoinTest : public ItemBehaviourTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(ItemBehaviourCoinTest, CoinAddsItsTruncatedValue) {
    const CoinCase& c = GetParam();
    gc->coins = 5;
    ItemBehaviour& coin = pickup(ItemTypes::coin, c.value);
    takeSounds();
    coin.onTriggerEnter(contactWith(character));
    EXPECT_EQ(gc->coins, 5 + c.coinsAdded);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{c.sound});
    EXPECT_FALSE(item.activeSelf());
    EXPECT_TRUE(item);  // switched off, not destroyed
    const engine::SceneObject effect = effectCopy();
    ASSERT_TRUE(effect);
    // The sparkle stands free in the scene, not under the item or its piece.
    EXPECT_FALSE(effect.parent());
    EXPECT_TRUE(engine::math::nearlyEqual(effect.position(), {10.0f, 1.0f, 2.0f}));
}

INSTANTIATE_TEST_SUITE_P(Values, ItemBehaviourCoinTest,
                         ::testing::Values(CoinCase{"Ten", 10.0f, 10, "slot6"},
                                           CoinCase{"TenAndAHalf", 10.5f, 10, "slot7"},
                                           CoinCase{"TwoPointNine", 2.9f, 2, "slot6"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ItemBehaviourTest, CoinsStopAtTheTopOfTheirCounterInsteadOfWrapping) {
    // Three below the top, so a coin of ten would go seven past it, and signed overflow is
    // undefined in C++.
    gc->coins = std::numeric_limits<int>::max() - 3;
    ItemBehaviour& coin = pickup(ItemTypes::coin, 10.0f);
    coin.onTriggerEnter(contactWith(character));
    EXPECT_EQ(gc->coins, std::numeric_limits<int>::max());
}

TEST(ScoreSaturation, ScoresStopAtTheEndsOfThe32BitRecords) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // The distance is far outside the range of int, where a plain conversion from float would be
    // undefined.
    EXPECT_EQ(GameController::endlessScore(1e30f, 0), kMax);
    EXPECT_EQ(GameController::endlessScore(100.0f, kMax), kMax);
    EXPECT_EQ(GameController::endlessScore(12.5f, 3), 42);
    EXPECT_EQ(GameController::timedScore(GameMode::EASY, 0.0f, kMax), kMax);
    // A run of absurd length earns no time bonus; it does not wrap the score.
    EXPECT_EQ(GameController::timedScore(GameMode::EASY, 1e30f, 0),
              GameController::timedScore(GameMode::EASY, 1e6f, 0));
}

TEST_F(ItemBehaviourTest, HeartGivesALifeBackUpToTheMaximum) {
    hud->life = 2;
    ItemBehaviour& first = pickup(ItemTypes::heart, 50.0f);
    takeSounds();
    first.onTriggerEnter(contactWith(character));
    EXPECT_EQ(hud->life, 3);
    EXPECT_EQ(gc->coins, 0);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"slot15"});

    // With lives already full, the heart is still used up and heard, but the count stays at three.
    pickup(ItemTypes::heart, 0.0f).onTriggerEnter(contactWith(character));
    EXPECT_EQ(hud->life, 3);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"slot15"});
    EXPECT_FALSE(item.activeSelf());
    EXPECT_TRUE(effectCopy());
}

TEST_F(ItemBehaviourTest, OnlyTheCharacterByNameCollects) {
    ItemBehaviour& coin = pickup(ItemTypes::coin, 3.0f);
    const engine::SceneObject barrel = scene.createObject("Barrel");
    takeSounds();
    coin.onTriggerEnter(contactWith(barrel));
    EXPECT_TRUE(takeSounds().empty());
    EXPECT_TRUE(item.activeSelf());
    EXPECT_EQ(gc->coins, 0);
    EXPECT_FALSE(effectCopy());

    // A different object with the character's name is accepted, so the check is by name and not by
    // identity. The coin is still there to take because the barrel's contact left it untouched.
    const engine::SceneObject namesake = scene.createObject(character.name());
    coin.onTriggerEnter(contactWith(namesake));
    EXPECT_EQ(gc->coins, 3);
    EXPECT_FALSE(item.activeSelf());
}

// Coins come many a second: once a sparkle has ended, the next one is that
// copy again, and a pickup costs no allocation at all.
TEST_F(ItemBehaviourTest, PickupAfterASparkleEndedAllocatesNothing) {
    gc->soundList[6] = {"coin"};  // a clip the sound bank has: a missing one is warned about
    effectTemplate.addBehaviour<engine::SelfDestruct>().lifetime = 0.05f;
    // A child with its own behaviour makes the template more than a bare object, so reuse has to
    // bring back the whole tree without allocating.
    scene.createObject("Glint", effectTemplate).addBehaviour<AutoRotate>().rotateValue = {0.0f, 90.0f, 0.0f};
    pickup(ItemTypes::coin, 1.0f).onTriggerEnter(contactWith(character));
    const engine::SceneObject firstSparkle = effectCopy();
    ASSERT_TRUE(firstSparkle);
    // Eight frames are 0.125 s, well past the 0.05 s lifetime. The next pickup depends on this
    // sparkle having ended.
    frames(8);
    ASSERT_FALSE(firstSparkle);

    // Building the item allocates, so it is done before the first reading of the counter.
    ItemBehaviour& second = pickup(ItemTypes::coin, 1.0f);
    // The trace keeps every event as data of its own; it is a test aid here.
    engine::trace::setEnabled(false);
    const long before = benchAllocationCount();
    second.onTriggerEnter(contactWith(character));
    // The count is taken before any expectation runs, which keeps the checks' own allocations out
    // of the difference.
    const long allocated = benchAllocationCount() - before;
    EXPECT_EQ(allocated, 0);
    EXPECT_EQ(gc->coins, 2);
    const engine::SceneObject sparkle = effectCopy();
    ASSERT_TRUE(sparkle);
    EXPECT_TRUE(engine::math::nearlyEqual(sparkle.position(), {10.0f, 1.0f, 2.0f}));
}

TEST_F(ItemBehaviourTest, ShortSceneDataCostsTheEffectNotTheGame) {
    // Undoes the lists filled by the fixture, so any index into them is out of range while the
    // coin must still count.
    gc->soundList.clear();
    gc->effects.clear();
    ItemBehaviour& coin = pickup(ItemTypes::coin, 4.0f);
    coin.onTriggerEnter(contactWith(character));
    EXPECT_EQ(gc->coins, 4);
    EXPECT_FALSE(item.activeSelf());
}

}  // namespace
