/*
 * Keeps sensor readings, platform facts and pending requests in one process-wide record that the
 * free functions read and write. Tilt and back key changes go to an active recorder before they
 * are stored, and repeats are dropped first, so a recording holds changes only. Vibration and
 * replay requests work as mailboxes: one side leaves a value, and the matching take function
 * returns it and clears it.
 */
#include "engine/core/InputRecorder.h"
#include "engine/input/Gestures.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::device {

namespace {
struct DeviceState {
    Vec3 acceleration{0.0f};
    bool backKeyDown = false;
    bool android = false;
    InputKinds inputs;
    SafeArea safeArea;
    bool canVibrate = false;
    bool vibrationOn = true;
    int vibration = 0;
    bool quitRequested = false;
    std::string replayRequest;
    bool watchesReplays = false;
};
DeviceState& state() {
    // Built on the first call, so the record is ready even when another file's static initialiser
    // asks for it.
    static DeviceState instance;
    return instance;
}
}  // namespace

Vec3 acceleration() { return state().acceleration; }

void setAcceleration(Vec3 value) {
    // A broken sensor reading must not steer the runner into NaN.
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) return;
    if (value == state().acceleration) return;
    if (InputRecorder* recorder = activeInputRecorder()) recorder->tilt(value);
    state().acceleration = value;
}

bool backKeyDown() { return state().backKeyDown; }
void setBackKeyDown(bool down) {
    if (down == state().backKeyDown) return;
    if (InputRecorder* recorder = activeInputRecorder()) recorder->back(down);
    state().backKeyDown = down;
}

// This build runs on desktops and in browsers; the Android-only paths of the
// game open only for a page that finds itself on an Android phone.
bool isAndroid() { return state().android; }
void setAndroid(bool android) { state().android = android; }

InputKinds inputKinds() { return state().inputs; }
void setInputKinds(InputKinds kinds) { state().inputs = kinds; }

SafeArea safeArea() { return state().safeArea; }
void setSafeArea(SafeArea area) { state().safeArea = area; }

void vibrate(int milliseconds) {
    // Requests of 20 and then 50 leave 50, not 70; a negative one changes nothing, as the stored
    // value starts at 0.
    if (state().vibrationOn) state().vibration = std::max(state().vibration, milliseconds);
}
bool canVibrate() { return state().canVibrate; }
void setCanVibrate(bool can) { state().canVibrate = can; }
void setVibrationOn(bool on) {
    state().vibrationOn = on;
    // A buzz still waiting is dropped too, or it would play after the switch went off.
    if (!on) state().vibration = 0;
}
bool vibrationOn() { return state().vibrationOn; }
int takeVibration() { return std::exchange(state().vibration, 0); }

void quit() { state().quitRequested = true; }
bool quitRequested() { return state().quitRequested; }

// A second request before the first is taken replaces it; there is no queue.
void requestReplay(std::string path) { state().replayRequest = std::move(path); }
std::string takeReplayRequest() { return std::exchange(state().replayRequest, {}); }
void setWatchesReplays(bool answered) { state().watchesReplays = answered; }
bool watchesReplays() { return state().watchesReplays; }

// Puts back every default, so a quit request is withdrawn and vibration is on again; the recorder
// is not told.
void resetDevice() { state() = DeviceState{}; }

}  // namespace engine::device
