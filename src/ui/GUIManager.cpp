/*
 * Writes the run's figures into their labels and plays the life icons' animations. A life change
 * updates the count at once, starts a first tween on the icon concerned and leaves a step number
 * in lifeAnimNo. tick counts m_time down and, once it is below zero, starts the second tween that
 * step asks for. initLife sets the count and the row of icons together, without animation.
 */
#include "ui/GUIManager.h"

#include "game/GameController.h"

#include "engine/core/Time.h"
#include "engine/ui/Tweens.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kLifeSlots = 3;

void setText(const engine::Ref<engine::TextLabel>& label, std::string text) { label->text = std::move(text); }

std::string twoDigits(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

void setScaleIfPresent(engine::SceneObject object, float scale) {
    if (object) object.setLocalScale({scale, scale, scale});
}

}  // namespace

void GUIManager::initialize() {
    setText(labelDistance, "0 m");
    setText(labelCoin, "x 0");
    lifeAnimNo = 0;
}

void GUIManager::tick() {
    m_time -= engine::time::delta();
    if (m_time >= 0.0f) return;
    // Step 1 shrinks the lost icon away, 2 settles a gained one at normal size, and 3 only waits
    // out that tween before going back to 0.
    switch (lifeAnimNo) {
    case 1:
        tweenIcon(life, 0.5f, 0.0f);
        lifeAnimNo = 3;
        m_time = 0.5f;
        break;
    case 2:
        tweenIcon(life - 1, 0.5f, 1.0f);
        lifeAnimNo = 3;
        m_time = 0.5f;
        break;
    default: lifeAnimNo = 0; break;
    }
}

void GUIManager::setValueDistance(int v) { setText(labelDistance, std::to_string(v) + " m"); }

void GUIManager::setValueCoin(int v) { setText(labelCoin, "x " + std::to_string(v)); }

void GUIManager::setValueScore(int v) { setText(labelScore, std::to_string(v)); }

void GUIManager::setValueTime(float v) { setText(labelTime, formatTime(v)); }

std::string GUIManager::formatTime(float v) {
    // Fractions are cut off, not rounded: 75.5 leaves 15.5 within the minute, so the text is
    // 01'15"50.
    const float withinMinute = std::fmod(v, 60.0f);
    const int minutes = static_cast<int>(v / 60.0f);
    const int seconds = static_cast<int>(withinMinute);
    const int hundredths = static_cast<int>(std::fmod(withinMinute, 1.0f) * 100.0f);
    return twoDigits(minutes) + "'" + twoDigits(seconds) + "\"" + twoDigits(hundredths);
}

void GUIManager::initLife(int max) {
    lifeMax = max;
    const int slots = std::min(kLifeSlots, static_cast<int>(lifeObj.size()));
    for (int i = 0; i < slots; ++i) {
        const float scale = i < max ? 1.0f : 0.0f;
        setScaleIfPresent(lifeObj[i], scale);
        // The icon's parent is scaled too, so a slot beyond max disappears together with what
        // holds it.
        if (lifeObj[i]) setScaleIfPresent(lifeObj[i].parent(), scale);
    }
    life = max;
}

void GUIManager::lostLife() {
    const GameController* game = GameController::GetInstance();
    // The tutorial costs no lives, so neither the count nor the icons change.
    if (game && game->gameMode == GameMode::TUTORIAL) return;
    life = std::max(life - 1, 0);
    // The count is already lowered, so it is the index of the icon just lost: from 3 lives to 2,
    // slot 2 swells.
    tweenIcon(life, 0.2f, 1.7f);
    lifeAnimNo = 1;
    m_time = 0.2f;
}

void GUIManager::addLife() {
    life = std::min(life + 1, lifeMax);
    tweenIcon(life - 1, 0.2f, 1.8f);
    lifeAnimNo = 2;
}

int GUIManager::getLife() const { return life; }

void GUIManager::ShowGUI(int n) {
    if (engine::SceneObject gui1 = object().child("GUI1")) gui1.setActive(n == 0);
    if (engine::SceneObject gui2 = object().child("GUI2")) gui2.setActive(n != 0);
}

void GUIManager::tweenIcon(int slot, float seconds, float scale) const {
    if (slot < 0 || slot >= static_cast<int>(lifeObj.size()) || !lifeObj[slot]) return;
    engine::tweenScale(lifeObj[slot], seconds, {scale, scale, scale});
}
