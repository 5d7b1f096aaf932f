// A pickup on a course piece: a coin adds to the run's coins, a heart gives a
// life back. Only the runner's character collects it.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

class GameController;

enum class ItemTypes { coin = 0, heart = 1 };

class ItemBehaviour : public engine::BehaviourOf<ItemBehaviour> {
public:
    ItemBehaviour();

    ItemTypes itemType = ItemTypes::coin;
    // For a coin: the coins it is worth (truncated) and which sound it plays.
    float itemValue = 0.0f;

    void onTriggerEnter(const engine::ContactReport& contact) override;

private:
    engine::Ref<GameController> gc;
};
