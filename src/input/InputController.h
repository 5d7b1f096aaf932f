// Turns one-finger swipes into the runner's commands: sideways asks for a
// turn, up jumps, down slides. While the game is paused a swipe swings the
// camera around the runner instead.
#pragma once

#include "engine/input/Gestures.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

#include <string>
#include <string_view>
#include <vector>

class GameController;

class InputController : public engine::BehaviourOf<InputController> {
public:
    float m_swipeX = 0.0f;
    float m_swipeY = 0.0f;
    engine::Ref<GameController> gc;
    // Pixels the dominant component must exceed for a swipe to count.
    float swipeSense = 20.0f;

    InputController() = default;
    // A copy subscribes for itself when it is enabled; it owns none of the original's subscriptions.
    InputController(const InputController& other);
    ~InputController() override;

    void initialize() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    void On_Cancel(const engine::GestureRecord& gesture);
    void On_TouchStart(const engine::GestureRecord& gesture);
    void On_TouchDown(const engine::GestureRecord& gesture);
    void On_TouchUp(const engine::GestureRecord& gesture);
    void On_SimpleTap(const engine::GestureRecord& gesture);
    void On_DoubleTap(const engine::GestureRecord& gesture);
    void On_LongTapStart(const engine::GestureRecord& gesture);
    void On_LongTap(const engine::GestureRecord& gesture);
    void On_LongTapEnd(const engine::GestureRecord& gesture);
    void On_DragStart(const engine::GestureRecord& gesture);
    void On_Drag(const engine::GestureRecord& gesture);
    void On_DragEnd(const engine::GestureRecord& gesture);
    void On_SwipeStart(const engine::GestureRecord& gesture);
    void On_Swipe(const engine::GestureRecord& gesture);
    void On_SwipeEnd(const engine::GestureRecord& gesture);
    void On_TouchStart2Fingers(const engine::GestureRecord& gesture);
    void On_TouchDown2Fingers(const engine::GestureRecord& gesture);
    void On_TouchUp2Fingers(const engine::GestureRecord& gesture);
    void On_SimpleTap2Fingers(const engine::GestureRecord& gesture);
    void On_DoubleTap2Fingers(const engine::GestureRecord& gesture);
    void On_LongTapStart2Fingers(const engine::GestureRecord& gesture);
    void On_LongTap2Fingers(const engine::GestureRecord& gesture);
    void On_LongTapEnd2Fingers(const engine::GestureRecord& gesture);
    void On_DragStart2Fingers(const engine::GestureRecord& gesture);
    void On_Drag2Fingers(const engine::GestureRecord& gesture);
    void On_DragEnd2Fingers(const engine::GestureRecord& gesture);
    void On_SwipeStart2Fingers(const engine::GestureRecord& gesture);
    void On_Swipe2Fingers(const engine::GestureRecord& gesture);
    void On_SwipeEnd2Fingers(const engine::GestureRecord& gesture);
    void On_Twist(const engine::GestureRecord& gesture);
    void On_TwistEnd(const engine::GestureRecord& gesture);
    void On_PinchIn(const engine::GestureRecord& gesture);
    void On_PinchOut(const engine::GestureRecord& gesture);
    void On_PinchEnd(const engine::GestureRecord& gesture);

private:
    GameController* controller();
    void requestTurn(float x);
    void subscribeAll();
    void unsubscribeAll();
    void logSwipe(std::string_view prefix, engine::Vec2 movement);

    std::vector<int> subscriptions_;
    std::string logLine_;  // swipe lines come many times a second: one buffer for all
};
