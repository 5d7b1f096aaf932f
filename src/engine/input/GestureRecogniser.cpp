/*
 * Follows the fingers that are down and runs a single touch through its phases, queueing a record
 * for each step until takeInto collects them. The pointer calls store the new time and position
 * first, then check for a long tap, then for motion, twist and pinch, because each record is built
 * from the touch's current state. A press can become a long tap, swipe or drag, and a long tap can
 * still become a drag, but nothing returns to a press. Pointer calls and update must share one
 * clock, and update is what makes a motionless finger report.
 */
#include "engine/input/GestureRecogniser.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Degrees from -180 to 180, so two readings either side of the left-pointing axis differ by almost
// a full turn though the fingers barely moved. Fingers on the same spot give 0.
float angleOf(Vec2 from, Vec2 to) { return glm::degrees(std::atan2(to.y - from.y, to.x - from.x)); }

}  // namespace

// The result points into the vector, so it is good only until a finger is added or removed.
GestureRecogniser::Pointer* GestureRecogniser::find(int id) {
    for (Pointer& p : pointers_) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

bool GestureRecogniser::inTouch(int id) const {
    if (!touch_.active) return false;
    // The second id counts only for two fingers: in a one-finger touch it is still 0, which may be
    // the id of some other finger.
    return touch_.ids[0] == id || (touch_.fingers == 2 && touch_.ids[1] == id);
}

GestureEvent GestureRecogniser::pick(GestureEvent oneFinger, GestureEvent twoFingers) const {
    return touch_.fingers == 2 ? twoFingers : oneFinger;
}

void GestureRecogniser::emitWithDelta(GestureEvent event, Vec2 delta, float deltaPinch) {
    GestureRecord record;
    record.event = event;
    record.fingerCount = touch_.fingers;
    record.startPosition = touch_.start;
    record.position = touch_.position;
    record.deltaPosition = delta;
    // A clock that steps backwards gives 0 rather than a negative duration.
    record.actionTime = std::max(0.0f, now_ - touch_.startTime);
    record.twistAngle = touch_.twistTotal;
    record.deltaPinch = deltaPinch;
    events_.push_back(record);
}

// Here `last` is one of the touch's own "last reported" fields and is moved up to the current
// position, so each gesture measures its delta separately. A held finger that goes from 3 to 7
// between updates reports 4 in TouchDown, whatever its drag has reported.
void GestureRecogniser::emit(GestureEvent event, Vec2& last, float deltaPinch) {
    emitWithDelta(event, touch_.position - last, deltaPinch);
    last = touch_.position;
}

void GestureRecogniser::beginOneFinger(Vec2 position) {
    touch_ = Touch{};
    touch_.active = true;
    touch_.fingers = 1;
    touch_.ids[0] = pointers_.front().id;
    touch_.start = touch_.position = position;
    touch_.startTime = now_;
    touch_.touchLast = touch_.longTapLast = touch_.motionLast = position;
    emit(GestureEvent::TouchStart, touch_.touchLast);
}

void GestureRecogniser::beginTwoFingers() {
    const Pointer& a = pointers_[0];
    const Pointer& b = pointers_[1];
    touch_ = Touch{};
    touch_.active = true;
    touch_.fingers = 2;
    touch_.ids[0] = a.id;
    touch_.ids[1] = b.id;
    touch_.start = touch_.position = (a.position + b.position) * 0.5f;
    touch_.startTime = now_;
    touch_.touchLast = touch_.longTapLast = touch_.motionLast = touch_.position;
    touch_.twistLast = touch_.pinchLast = touch_.position;
    touch_.lastAngle = angleOf(a.position, b.position);
    touch_.startDistance = touch_.lastPinchDistance = glm::length(b.position - a.position);
    emit(GestureEvent::TouchStart2Fingers, touch_.touchLast);
}

void GestureRecogniser::followTwoFingers() {
    const Pointer* a = find(touch_.ids[0]);
    const Pointer* b = find(touch_.ids[1]);
    if (a == nullptr || b == nullptr) return;
    touch_.position = (a->position + b->position) * 0.5f;
}

bool GestureRecogniser::checkLongTap() {
    // Once the touch has moved, twisted or pinched, no amount of holding still makes it a long
    // tap.
    if (touch_.phase != Phase::Press || touch_.twisting || touch_.pinching) return false;
    if (now_ - touch_.startTime < kLongTapTime) return false;
    touch_.phase = Phase::LongTap;
    emit(pick(GestureEvent::LongTapStart, GestureEvent::LongTapStart2Fingers), touch_.longTapLast);
    return true;
}

void GestureRecogniser::trackMotion() {
    if (touch_.phase == Phase::Press || touch_.phase == Phase::LongTap) {
        // Measured from the landing point, not the last move, so slow creeping adds up: steps of 4
        // px start the motion on the third, at 12 px.
        if (glm::length(touch_.position - touch_.start) < kDeadZone) return;
        if (touch_.phase == Phase::LongTap) {
            emit(pick(GestureEvent::LongTapEnd, GestureEvent::LongTapEnd2Fingers), touch_.longTapLast);
        }
        const bool flick = touch_.phase == Phase::Press && now_ - touch_.startTime <= kFlickTime;
        touch_.phase = flick ? Phase::Swipe : Phase::Drag;
        // Start and first move report the same whole distance, so adding up both would count it
        // twice. A jump of 12 px gives 12 in each, and a further move to 15 then gives 3.
        const Vec2 whole = touch_.position - touch_.start;
        if (flick) {
            emitWithDelta(pick(GestureEvent::SwipeStart, GestureEvent::SwipeStart2Fingers), whole);
            emitWithDelta(pick(GestureEvent::Swipe, GestureEvent::Swipe2Fingers), whole);
        } else {
            emitWithDelta(pick(GestureEvent::DragStart, GestureEvent::DragStart2Fingers), whole);
            emitWithDelta(pick(GestureEvent::Drag, GestureEvent::Drag2Fingers), whole);
        }
        touch_.motionLast = touch_.position;
        return;
    }
    if (touch_.position == touch_.motionLast) return;
    if (touch_.phase == Phase::Swipe) {
        emit(pick(GestureEvent::Swipe, GestureEvent::Swipe2Fingers), touch_.motionLast);
    } else {
        emit(pick(GestureEvent::Drag, GestureEvent::Drag2Fingers), touch_.motionLast);
    }
}

void GestureRecogniser::trackTwistAndPinch() {
    const Pointer* a = find(touch_.ids[0]);
    const Pointer* b = find(touch_.ids[1]);
    if (a == nullptr || b == nullptr) return;

    // Summing the turn of each move keeps the total right past half a turn.
    const float angle = angleOf(a->position, b->position);
    const float turned = math::deltaAngle(touch_.lastAngle, angle);
    touch_.lastAngle = angle;
    touch_.twistTotal += turned;
    // The first report carries the whole turn so far, including the part below the threshold. From
    // then on any turn is reported, even one that brings the total back to 0.
    if (!touch_.twisting && std::abs(touch_.twistTotal) > kTwistThreshold) {
        touch_.twisting = true;
        emit(GestureEvent::Twist, touch_.twistLast);
    } else if (touch_.twisting && turned != 0.0f) {
        emit(GestureEvent::Twist, touch_.twistLast);
    }

    const float distance = glm::length(b->position - a->position);
    if (!touch_.pinching && std::abs(distance - touch_.startDistance) > kPinchThreshold) {
        touch_.pinching = true;
    }
    // Until the first report the last distance is still the starting one, so nothing is lost: from
    // 100 px, 104 is silent and 107 gives PinchOut with 7.
    if (touch_.pinching && distance != touch_.lastPinchDistance) {
        const float change = distance - touch_.lastPinchDistance;
        touch_.lastPinchDistance = distance;
        emit(change < 0.0f ? GestureEvent::PinchIn : GestureEvent::PinchOut, touch_.pinchLast, std::abs(change));
    }
}

// The phase is left as it is while the end reports go out, because the tap test below still reads
// it. TouchUp comes last, after any tap.
void GestureRecogniser::endTouch(bool lifted) {
    const bool two = touch_.fingers == 2;
    switch (touch_.phase) {
    case Phase::LongTap:
        emit(pick(GestureEvent::LongTapEnd, GestureEvent::LongTapEnd2Fingers), touch_.longTapLast);
        break;
    case Phase::Drag: emit(pick(GestureEvent::DragEnd, GestureEvent::DragEnd2Fingers), touch_.motionLast); break;
    case Phase::Swipe: emit(pick(GestureEvent::SwipeEnd, GestureEvent::SwipeEnd2Fingers), touch_.motionLast); break;
    case Phase::Press: break;
    }
    if (two && touch_.twisting) emit(GestureEvent::TwistEnd, touch_.twistLast);
    if (two && touch_.pinching) emit(GestureEvent::PinchEnd, touch_.pinchLast);

    const bool tap = lifted && touch_.phase == Phase::Press && !touch_.twisting && !touch_.pinching &&
                     now_ - touch_.startTime <= kTapTime;
    if (tap) {
        // One- and two-finger taps are remembered apart, so one of each in quick succession makes
        // no double tap.
        LastTap& last = lastTap_[two ? 1 : 0];
        // The gap runs from the earlier lift to this landing: a tap lifted at 1.0 s and another
        // landing at 1.2 s make a double tap even if the second lifts at 1.45 s.
        const bool isDouble = last.valid && touch_.startTime - last.time <= kDoubleTapTime &&
                              glm::length(touch_.start - last.position) <= kDoubleTapDistance;
        if (isDouble) {
            last.valid = false;
            emitWithDelta(pick(GestureEvent::DoubleTap, GestureEvent::DoubleTap2Fingers),
                          touch_.position - touch_.start);
        } else {
            last = {true, touch_.start, now_};
            emitWithDelta(pick(GestureEvent::SimpleTap, GestureEvent::SimpleTap2Fingers),
                          touch_.position - touch_.start);
        }
    }
    emit(pick(GestureEvent::TouchUp, GestureEvent::TouchUp2Fingers), touch_.touchLast);
    touch_.active = false;
}

void GestureRecogniser::pointerDown(int id, Vec2 position, float time) {
    if (!finite(position) || !std::isfinite(time)) return;
    // A second down for a finger already down is a device glitch: it is
    // where the finger is now, nothing more.
    if (find(id) != nullptr) {
        pointerMove(id, position, time);
        return;
    }
    now_ = time;
    // Later fingers are listed even when they take no part, since a spent touch is over only when
    // this list is empty.
    pointers_.push_back({id, position});
    if (spent_) return;
    if (pointers_.size() == 1) {
        beginOneFinger(position);
    } else if (pointers_.size() == 2 && touch_.active && touch_.fingers == 1) {
        // A long tap may have come due since the last update; starting it now gives the ending
        // touch its LongTapStart before its LongTapEnd.
        checkLongTap();
        endTouch(false);
        beginTwoFingers();
    }
}

void GestureRecogniser::pointerMove(int id, Vec2 position, float time) {
    if (!finite(position) || !std::isfinite(time)) return;
    Pointer* pointer = find(id);
    if (pointer == nullptr) return;
    now_ = time;
    pointer->position = position;
    if (!inTouch(id)) return;
    // Runs before the new position is applied, so a finger held 0.9 s without an update and then
    // moved far reports the long tap where it was held, then ends it and drags.
    checkLongTap();
    if (touch_.fingers == 1) {
        touch_.position = position;
        trackMotion();
    } else {
        followTwoFingers();
        trackMotion();
        trackTwistAndPinch();
    }
}

void GestureRecogniser::pointerUp(int id, Vec2 position, float time) {
    if (!std::isfinite(time)) return;
    Pointer* pointer = find(id);
    if (pointer == nullptr) return;
    now_ = time;
    // A lift with an unusable position still counts and ends at the last known place; ignoring it
    // would leave the finger down for good.
    if (finite(position)) pointer->position = position;
    if (inTouch(id)) {
        checkLongTap();
        if (touch_.fingers == 1) {
            touch_.position = pointer->position;
        } else {
            followTwoFingers();
        }
        // A swipe or drag under way reports the lift's last stretch in its
        // end report; a press may still turn into one here.
        if (touch_.phase == Phase::Press || touch_.phase == Phase::LongTap) trackMotion();
        if (touch_.fingers == 2) trackTwistAndPinch();
        const bool two = touch_.fingers == 2;
        endTouch(true);
        if (two) spent_ = true;
    }
    // The pointer found above is dangling after this, so the touch has to be finished first.
    std::erase_if(pointers_, [id](const Pointer& p) { return p.id == id; });
    if (pointers_.empty()) spent_ = false;
}

void GestureRecogniser::cancelAll(float time) {
    if (std::isfinite(time)) now_ = time;
    // Sent before the touch is cleared, because the record takes its finger count, positions and
    // start time from it.
    if (touch_.active) emitWithDelta(GestureEvent::Cancel, Vec2(0.0f));
    touch_ = Touch{};
    pointers_.clear();
    spent_ = false;
    lastTap_[0] = lastTap_[1] = LastTap{};
}

void GestureRecogniser::update(float time) {
    if (!std::isfinite(time)) return;
    now_ = time;
    if (!touch_.active) return;
    emit(pick(GestureEvent::TouchDown, GestureEvent::TouchDown2Fingers), touch_.touchLast);
    // Keeps LongTapStart and the first LongTap out of the same update; the repeats begin with the
    // next one.
    const bool started = checkLongTap();
    if (!started && touch_.phase == Phase::LongTap) {
        emit(pick(GestureEvent::LongTap, GestureEvent::LongTap2Fingers), touch_.longTapLast);
    }
}

// Unlike cancelAll, this reports no Cancel and also throws away records not yet collected.
void GestureRecogniser::reset() {
    pointers_.clear();
    touch_ = Touch{};
    spent_ = false;
    lastTap_[0] = lastTap_[1] = LastTap{};
    now_ = 0.0f;
    events_.clear();
}

void GestureRecogniser::takeInto(std::vector<GestureRecord>& out) {
    // Emptied before the swap, or the caller's old records would land in the queue and be handed
    // out again.
    out.clear();
    out.swap(events_);
}

}  // namespace engine
