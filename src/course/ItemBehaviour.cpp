#include "course/ItemBehaviour.h"

#include "game/GameController.h"
#include "ui/GUIManager.h"

#include "engine/audio/Audio.h"
#include "engine/scene/Scene.h"

namespace {

// Scene data with too few slots costs the sound, not the game.
void playSlot(const GameController& gc, std::size_t slot) {
    if (slot < gc.soundList.size()) engine::audio::playEffect(gc.soundList[slot]);
}

}  // namespace

ItemBehaviour::ItemBehaviour() : gc(GameController::GetInstance()) {}

void ItemBehaviour::onTriggerEnter(const engine::ContactReport& contact) {
    // Pickups in templates loaded before the controller existed take it now.
    if (!gc) gc = engine::Ref<GameController>(GameController::GetInstance());
    if (!gc || !contact.other || !gc->character) return;
    // The character is recognised by its name, not by its handle.
    if (contact.other.name() != gc->character.name()) return;

    if (itemType == ItemTypes::heart) {
        playSlot(*gc, 15);
        if (gc->gm) gc->gm->addLife();
    } else if (itemType == ItemTypes::coin) {
        playSlot(*gc, itemValue > 10.0f ? 7 : 6);
        gc->coins = engine::math::saturatedAdd(gc->coins, engine::math::saturatedInt(itemValue));
    }

    if (!gc->effects.empty() && gc->effects[0]) {
        const engine::SceneObject effect = scene().instantiate(gc->effects[0]);
        effect.setPosition(object().position());
    }
    object().setActive(false);
}
