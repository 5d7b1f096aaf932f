#include "engine/core/InputRecorder.h"

#include "engine/core/FrameTicks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
InputRecorder* active = nullptr;
// A line of frame times stays short enough to read.
constexpr int kTimesPerLine = 16;
constexpr int kTicksPerLine = 120;
}  // namespace

InputRecorder* activeInputRecorder() { return active; }
void setActiveInputRecorder(InputRecorder* recorder) { active = recorder; }

void InputRecorder::beginLine(std::string_view command) {
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, frame_);
    text_.append(buffer, written.ptr);
    text_ += ' ';
    text_ += command;
}

void InputRecorder::appendNumber(float value) {
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    text_ += ' ';
    text_.append(buffer, written.ptr);
}

void InputRecorder::frameTime(float seconds) {
    // A window's frame times lie on a grid of tenths of a millisecond and move
    // by a few steps from one frame to the next: a ticks line gives each
    // frame's change in one letter, so that an hour of play stays small.
    const long ticks = std::lround(seconds * kFrameTicksPerSecond);
    const bool onGrid = ticks >= 0 && ticks <= kMaxFrameTicks && frameTicksSeconds(ticks) == seconds;
    const bool lineOpen = dtLineEnd_ == static_cast<long>(text_.size()) && frame_ == dtLineFrame_ + 1;
    if (ticksLine_ && lineOpen && onGrid && dtLineValues_ < kTicksPerLine &&
        std::abs(ticks - lastTicks_) <= kMaxTicksStep) {
        // The first change after the line's full value comes after a space.
        if (dtLineValues_ == 1) text_.back() = ' ';
        else text_.pop_back();
        text_ += frameTicksLetter(ticks - lastTicks_);
        text_ += '\n';
        ++dtLineValues_;
        lastTicks_ = ticks;
        lastSeconds_ = seconds;
        dtLineEnd_ = static_cast<long>(text_.size());
        dtLineFrame_ = frame_;
        return;
    }
    if (seconds == lastSeconds_) return;
    lastSeconds_ = seconds;
    if (onGrid) {
        beginLine("ticks ");
        char buffer[16];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, ticks);
        text_.append(buffer, written.ptr);
        text_ += '\n';
        ticksLine_ = true;
        lastTicks_ = ticks;
        dtLineValues_ = 1;
        dtLineEnd_ = static_cast<long>(text_.size());
        dtLineFrame_ = frame_;
        return;
    }
    // A window's frame times change from frame to frame; one line carries a
    // row of them rather than a line each.
    const bool extend = !ticksLine_ && lineOpen && dtLineValues_ < kTimesPerLine;
    if (extend) {
        text_.pop_back();
        ++dtLineValues_;
    } else {
        beginLine("dt");
        dtLineValues_ = 1;
    }
    appendNumber(seconds);
    text_ += '\n';
    ticksLine_ = false;
    dtLineEnd_ = static_cast<long>(text_.size());
    dtLineFrame_ = frame_;
}

void InputRecorder::pointer(std::string_view action, int id, Vec2 position) {
    if (!listening()) return;
    beginLine("pointer ");
    text_ += action;
    appendNumber(position.x);
    appendNumber(position.y);
    if (id != 0) {
        char buffer[16];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, id);
        text_ += ' ';
        text_.append(buffer, written.ptr);
    }
    text_ += '\n';
}

void InputRecorder::pointerCancel() {
    if (!listening()) return;
    beginLine("pointer cancel\n");
}

void InputRecorder::tilt(Vec3 value) {
    if (!listening()) return;
    beginLine("tilt");
    appendNumber(value.x);
    if (value.y != 0.0f || value.z != 0.0f) {
        appendNumber(value.y);
        appendNumber(value.z);
    }
    text_ += '\n';
}

void InputRecorder::back(bool down) {
    if (!listening()) return;
    beginLine(down ? "back down\n" : "back up\n");
}

void InputRecorder::key(bool down, std::string_view name) {
    if (!listening()) return;
    beginLine(down ? "key down " : "key up ");
    text_ += name;
    text_ += '\n';
}

void InputRecorder::click(std::string_view name, bool answered) {
    if (!listening() || (!answered && inputStep_)) return;
    beginLine("click ");
    text_ += name;
    text_ += inputStep_ ? " input\n" : "\n";
}

}  // namespace engine
