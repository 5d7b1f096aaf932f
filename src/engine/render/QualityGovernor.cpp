/*
 * Gathers frame times into a window and moves at most one level through the table when the window
 * closes. addFrame drives it: it judges the window by medianOfWindow and moves through change,
 * which also starts a pause whose frames are left out. Between calls it remembers how long frames
 * have been fast enough and how long ago it last climbed.
 */
#include "engine/render/QualityGovernor.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

std::size_t QualityGovernor::indexOf(Quality quality) {
    switch (quality) {
    case Quality::Low: return kLevels.size() - 1;
    case Quality::Medium: return 2;
    case Quality::High:
    case Quality::Auto: break;
    }
    return 0;
}

QualityGovernor::QualityGovernor(Quality quality) : adaptive_(quality == Quality::Auto), index_(indexOf(quality)) {}

void QualityGovernor::change(std::size_t index) {
    sinceClimb_ = index < index_ ? 0.0 : -1.0;
    index_ = index;
    calm_ = 0.0;
    settle_ = kSettle;
}

double QualityGovernor::medianOfWindow() {
    // Reorders the window in place, which is harmless because addFrame starts it afresh right
    // after.
    auto middle = window_.begin() + static_cast<std::ptrdiff_t>(frames_ / 2);
    std::nth_element(window_.begin(), middle, window_.begin() + static_cast<std::ptrdiff_t>(frames_));
    return *middle;
}

bool QualityGovernor::addFrame(double seconds) {
    if (!adaptive_ || !std::isfinite(seconds) || seconds <= 0.0) return false;
    // Counted during the pause as well, so the 3 seconds of trial run from the climb itself.
    if (sinceClimb_ >= 0.0) sinceClimb_ += seconds;
    if (settle_ > 0.0) {
        settle_ -= seconds;
        return false;
    }
    window_[frames_++] = seconds;
    windowTime_ += seconds;
    if ((windowTime_ < kWindow || frames_ < kWindowFrames) && frames_ < window_.size()) return false;

    const double median = medianOfWindow();
    const double span = windowTime_;
    frames_ = 0;
    windowTime_ = 0.0;

    if (median > kSlowFrame) {
        // Climbs taken back one after another make the wait 20, 40, 80 and then 160 seconds, where
        // it stays.
        if (sinceClimb_ >= 0.0 && sinceClimb_ < kTrial)
            climbWait_ = std::min(kLongestWait, std::max(kProbe, climbWait_) * 2.0);
        calm_ = 0.0;
        if (index_ + 1 >= kLevels.size()) return false;
        change(index_ + 1);
        return true;
    }
    calm_ += span;
    if (index_ == 0) return false;
    const bool roomy = median < kRoomyFrame && calm_ >= climbWait_;
    const bool probe = calm_ >= std::max(kProbe, climbWait_);
    if (!roomy && !probe) return false;
    change(index_ - 1);
    return true;
}

}  // namespace engine::render
