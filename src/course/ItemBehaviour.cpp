#include "course/ItemBehaviour.h"

#include "game/GameController.h"
#include "ui/GUIManager.h"

#include "engine/scene/Scene.h"

ItemBehaviour::ItemBehaviour() : gc(GameController::GetInstance()) {}

void ItemBehaviour::onTriggerEnter(const engine::ContactReport& contact) {
    // Pickups in templates loaded before the controller existed take it now.
    if (!gc) gc = engine::Ref<GameController>(GameController::GetInstance());
    if (!gc || !contact.other) return;
    // The character is recognised by its name, not by its handle.
    if (contact.other.name() != gc->character.name()) return;

    if (itemType == ItemTypes::heart) {
        gc->playSound(Sound::Fanfare);
        if (gc->gm) gc->gm->addLife();
    } else if (itemType == ItemTypes::coin) {
        gc->playSound(itemValue > 10.0f ? Sound::BigCoin : Sound::Coin);
        gc->coins = engine::math::saturatedAdd(gc->coins, engine::math::saturatedInt(itemValue));
    }

    if (!gc->effects.empty() && gc->effects[0]) {
        const engine::SceneObject effect = scene().instantiate(gc->effects[0]);
        effect.setPosition(object().position());
    }
    object().setActive(false);
}
