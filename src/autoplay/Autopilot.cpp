#include "autoplay/Autopilot.h"

#include "Product.h"
#include "course/CharaController.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/input/Gestures.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"
#include "path/CWaypointMover.h"
#include "ui/ResultController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

using engine::SceneObject;
using Kind = CourseFeature::Kind;

namespace {

// A finger of its own, apart from the ones a script uses.
constexpr int kPointerId = 9;

// The game's own figures of the runner and its steering, so the pilot
// follows any change to them.
constexpr float kJumpImpulse = GameController::JUMP_IMPULSE;
constexpr float kSlideTime = GameController::SLIDE_TIME;
constexpr float kTurnWindow = GameController::TURN_WINDOW;
constexpr float kTiltReach = GameController::SIDE_LIMIT;
constexpr float kFullTilt = 1.0f;  // the accelerometer reading of a firm tilt
constexpr float kTiltRate = GameController::TILT_GAIN;
constexpr float kLeastTilt = GameController::TILT_DEAD_ZONE + 0.05f;  // just past the dead zone
constexpr float kFigureHeight = 1.7f;

// Room kept around things, in metres, and how far ahead, in seconds, the
// pilot starts to move aside for them or toward a pickup.
constexpr float kClearance = 0.15f;
constexpr float kDodgeAhead = 0.9f;
constexpr float kPickupAhead = 1.2f;
// Spare time, in seconds, for moving across in front of something.
constexpr float kCrossing = 0.3f;
// Weight of the way across against the distance from where it wants to be.
constexpr float kStaying = 0.5f;
// Beyond the room kept, so a place beside a thing is not on its edge.
constexpr float kEdge = 0.02f;
// A slide ends this long after its bar when nothing else presses.
constexpr float kSlideBefore = 0.5f;
// Contact with the floor again after a jump's arc has come down.
constexpr float kLanding = 0.15f;

const char* buttonFor(GameMode mode) {
    switch (mode) {
    case GameMode::EASY: return "Window1";
    case GameMode::NORMAL: return "Window2";
    case GameMode::HARD: return "Window3";
    case GameMode::INFINITE: return "Window4";
    case GameMode::INFINITE2: return "Window5";
    case GameMode::DAILY: return "DailyWindow";
    default: return "StartButton";
    }
}

const char* describe(Kind kind) {
    switch (kind) {
    case Kind::TurnLeft: return "the left corner";
    case Kind::TurnRight: return "the right corner";
    case Kind::Slide: return "the slide";
    case Kind::Obstacle: return "the obstacle";
    case Kind::FallZone: return "the gap";
    case Kind::Pickup: return "the pickup";
    }
    return "it";
}

engine::Vec2 strokeDirection(Kind kind) {
    switch (kind) {
    case Kind::TurnLeft: return {-1.0f, 0.0f};
    case Kind::TurnRight: return {1.0f, 0.0f};
    case Kind::Slide: return {0.0f, -1.0f};
    default: return {0.0f, 1.0f};
    }
}

bool isJump(Kind kind) { return kind == Kind::Obstacle || kind == Kind::FallZone; }

// The pilot's finger lands on the screen a headless run has.
engine::Vec2 productScreen() {
    const engine::app::ScreenSize screen = swipeRunner().screen;
    return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

float figureRadius(const GameController& gc) {
    const auto* collider = gc.character ? gc.character.behaviour<engine::Collider>() : nullptr;
    return collider ? collider->radius : 0.3f;
}

}  // namespace

Autopilot::Autopilot(const AutoplayOptions& options)
    : options_(options),
      random_(static_cast<std::uint32_t>(engine::randomInt(0, INT_MAX))),
      finger_(productScreen(), kPointerId) {}

GameMode Autopilot::mode(const GameController& gc) const {
    if (options_.mode) return *options_.mode;
    return gc.unlockCount == 0 ? GameMode::TUTORIAL : GameMode::EASY;
}

void Autopilot::input(engine::Scene& scene) {
    GameController* gc = GameController::GetInstance();
    if (gc && gc->object().scene() == &scene) {
        if (gc->scene != lastScene_) {
            if (lastScene_ == GameScene::GAME) forgetCourse();
            titleReadyAt_ = -1.0f;
            titlePressed_ = false;
            settledAt_ = -1.0f;
            resultTapped_ = false;
            lastScene_ = gc->scene;
        }
        switch (gc->scene) {
        case GameScene::TITLE: onTitle(scene, *gc); break;
        case GameScene::RESULT: onResult(scene, *gc); break;
        case GameScene::GAME: onRun(scene, *gc); break;
        default: engine::device::setAcceleration(engine::Vec3(0.0f)); break;
        }
    }
    finger_.step(engine::time::realNow());
}

void Autopilot::onTitle(engine::Scene& scene, GameController& gc) {
    // Task 1 is the title waiting for a choice; before it the title is
    // still being set up, after it a mode has been taken.
    if (gc.task != 1 || gc.isTapStartButton) return;
    const float now = engine::time::realNow();
    if (titleReadyAt_ < 0.0f) titleReadyAt_ = now;
    const GameMode wanted = mode(gc);
    if (titlePressed_) {
        // Pressed and still waiting: the title did not take it.
        if (!lockedLogged_)
            engine::log::warn(std::string("autoplay: ") + AutoplayOptions::modeName(wanted) + " is locked");
        lockedLogged_ = true;
        return;
    }
    if (now - titleReadyAt_ < kTitleWait) return;
    titlePressed_ = true;
    if (!engine::clickControl(scene, buttonFor(wanted)) && !lockedLogged_) {
        engine::log::warn(std::string("autoplay: ") + AutoplayOptions::modeName(wanted) +
                          (wanted == GameMode::TUTORIAL ? " is no longer offered" : " is locked"));
        lockedLogged_ = true;
    }
}

void Autopilot::onResult(engine::Scene& scene, GameController& gc) {
    if (resultTapped_) return;
    // Task 3 waits for the tap once the count-up and the announcement are
    // over; a latched tap would leave at once, so only a clear latch counts.
    const ResultController* result = gc.Result.get();
    if (gc.task != 3 || !result || result->_isTapWindow) {
        settledAt_ = -1.0f;
        return;
    }
    const float now = engine::time::realNow();
    if (settledAt_ < 0.0f) settledAt_ = now;
    if (now - settledAt_ < kResultWait) return;
    resultTapped_ = true;
    if (!engine::clickControl(scene, "ResultWindow")) engine::log::warn("autoplay: no result window to tap");
}

void Autopilot::onRun(engine::Scene& scene, GameController& gc) {
    if (gc.isPause || engine::time::scale() <= 0.0f) return;
    if (options_.boost && gc.boostModeObj && gc.boostModeObj.activeInHierarchy()) {
        const auto* toggle = gc.boostModeObj.behaviour<engine::ToggleButton>();
        if (toggle && !toggle->value) engine::clickControl(scene, gc.boostModeObj.name());
    }
    std::erase_if(decisions_, [](const Decision& d) { return !d.source; });
    const CWaypointMover* mover = gc.player.behaviour<CWaypointMover>();
    if (!mover || !mover->enable || mover->movementSpeed <= 0.0f) {
        engine::device::setAcceleration(engine::Vec3(0.0f));
        return;
    }
    lookahead_.read(gc);
    steer(gc, mover->movementSpeed);
    float frame = engine::time::unscaledDelta();
    if (frame <= 0.0f) frame = 1.0f / 60.0f;
    planStrokes(gc, mover->movementSpeed, frame);
}

float Autopilot::jumpTime(const GameController& gc) const {
    const auto* body = gc.character ? gc.character.behaviour<engine::RigidBody>() : nullptr;
    if (!body || !body->useGravity || body->mass <= 0.0f) return 1e9f;
    const float g = -engine::physics::gravity(*gc.object().scene()).y;
    if (g <= 0.0f) return 1e9f;
    return 2.0f * (kJumpImpulse / body->mass) / g;
}

void Autopilot::steer(const GameController& gc, float speed) {
    const float r = figureRadius(gc);
    const float local = gc.character ? gc.character.localPosition().x : 0.0f;
    const float lateral = lookahead_.runnerLateral();
    // The figure's centre can go anywhere tilting reaches, measured across the way.
    const float lowest = lateral - local - kTiltReach;
    const float highest = lateral - local + kTiltReach;
    hurdles_.clear();

    struct Dodge {
        const CourseFeature* feature;
        float reach;
    };
    std::vector<Dodge> dodge;
    float desired = 0.0f;
    float pickupAt = 1e9f;
    for (const CourseFeature& f : lookahead_.features()) {
        const float closing = speed + std::max(0.0f, f.approach);
        const float reach = (f.start - r - kClearance) / closing;
        const bool passed = f.end + r + kClearance < 0.0f;
        if (f.kind == Kind::Pickup) {
            const float centre = 0.5f * (f.left + f.right);
            if (!passed && f.start > 0.0f && reach < kPickupAhead && reach < pickupAt && centre >= lowest &&
                centre <= highest && decide(f.source, "")) {
                desired = centre;
                pickupAt = reach;
            }
            continue;
        }
        if (f.kind != Kind::Obstacle && f.kind != Kind::FallZone) continue;
        if (f.top < 0.0f && f.kind == Kind::Obstacle) continue;  // fallen off the course
        if (f.bottom > kFigureHeight) continue;                  // overhead
        if (passed) continue;
        const bool aside = f.left - r - kClearance >= lowest || f.right + r + kClearance <= highest;
        if (!aside) {
            hurdles_.push_back(f.source);
            continue;
        }
        if (reach < kDodgeAhead && decide(f.source, std::string("dodging ") + describe(f.kind)))
            dodge.push_back({&f, reach});
    }

    // A place is good when the figure fits beside everything there and can
    // get to it without passing through something that comes first.
    auto clear = [&](float c) {
        const float transit = std::fabs(c - lateral) / (kTiltRate * kFullTilt) + kCrossing;
        const float low = std::min(c, lateral) - r - kClearance;
        const float high = std::max(c, lateral) + r + kClearance;
        for (const Dodge& d : dodge) {
            const CourseFeature& f = *d.feature;
            if (c + r + kClearance > f.left && c - r - kClearance < f.right) return false;
            if (d.reach < transit && high > f.left && low < f.right) return false;
        }
        return true;
    };
    // The places worth trying: where it wants to be, where it is, the ends
    // of its reach and just beside each thing.
    std::vector<float> places{desired, lateral, lowest, highest};
    for (const Dodge& d : dodge) {
        places.push_back(d.feature->left - r - kClearance - kEdge);
        places.push_back(d.feature->right + r + kClearance + kEdge);
    }
    float target = lateral;
    float best = 1e9f;
    for (float c : places) {
        c = std::clamp(c, lowest, highest);
        if (!clear(c)) continue;
        // Moving costs too, so that it keeps to the side it has taken.
        const float cost = std::fabs(c - desired) + kStaying * std::fabs(c - lateral);
        if (cost < best) {
            best = cost;
            target = c;
        }
    }
    if (best > 1e8f) target = lateral;  // boxed in: hold the line

    const float error = target - lateral;
    float tilt = 0.0f;
    if (std::fabs(error) > 0.03f) {
        tilt = std::clamp(error * 8.0f, -kFullTilt, kFullTilt);
        if (std::fabs(tilt) < kLeastTilt) tilt = std::copysign(kLeastTilt, tilt);
    }
    engine::device::setAcceleration({tilt, 0.0f, 0.0f});
}

void Autopilot::planStrokes(const GameController& gc, float speed, float frame) {
    if (finger_.busy()) return;
    const CharaController* chara = gc.character ? gc.character.behaviour<CharaController>() : nullptr;
    if (!chara) return;
    const float r = figureRadius(gc);
    const float now = engine::time::now();
    const float lead = PilotFinger::kStrokeFrames * frame;
    const float air = jumpTime(gc);
    // The arc of a jump: its upward speed and the pull that brings it down.
    const auto* body = gc.character.behaviour<engine::RigidBody>();
    const float u = body && body->mass > 0.0f ? kJumpImpulse / body->mass : 0.0f;
    const float g = air < 1e8f ? 2.0f * u / air : 0.0f;
    const float sliding = chara->isSliding ? chara->slidingTime : 0.0f;
    const bool airborne = chara->isJump || !chara->isGround();
    const float flying = airborne ? std::max(frame, jumpEffectAt_ + air + kLanding - now) : 0.0f;

    strokes_.clear();
    for (const CourseFeature& f : lookahead_.features()) {
        if (decided(f.source)) continue;
        Stroke s{f.kind, f.source};
        if (f.kind == Kind::TurnLeft || f.kind == Kind::TurnRight) {
            const float at = f.start / speed;
            if (at < -frame) continue;
            const turnDirection dir = f.kind == Kind::TurnLeft ? turnDirection::left : turnDirection::right;
            if (gc.turnDir == dir && gc.turnTime > at + 2.0f * frame) continue;  // still asked for
            // Turns are asked for from the first move on; the lift asks last.
            s.earliest = at - kTurnWindow + 2.0f * frame;
            s.latest = at + (PilotFinger::kMoveFrames - 1) * frame;
            s.best = at - 0.22f;
        } else if (f.kind == Kind::Slide) {
            const float at = f.start / speed;
            if (at < -frame) continue;
            if (chara->isSliding && chara->slidingTime > at + frame) continue;
            s.earliest = std::max({at - kSlideTime + 3.0f * frame, flying + 2.0f * frame, sliding + 2.0f * frame});
            s.latest = at - frame;
            s.best = at - kSlideBefore;
        } else if (isJump(f.kind) && std::find(hurdles_.begin(), hurdles_.end(), f.source) != hurdles_.end()) {
            // Airborne over the whole of it: from the time the arc rises above
            // its top until it comes down below it again.
            const float clearTop = f.kind == Kind::FallZone ? 0.0f : std::max(0.0f, f.top) + kClearance;
            float rise = 0.0f;
            float fall = air;
            if (clearTop > 0.0f) {
                const float disc = u * u - 2.0f * g * clearTop;
                if (g <= 0.0f || disc < 0.0f) {
                    reportOnce(f.source, std::string("autoplay: cannot jump over ") + describe(f.kind) + " on " +
                                             CourseLookahead::pieceOf(f.source));
                    continue;
                }
                rise = (u - std::sqrt(disc)) / g;
                fall = (u + std::sqrt(disc)) / g;
            }
            const float closing = speed + std::max(0.0f, f.approach);
            const float from = f.start - r - kClearance;
            const float to = f.end + r + kClearance;
            // The body leaves the ground in the physics step after the lift.
            s.earliest = std::max(to / closing - fall - frame, sliding + frame);
            s.latest = from / closing - rise - frame;
            s.best = 0.5f * (s.earliest + s.latest);
            if (s.latest < -frame) continue;
        } else {
            continue;
        }
        strokes_.push_back(s);
    }
    if (strokes_.empty()) return;
    orderStrokes(strokes_);

    const Stroke& first = strokes_[0];
    const float lo = std::max(first.earliest, lead);
    float hi = first.latest;
    if (strokes_.size() > 1) {
        // Leave the next stroke its room: the finger must be up again, a slide
        // must be over before a jump, and a jump down before anything else.
        const Stroke& second = strokes_[1];
        float apart = (PilotFinger::kStrokeFrames + 2) * frame;
        const bool secondOnFoot = second.kind == Kind::Slide || isJump(second.kind);
        if (first.kind == Kind::Slide && secondOnFoot) apart = kSlideTime + 3.0f * frame;
        else if (isJump(first.kind) && secondOnFoot) apart = air + kLanding;
        float limit = second.best - apart;
        if (limit < lo) limit = second.latest - apart;
        if (limit >= lo) hi = std::min(hi, limit);
    }
    if (lo > first.latest + frame)
        reportOnce(first.source, std::string("autoplay: cannot make ") + describe(first.kind) + " on " +
                                     CourseLookahead::pieceOf(first.source) + " at speed " + engine::toText(speed));
    const float when = std::clamp(first.best, lo, std::max(lo, hi));
    if (when - lead > 0.5f * frame) return;
    if (!decide(first.source, describe(first.kind))) return;
    finger_.start(strokeDirection(first.kind));
    if (isJump(first.kind)) jumpEffectAt_ = now + lead;
}

void Autopilot::orderStrokes(std::vector<Stroke>& strokes) {
    // Every field is a key: strokes equal in all of them are the same stroke
    // twice, and either copy comes first to the same effect.
    const auto key = [](const Stroke& s) {
        return std::make_tuple(s.latest, s.earliest, s.best, static_cast<int>(s.kind), s.source.index(),
                               s.source.generation());
    };
    std::sort(strokes.begin(), strokes.end(), [&key](const Stroke& a, const Stroke& b) { return key(a) < key(b); });
}

bool Autopilot::decide(SceneObject source, const std::string& what) {
    for (const Decision& d : decisions_)
        if (d.source == source) return d.act;
    const float roll = static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f);
    const bool act = !(roll < options_.mistakes);
    decisions_.push_back({source, act});
    if (!act && !what.empty()) engine::log::info("autoplay: misses " + what);
    return act;
}

bool Autopilot::decided(SceneObject source) const {
    return std::any_of(decisions_.begin(), decisions_.end(), [&](const Decision& d) { return d.source == source; });
}

void Autopilot::reportOnce(SceneObject source, const std::string& line) {
    if (std::find(reported_.begin(), reported_.end(), source) != reported_.end()) return;
    reported_.push_back(source);
    engine::log::warn(line);
}

void Autopilot::forgetCourse() {
    decisions_.clear();
    std::erase_if(reported_, [](SceneObject s) { return !s; });
    jumpEffectAt_ = -1.0f;
    engine::device::setAcceleration(engine::Vec3(0.0f));
}
