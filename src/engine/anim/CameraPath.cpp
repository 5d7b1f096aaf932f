/*
 * Turns a progress from 0 to 1 into a position and an orientation along a row of key poses, and
 * writes both to the target. seek() and advance() change the one stored progress, and place() then
 * evaluates the path there. Easing is applied during evaluation, so the stored progress stays
 * linear in time. advance() does nothing until play() has set the playing flag.
 */
#include "engine/anim/CameraPath.h"

#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float ease(CameraEasing easing, float t) {
    if (easing == CameraEasing::EaseInOut) return t * t * (3.0f - 2.0f * t);
    return t;
}

Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float f) {
    const float f2 = f * f;
    const float f3 = f2 * f;
    return 0.5f * (2.0f * p1 + (p2 - p0) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * f3);
}

// The segment index and the fraction within it for a progress along the keys.
struct Segment {
    std::size_t index;
    float fraction;
};

// Needs two keys or more, since keyCount - 2 would wrap around below that; the callers answer for
// none and one first. With 4 keys, 0.5 gives u = 1.5: segment 1, fraction 0.5.
Segment segmentAt(std::size_t keyCount, float eased) {
    const float u = eased * static_cast<float>(keyCount - 1);
    // The cap keeps index + 1 a valid key at the very end: with 4 keys, 1.0 gives u = 3, which
    // becomes segment 2 with fraction 1.
    const std::size_t index = std::min(static_cast<std::size_t>(std::max(0.0f, std::floor(u))), keyCount - 2);
    return {index, math::clamp01(u - static_cast<float>(index))};
}

}  // namespace

Quat CameraKey::orientation() const {
    return hasLookAt ? math::lookRotation(lookAt - position) : math::fromEuler(rotation);
}

void FieldCodec<CameraKey>::read(const nlohmann::json& j, CameraKey& out, FieldReader& r) {
    const char* shape =
        "a key pose {\"position\": [x, y, z]} with \"rotation\": [x, y, z] (Euler degrees) or "
        "\"lookAt\": [x, y, z]";
    if (!j.is_object() || !j.contains("position")) r.fail(shape);
    if (j.contains("rotation") && j.contains("lookAt")) r.fail("either \"rotation\" or \"lookAt\", not both");
    // Starts from the defaults, so nothing that the data leave out survives from an earlier value
    // of out.
    out = CameraKey{};
    for (const auto& [key, value] : j.items()) {
        r.push(key);
        if (key == "position") FieldCodec<Vec3>::read(value, out.position, r);
        else if (key == "rotation") FieldCodec<Vec3>::read(value, out.rotation, r);
        else if (key == "lookAt") {
            FieldCodec<Vec3>::read(value, out.lookAt, r);
            out.hasLookAt = true;
        } else {
            r.fail("one of the keys position, rotation, lookAt");
        }
        r.pop();
    }
}

void CameraPath::onEnabled() { scene().extension<AnimationSystem>().add(this); }

void CameraPath::onDisabled() {
    if (auto* system = scene().findExtension<AnimationSystem>()) system->remove(this);
}

Vec3 CameraPath::positionAt(float t) const {
    if (keys.empty()) return target ? target.position() : Vec3(0.0f);
    if (keys.size() == 1) return keys.front().position;
    const Segment s = segmentAt(keys.size(), ease(easing, math::clamp01(t)));
    const std::size_t last = keys.size() - 1;
    // The first and last segments lack an outer neighbour, so the end key stands in for it.
    const Vec3 p0 = keys[s.index == 0 ? 0 : s.index - 1].position;
    const Vec3 p3 = keys[std::min(s.index + 2, last)].position;
    return catmullRom(p0, keys[s.index].position, keys[s.index + 1].position, p3, s.fraction);
}

Quat CameraPath::rotationAt(float t) const {
    if (keys.empty()) return target ? target.rotation() : math::identity();
    if (keys.size() == 1) return keys.front().orientation();
    const Segment s = segmentAt(keys.size(), ease(easing, math::clamp01(t)));
    return math::slerp(keys[s.index].orientation(), keys[s.index + 1].orientation(), s.fraction);
}

void CameraPath::place() {
    if (!target || keys.empty()) return;
    target.setPosition(positionAt(progress()));
    target.setRotation(rotationAt(progress()));
}

void CameraPath::seek(float t) {
    progress_ = math::clamp01(std::isnan(t) ? 0.0f : t);
    place();
}

void CameraPath::play() {
    playing_ = true;
    // Nothing left to run: the flight is over at once.
    if (!(duration > 0.0f) || progress_ >= 1.0) {
        progress_ = 1.0;
        playing_ = false;
        place();
    }
}

void CameraPath::advance(float seconds) {
    if (!playing_ || !(seconds > 0.0f)) return;
    progress_ += static_cast<double>(seconds) / duration;
    // The tolerance ends the flight on this step when rounding leaves the sum just short of 1.
    if (progress_ >= 1.0 - 1e-9) {
        progress_ = 1.0;
        playing_ = false;
    }
    place();
}

}  // namespace engine
