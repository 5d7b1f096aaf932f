/*
 * Collects what the player sees on the interface into one JSON object for the trace.
 * contributeInterfaceState hands each helper a part of the interface and the slot it fills. Asking
 * for a slot creates it as null, so a helper that returns early for a missing part still leaves
 * its key in the output. The helpers only read the scene; the small converters at the top give
 * numbers, vectors, colours and texts one form throughout.
 */
#include "ui/InterfaceState.h"

#include "game/GameController.h"
#include "path/GameCameraController.h"
#include "ui/ActionFeedback.h"
#include "ui/FadeMaskController.h"
#include "ui/GUIManager.h"
#include "ui/NaviAreaController.h"
#include "ui/NaviController.h"
#include "ui/ResultController.h"
#include "ui/StageSelectController.h"

#include "engine/core/Text.h"
#include "engine/render/Render.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Widgets.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Numbers as the trace line writes its clock: a float's shortest form.
json number(float v) { return engine::shortestDouble(v); }
json vector(engine::Vec3 v) { return json::array({number(v.x), number(v.y), number(v.z)}); }
json color(engine::ColorRGBA c) { return json::array({number(c.r), number(c.g), number(c.b), number(c.a)}); }

// A missing label gives null, which keeps it apart from a label whose text is empty.
json text(const engine::TextLabel* label) { return label ? json(label->text) : json(nullptr); }
json text(const engine::Ref<engine::TextLabel>& label) { return text(label.get()); }
json text(engine::SceneObject object) { return text(object ? object.behaviour<engine::TextLabel>() : nullptr); }

// Life icons and the banner only ever scale evenly, so one number says it.
json evenScale(engine::SceneObject object) { return object ? number(object.localScale().x) : json(nullptr); }

// Each part is written into its slot in place: building objects from
// initializer lists goes through temporary pairs, and the trace is written
// every frame.
void hud(const GUIManager* gm, json& out) {
    if (!gm) return;
    out["distance"] = text(gm->labelDistance);
    out["coins"] = text(gm->labelCoin);
    out["time"] = text(gm->labelTime);
    out["score"] = text(gm->labelScore);
    json& lives = out["lives"] = json::array();
    // One entry per slot, in the row's order: with two of three lives left and the tweens done,
    // the scales are 1, 1 and 0.
    for (engine::SceneObject icon : gm->lifeObj) lives.push_back(evenScale(icon));
}

void fade(const FadeMaskController* mask, json& out) {
    // Without a controller the slot stays null; a controller without a sprite reports 1, as
    // maskAlpha does.
    if (mask) out["alpha"] = number(mask->maskAlpha());
}

void banner(engine::SceneObject banner, json& out) {
    if (!banner) return;
    out["text"] = text(banner);
    out["scale"] = evenScale(banner);
    out["alpha"] = number(banner.alpha());
}

// A line of the result window is its label's object, shown when switched on.
void resultLine(const engine::Ref<engine::TextLabel>& label, json& out) {
    if (!label) return;
    out["text"] = label->text;
    // The line's own switch, whatever its window does: a line can be reported as shown while the
    // window's "shown" is false.
    out["shown"] = label.object().activeSelf();
}

void result(const ResultController* window, json& out) {
    if (!window) return;
    out["shown"] = window->object().activeInHierarchy();
    json& lines = out["lines"];
    resultLine(window->stage, lines["stage"]);
    resultLine(window->time, lines["time"]);
    resultLine(window->coins, lines["coins"]);
    resultLine(window->score, lines["score"]);
    resultLine(window->newRecord, lines["newRecord"]);
}

void stages(const StageSelectController* panel, json& out) {
    if (!panel) return;
    // Names of the child objects that hold the records. The list must grow with kRankCount: a rank
    // without a name here would be a null pointer in the loop below.
    static constexpr const char* kRecordLines[StageSelectController::kRankCount] = {"rank1", "rank2", "rank3"};
    // Set before the loop, so a panel without stages gives an empty array, while no panel at all
    // gives null.
    out = json::array();
    for (engine::SceneObject entry : panel->stages) {
        json& item = out.emplace_back();
        // An unfilled entry stays in the array as null, so positions still match the panel's stage
        // indices.
        if (!entry) continue;
        item["name"] = entry.name();
        const engine::SceneObject lockMask = entry.child("LockMask");
        // A stage counts as locked while its mask object is switched on; null means the entry has
        // no such mask.
        item["locked"] = lockMask ? json(lockMask.activeSelf()) : json(nullptr);
        json& records = item["records"] = json::array();
        for (const char* line : kRecordLines) records.push_back(text(entry.child(line)));
    }
}

// Lists the navigation areas found under one piece of the path, each with its name and tint. A
// piece that is not there leaves its slot null, and a piece without areas gives an empty array.
void naviAreas(engine::SceneObject piece, json& out) {
    if (!piece) return;
    out = json::array();
    for (const NaviAreaController* area : piece.behavioursInChildren<NaviAreaController>()) {
        json& item = out.emplace_back();
        item["name"] = area->object().name();
        const auto* renderer = area->object().behaviour<engine::MeshRenderer>();
        item["tint"] = renderer ? color(renderer->material.getColor("_TintColor")) : json(nullptr);
    }
}

// The guide is looked up among the player's children, while the areas belong to the path pieces,
// so the areas are written even when there is no player.
void navi(const GameController& game, json& out) {
    const NaviController* guide = game.player ? game.player.behaviourInChildren<NaviController>() : nullptr;
    out["scale"] = guide ? vector(guide->object().localScale()) : json(nullptr);
    json& areas = out["areas"];
    naviAreas(game.oldParts, areas["old"]);
    naviAreas(game.currentParts, areas["current"]);
    naviAreas(game.nextParts, areas["next"]);
}

void camera(const GameCameraController* follow, json& out) {
    // The position is local to the camera's parent, not a place in the world.
    if (follow && follow->camera) out["position"] = vector(follow->camera.object().localPosition());
}

void focus(const GameController& game, json& out) {
    // The keyboard focus is an extension of the scene and may be absent; that and a focus on
    // nothing both give null.
    const auto* keyboard = game.object().scene()->findExtension<engine::KeyboardFocus>();
    const engine::SceneObject focused = keyboard ? keyboard->focused() : engine::SceneObject{};
    out = focused ? json(focused.name()) : json(nullptr);
}

// The turn cue names the arrow that answers a standing request (null once it
// has run out and the arrow fades); the alpha is what is left on screen.
// The invincibility notice after a put-back: it fades out when the time
// runs out but stays switched on, so only what is left on screen counts.
void notice(engine::SceneObject notice, json& out) {
    const float alpha = notice && notice.activeInHierarchy() ? notice.alpha() : 0.0f;
    out["shown"] = alpha > 0.0f;
    out["alpha"] = number(alpha);
}

// Fills two slots from one component. Both are references into the same object, which holds
// because the JSON library keeps its keys in a std::map, where adding one key does not move
// another.
void feedback(const ActionFeedback* answers, json& turnCue, json& gameOver) {
    if (!answers) return;
    const turnDirection dir = answers->cueDirection();
    turnCue["direction"] =
        dir == turnDirection::none ? json(nullptr) : json(engine::EnumNames<turnDirection>::name(dir));
    const engine::SceneObject left = answers->turnLeft;
    const engine::SceneObject right = answers->turnRight;
    const float leftAlpha = left && left.activeInHierarchy() ? left.alpha() : 0.0f;
    const float rightAlpha = right && right.activeInHierarchy() ? right.alpha() : 0.0f;
    // The larger alpha is that of the arrow still visible. After a left request has run out, a
    // left arrow at 0.4 and a hidden right one give 0.4, though the direction is already null.
    turnCue["alpha"] = number(leftAlpha > rightAlpha ? leftAlpha : rightAlpha);
    // cueObject is empty once the request is gone, so the scale turns null while the arrow may
    // still be fading.
    const engine::SceneObject arrow = answers->cueObject();
    turnCue["scale"] = arrow ? evenScale(arrow) : json(nullptr);
    const bool shown = answers->gameOverShown();
    gameOver["shown"] = shown;
    gameOver["text"] = text(answers->gameOver);
    // The alpha is read only while the word is up, which also ensures that the object exists; a
    // hidden word counts as 0.
    gameOver["alpha"] = number(shown ? answers->gameOver.alpha() : 0.0f);
}

}  // namespace

// Expects an object, or null, in ui. The stage and daily panels share one helper and so have the
// same layout.
void contributeInterfaceState(const GameController& game, json& ui) {
    hud(game.gm.get(), ui["hud"]);
    fade(game.fadeMaskController.get(), ui["fade"]);
    banner(game.startGoalObj, ui["banner"]);
    result(game.Result.get(), ui["result"]);
    stages(game.stageSelectObj ? game.stageSelectObj.behaviour<StageSelectController>() : nullptr, ui["stages"]);
    stages(game.dailyObj ? game.dailyObj.behaviour<StageSelectController>() : nullptr, ui["daily"]);
    navi(game, ui["navi"]);
    camera(game.gcc.get(), ui["camera"]);
    focus(game, ui["focus"]);
    feedback(game.object().behaviour<ActionFeedback>(), ui["turnCue"], ui["gameOver"]);
    notice(game.AreYouOkObj, ui["invincible"]);
}
