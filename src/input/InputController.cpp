/*
 * Connects the engine's gesture events to the game controller for as long as the component is
 * enabled. Enabling subscribes one callback per table row and keeps the returned ids; disabling,
 * destruction and the destructor all give them back. Only On_Swipe and On_SwipeEnd act: the first
 * asks for turns while the finger is still moving, the second decides between turn, slide and jump
 * once it lifts. Both fetch the controller through a cached reference and do nothing without one.
 */
#include "input/InputController.h"

#include "game/GameController.h"

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <utility>

namespace {

using Handler = void (InputController::*)(const engine::GestureRecord&);
using engine::GestureEvent;

// subscribeAll walks this table, so a gesture reaches its method only through a row here.
constexpr std::pair<GestureEvent, Handler> kHandlers[] = {
    {GestureEvent::Cancel, &InputController::On_Cancel},
    {GestureEvent::TouchStart, &InputController::On_TouchStart},
    {GestureEvent::TouchDown, &InputController::On_TouchDown},
    {GestureEvent::TouchUp, &InputController::On_TouchUp},
    {GestureEvent::SimpleTap, &InputController::On_SimpleTap},
    {GestureEvent::DoubleTap, &InputController::On_DoubleTap},
    {GestureEvent::LongTapStart, &InputController::On_LongTapStart},
    {GestureEvent::LongTap, &InputController::On_LongTap},
    {GestureEvent::LongTapEnd, &InputController::On_LongTapEnd},
    {GestureEvent::DragStart, &InputController::On_DragStart},
    {GestureEvent::Drag, &InputController::On_Drag},
    {GestureEvent::DragEnd, &InputController::On_DragEnd},
    {GestureEvent::SwipeStart, &InputController::On_SwipeStart},
    {GestureEvent::Swipe, &InputController::On_Swipe},
    {GestureEvent::SwipeEnd, &InputController::On_SwipeEnd},
    {GestureEvent::TouchStart2Fingers, &InputController::On_TouchStart2Fingers},
    {GestureEvent::TouchDown2Fingers, &InputController::On_TouchDown2Fingers},
    {GestureEvent::TouchUp2Fingers, &InputController::On_TouchUp2Fingers},
    {GestureEvent::SimpleTap2Fingers, &InputController::On_SimpleTap2Fingers},
    {GestureEvent::DoubleTap2Fingers, &InputController::On_DoubleTap2Fingers},
    {GestureEvent::LongTapStart2Fingers, &InputController::On_LongTapStart2Fingers},
    {GestureEvent::LongTap2Fingers, &InputController::On_LongTap2Fingers},
    {GestureEvent::LongTapEnd2Fingers, &InputController::On_LongTapEnd2Fingers},
    {GestureEvent::DragStart2Fingers, &InputController::On_DragStart2Fingers},
    {GestureEvent::Drag2Fingers, &InputController::On_Drag2Fingers},
    {GestureEvent::DragEnd2Fingers, &InputController::On_DragEnd2Fingers},
    {GestureEvent::SwipeStart2Fingers, &InputController::On_SwipeStart2Fingers},
    {GestureEvent::Swipe2Fingers, &InputController::On_Swipe2Fingers},
    {GestureEvent::SwipeEnd2Fingers, &InputController::On_SwipeEnd2Fingers},
    {GestureEvent::Twist, &InputController::On_Twist},
    {GestureEvent::TwistEnd, &InputController::On_TwistEnd},
    {GestureEvent::PinchIn, &InputController::On_PinchIn},
    {GestureEvent::PinchOut, &InputController::On_PinchOut},
    {GestureEvent::PinchEnd, &InputController::On_PinchEnd},
};
// This compares counts only: a row that repeats one event in place of another would still compile,
// so check the event name when editing the table.
static_assert(std::size(kHandlers) == engine::kGestureEventCount, "one handler per gesture event");

}  // namespace

// The subscription ids are left out on purpose: with a copied list, the copy's destructor would
// unsubscribe the original's handlers.
InputController::InputController(const InputController& other)
    : engine::BehaviourOf<InputController>(other),
      m_swipeX(other.m_swipeX),
      m_swipeY(other.m_swipeY),
      gc(other.gc),
      swipeSense(other.swipeSense) {}

// A scene torn down without its destruction phase must not leave handlers behind.
InputController::~InputController() { unsubscribeAll(); }

void InputController::initialize() { gc = engine::Ref<GameController>(GameController::GetInstance()); }

// Subscriptions follow the enabled state, so a disabled component receives no gestures.
void InputController::onEnabled() { subscribeAll(); }
void InputController::onDisabled() { unsubscribeAll(); }
void InputController::onDestroyed() { unsubscribeAll(); }

void InputController::subscribeAll() {
    // Enabled twice without a disable in between must not double every handler.
    unsubscribeAll();
    engine::GestureService& service = engine::GestureService::instance();
    // The explicit initialiser keeps older compilers (the browser build's)
    // happy: they cannot capture a structured binding by name.
    for (const auto& [event, handler] : kHandlers)
        subscriptions_.push_back(service.subscribe(
            event, [this, handler = handler](const engine::GestureRecord& g) { (this->*handler)(g); }));
}

// Clearing the list makes a second call harmless, which matters because disabling, destruction and
// the destructor may all come here in turn. The callbacks hold a raw this pointer, so they must be
// gone before the object is.
void InputController::unsubscribeAll() {
    engine::GestureService& service = engine::GestureService::instance();
    for (int id : subscriptions_) service.unsubscribe(id);
    subscriptions_.clear();
}

GameController* InputController::controller() {
    // Gestures may arrive in the frame the controller is enabled, before its initialize.
    if (!gc) gc = engine::Ref<GameController>(GameController::GetInstance());
    // Still null when no controller exists, so callers have to test the result.
    return gc.get();
}

// Needs a controller that is known to exist, since the pointer is used untested; both callers
// check it first. With the default threshold of 20, -35 turns left, 21 turns right and exactly 20
// does nothing.
void InputController::requestTurn(float x) {
    if (x < -swipeSense) controller()->turn(turnDirection::left);
    else if (x > swipeSense) controller()->turn(turnDirection::right);
}

void InputController::On_Swipe(const engine::GestureRecord& gesture) {
    GameController* g = controller();
    if (!g) return;
    // Paused, the camera takes deltaPosition as it is, with no threshold: sideways movement turns
    // it about the up axis through the runner, vertical movement about the right axis. Returning
    // here keeps the same swipe from also asking for a turn.
    if (g->isPause) {
        const engine::SceneObject cam = g->mainCamera.object();
        const engine::Vec3 pivot = g->character.position();
        cam.rotateAround(pivot, engine::math::kUp, gesture.deltaPosition.x);
        cam.rotateAround(pivot, engine::math::kRight, gesture.deltaPosition.y);
        return;
    }
    // Measured from where the finger went down, not from the last event, so a slow swipe still
    // builds up to the threshold.
    const engine::Vec2 v = gesture.position - gesture.startPosition;
    logSwipe("Swipe:", v);
    // Turns are requested before the finger lifts, and again with each further event past the
    // threshold. Vertical swipes wait for On_SwipeEnd, so one long upward movement gives a single
    // jump.
    if (std::abs(v.x) > std::abs(v.y)) requestTurn(v.x);
    // Kept even when the swipe was too short to act on; a paused swipe leaves the old values.
    m_swipeX = v.x;
    m_swipeY = v.y;
}

void InputController::On_SwipeEnd(const engine::GestureRecord& gesture) {
    GameController* g = controller();
    // A swipe that ends during the pause moved the camera and must not become a jump, slide or
    // turn.
    if (!g || g->isPause) return;
    const engine::Vec2 v = gesture.position - gesture.startPosition;
    logSwipe("Swipe End:", v);
    // The larger component decides, and a tie counts as vertical. A movement of (15, 40) jumps,
    // (-5, -25) slides, (30, -12) turns right, and (5, 18) does nothing because 18 is below the
    // default threshold.
    if (std::abs(v.x) > std::abs(v.y)) {
        requestTurn(v.x);
    } else if (v.y < -swipeSense) {
        g->Sliding();
    } else if (v.y > swipeSense) {
        g->Jump();
    }
    m_swipeX = v.x;
    m_swipeY = v.y;
}

// The empty handlers here and below ignore their gestures, but each is named in kHandlers and its
// row counts towards the static_assert, so removing one means changing the table too.
void InputController::On_Cancel(const engine::GestureRecord&) {}
void InputController::On_TouchStart(const engine::GestureRecord&) {}
void InputController::On_TouchDown(const engine::GestureRecord&) {}
void InputController::On_TouchUp(const engine::GestureRecord&) {}
void InputController::On_SimpleTap(const engine::GestureRecord&) {}
void InputController::On_DoubleTap(const engine::GestureRecord&) {}
void InputController::On_LongTapStart(const engine::GestureRecord&) {}
void InputController::On_LongTap(const engine::GestureRecord&) {}
void InputController::On_LongTapEnd(const engine::GestureRecord&) {}
void InputController::On_DragStart(const engine::GestureRecord&) {}
void InputController::On_Drag(const engine::GestureRecord&) {}
void InputController::On_DragEnd(const engine::GestureRecord&) {}
void InputController::logSwipe(std::string_view prefix, engine::Vec2 movement) {
    // Assigning replaces the previous line, so the text does not grow from swipe to swipe while
    // the string's storage can be reused.
    logLine_.assign(prefix);
    engine::appendText(logLine_, movement);
    engine::log::info(logLine_);
}

void InputController::On_SwipeStart(const engine::GestureRecord&) {}
void InputController::On_TouchStart2Fingers(const engine::GestureRecord&) {}
void InputController::On_TouchDown2Fingers(const engine::GestureRecord&) {}
void InputController::On_TouchUp2Fingers(const engine::GestureRecord&) {}
void InputController::On_SimpleTap2Fingers(const engine::GestureRecord&) {}
void InputController::On_DoubleTap2Fingers(const engine::GestureRecord&) {}
void InputController::On_LongTapStart2Fingers(const engine::GestureRecord&) {}
void InputController::On_LongTap2Fingers(const engine::GestureRecord&) {}
void InputController::On_LongTapEnd2Fingers(const engine::GestureRecord&) {}
void InputController::On_DragStart2Fingers(const engine::GestureRecord&) {}
void InputController::On_Drag2Fingers(const engine::GestureRecord&) {}
void InputController::On_DragEnd2Fingers(const engine::GestureRecord&) {}
void InputController::On_SwipeStart2Fingers(const engine::GestureRecord&) {}
void InputController::On_Swipe2Fingers(const engine::GestureRecord&) {}
void InputController::On_SwipeEnd2Fingers(const engine::GestureRecord&) {}
void InputController::On_Twist(const engine::GestureRecord&) {}
void InputController::On_TwistEnd(const engine::GestureRecord&) {}
void InputController::On_PinchIn(const engine::GestureRecord&) {}
void InputController::On_PinchOut(const engine::GestureRecord&) {}
void InputController::On_PinchEnd(const engine::GestureRecord&) {}
