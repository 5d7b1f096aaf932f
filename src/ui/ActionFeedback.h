// Answers the player's actions the moment they register, beside what the
// actions do: a short sound for a turn request, the pause, boost and a tilt
// step, with an arrow on the screen and the runner leaning toward that side
// as long as the turn request stands; a sting of its own for a fall; the music ducked while paused; and
// "game over" once the last life is gone, held until the view fades, in
// place of the invincibility notice.
// Nothing here changes a rule or a timer of the game.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/scene/Scene.h"

enum class turnDirection;
class GameController;

class ActionFeedback : public engine::BehaviourOf<ActionFeedback> {
public:
    // Clips of their own, beside the controller's sixteen sound slots.
    engine::AudioClip turnSound;
    engine::AudioClip pauseSound;
    engine::AudioClip resumeSound;
    engine::AudioClip boostOnSound;
    engine::AudioClip boostOffSound;
    engine::AudioClip tiltSound;
    engine::AudioClip fallSound;
    // The music's share of its volume while the game is paused.
    float pausedMusicShare = 0.3f;
    // The turn cue's arrows, one shown at a time, and the "game over" word.
    engine::SceneObject turnLeft;
    engine::SceneObject turnRight;
    engine::SceneObject gameOver;
    // The runner's upper body (an object no animation clip moves, between the
    // hips and the spine), leaned by up to leanDegrees toward the side of a
    // standing turn request.
    engine::SceneObject lean;
    float leanDegrees = 10.0f;

    void tick() override;

    // A turn request that was not standing already.
    void turnRequested(turnDirection dir);
    void pauseChanged(bool paused);
    void boostChanged(bool on);
    void fell();
    void showGameOver();

    // What the player sees, for the trace: the arrow shown (none when it is
    // fading or gone) and whether the word is up.
    turnDirection cueDirection() const;
    engine::SceneObject cueObject() const;
    bool gameOverShown() const { return gameOver && gameOver.activeInHierarchy(); }

private:
    void hideCue();
    void watchTilt();
    void leanTowardRequest(const GameController& game);

    turnDirection shownTurn_{};  // none
    int tiltSide_ = 0;           // -1, 0, 1: the side the tilt steers to
    bool ducked_ = false;
    float volumeBeforePause_ = 0.0f;
    float leanAngle_ = 0.0f;  // degrees about the runner's forward axis, positive to its left
};
