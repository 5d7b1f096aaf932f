// What a run's simulation consumed, written down as it is consumed: pointer
// tracks, tilt, the back key, keys, control clicks and each frame's time, as
// lines of the input script format, so that playing the text back as a
// script feeds the same frames the same input. The services that consume
// input (gestures, device state, keyboard, controls) report to the recorder
// that is active, whoever fed them: a window, a page, a script or the pilot.
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <string_view>
#include <utility>

namespace engine {

class InputRecorder {
public:
    // Frames the following events belong to; set before a frame's input step.
    void setFrame(long frame) { frame_ = frame; }
    long frame() const { return frame_; }
    // Clicks made in the frame's input step (the pilot's) are played back there.
    void setInputStep(bool on) { inputStep_ = on; }
    // The frame's time: written only when it differs from the frame before.
    void frameTime(float seconds);
    void pointer(std::string_view action, int id, Vec2 position);
    void pointerCancel();
    void tilt(Vec3 value);
    void back(bool down);
    void key(bool down, std::string_view name);
    // `answered`: a control took the click. The pilot's taps that find
    // nothing are its own business, a script's are played back to say so again.
    void click(std::string_view name, bool answered = true);
    // What plays the recording again (comment lines) and the program's name
    // and version it names.
    void setHeader(std::string text, std::string version) {
        header_ = std::move(text);
        version_ = std::move(version);
    }
    const std::string& headerText() const { return header_; }
    const std::string& version() const { return version_; }

    // The script lines recorded so far.
    const std::string& text() const { return text_; }

    // Input that another recorded input makes (a key's swipe, the focused
    // control a key presses) is not recorded again: playing the key back
    // makes it anew.
    class Quiet {
    public:
        explicit Quiet(InputRecorder* recorder) : recorder_(recorder) {
            if (recorder_) ++recorder_->quiet_;
        }
        ~Quiet() {
            if (recorder_) --recorder_->quiet_;
        }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        InputRecorder* recorder_;
    };

private:
    bool listening() const { return quiet_ == 0; }
    void beginLine(std::string_view command);
    void appendNumber(float value);

    std::string header_;
    std::string version_;
    std::string text_;
    long frame_ = 0;
    int quiet_ = 0;
    bool inputStep_ = false;
    // The last frame time written, and the dt or ticks line that later
    // frames' times may still join while nothing else was written after it.
    float lastSeconds_ = -1.0f;
    long dtLineEnd_ = -1;    // the text's size just after the open line
    long dtLineFrame_ = -1;  // the frame of its last value
    int dtLineValues_ = 0;
    bool ticksLine_ = false;  // the open line is a ticks line
    long lastTicks_ = 0;      // its last value, in tenths of a millisecond
};

// The recorder the input services report to; none while nothing records
// (tests, a replay being watched).
InputRecorder* activeInputRecorder();
void setActiveInputRecorder(InputRecorder* recorder);

}  // namespace engine
