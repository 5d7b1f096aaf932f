#include "engine/input/Gestures.h"

#include "engine/core/InputRecorder.h"

#include <utility>

namespace engine {

const char* gestureEventName(GestureEvent event) {
    static constexpr const char* kNames[kGestureEventCount] = {
        "Cancel",
        "TouchStart",
        "TouchDown",
        "TouchUp",
        "SimpleTap",
        "DoubleTap",
        "LongTapStart",
        "LongTap",
        "LongTapEnd",
        "DragStart",
        "Drag",
        "DragEnd",
        "SwipeStart",
        "Swipe",
        "SwipeEnd",
        "TouchStart2Fingers",
        "TouchDown2Fingers",
        "TouchUp2Fingers",
        "SimpleTap2Fingers",
        "DoubleTap2Fingers",
        "LongTapStart2Fingers",
        "LongTap2Fingers",
        "LongTapEnd2Fingers",
        "DragStart2Fingers",
        "Drag2Fingers",
        "DragEnd2Fingers",
        "SwipeStart2Fingers",
        "Swipe2Fingers",
        "SwipeEnd2Fingers",
        "Twist",
        "TwistEnd",
        "PinchIn",
        "PinchOut",
        "PinchEnd",
    };
    const int index = static_cast<int>(event);
    return index >= 0 && index < kGestureEventCount ? kNames[index] : "?";
}

GestureService& GestureService::instance() {
    static GestureService service;
    return service;
}

int GestureService::subscribe(GestureEvent event, GestureHandler handler) {
    const int id = nextId_++;
    // An empty handler would throw when called; it is simply never stored.
    if (handler) subscribers_.push_back({id, event, std::make_shared<GestureHandler>(std::move(handler)), true});
    return id;
}

void GestureService::unsubscribe(int id) {
    for (Subscriber& s : subscribers_) {
        if (s.id == id) s.active = false;
    }
    // During a delivery the list is being walked; dropped entries are only
    // marked then and swept once the outermost delivery is over.
    if (delivering_ == 0) std::erase_if(subscribers_, [](const Subscriber& s) { return !s.active; });
}

void GestureService::pointerDown(int id, Vec2 position, float time) {
    if (InputRecorder* recorder = activeInputRecorder()) recorder->pointer("down", id, position);
    recogniser_.pointerDown(id, position, time);
}
void GestureService::pointerMove(int id, Vec2 position, float time) {
    if (InputRecorder* recorder = activeInputRecorder()) recorder->pointer("move", id, position);
    recogniser_.pointerMove(id, position, time);
}
void GestureService::pointerUp(int id, Vec2 position, float time) {
    if (InputRecorder* recorder = activeInputRecorder()) recorder->pointer("up", id, position);
    recogniser_.pointerUp(id, position, time);
}
void GestureService::cancelAll(float time) {
    if (InputRecorder* recorder = activeInputRecorder()) recorder->pointerCancel();
    recogniser_.cancelAll(time);
}
void GestureService::update(float time) { recogniser_.update(time); }

void GestureService::deliver() {
    // A handler may feed pointers or deliver again; what it causes waits in
    // the recogniser's queue, and a nested delivery works on its own list.
    std::vector<GestureRecord> nested;
    std::vector<GestureRecord>& events = delivering_ == 0 ? outgoing_ : nested;
    recogniser_.takeInto(events);
    if (events.empty()) return;

    const int firstLater = nextId_;
    struct Depth {
        GestureService& service;
        explicit Depth(GestureService& s) : service(s) { ++service.delivering_; }
        ~Depth() {
            if (--service.delivering_ == 0) {
                std::erase_if(service.subscribers_, [](const Subscriber& s) { return !s.active; });
            }
        }
    } depth(*this);

    for (size_t e = 0; e < events.size(); ++e) {
        const GestureRecord record = events[e];
        for (size_t i = 0; i < subscribers_.size(); ++i) {
            const Subscriber& s = subscribers_[i];
            if (!s.active || s.id >= firstLater || s.event != record.event) continue;
            // The copy keeps the handler alive should it unsubscribe itself
            // or subscribe others (which may move the list).
            std::shared_ptr<GestureHandler> handler = s.handler;
            (*handler)(record);
        }
    }
    events.clear();
}

void GestureService::reset() {
    recogniser_.reset();
    subscribers_.clear();
    outgoing_.clear();
}

}  // namespace engine
