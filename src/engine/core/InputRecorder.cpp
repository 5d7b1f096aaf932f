#include "engine/core/InputRecorder.h"

#include <charconv>

namespace engine {

namespace {
InputRecorder* active = nullptr;
// A line of frame times stays short enough to read.
constexpr int kTimesPerLine = 16;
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
    if (seconds == lastSeconds_) return;
    lastSeconds_ = seconds;
    // A window's frame times change from frame to frame; one line carries a
    // row of them rather than a line each.
    const bool extend =
        dtLineEnd_ == static_cast<long>(text_.size()) && dtLineValues_ < kTimesPerLine && frame_ == dtLineFrame_ + 1;
    if (extend) {
        text_.pop_back();
        ++dtLineValues_;
    } else {
        beginLine("dt");
        dtLineValues_ = 1;
    }
    appendNumber(seconds);
    text_ += '\n';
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
