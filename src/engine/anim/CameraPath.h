// Moves an object through a few key poses for a camera flight: a smooth curve
// through the key positions, turning between the key orientations. Seeking
// places it at once; playing runs on scaled time to the end of the path.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace engine {

// One pose of the flight: a position and either Euler degrees or a point to look at.
struct CameraKey {
    Vec3 position{0.0f};
    Vec3 rotation{0.0f};
    bool hasLookAt = false;
    Vec3 lookAt{0.0f};
    bool operator==(const CameraKey&) const = default;

    Quat orientation() const;
};

template <>
struct FieldCodec<CameraKey> {
    static void read(const nlohmann::json& j, CameraKey& out, FieldReader& r);
};

enum class CameraEasing { Linear, EaseInOut };

class CameraPath : public BehaviourOf<CameraPath> {
public:
    SceneObject target;  // the object it moves
    float duration = 3.0f;
    CameraEasing easing = CameraEasing::EaseInOut;
    std::vector<CameraKey> keys;

    void seek(float t);                // 0..1, at once
    void play();                       // from where it is to the end, on scaled time
    void stop() { playing_ = false; }  // holds where it is
    bool isPlaying() const { return playing_; }
    float progress() const { return static_cast<float>(progress_); }

    // Where the path puts its target at progress `t` (0..1), easing included.
    Vec3 positionAt(float t) const;
    Quat rotationAt(float t) const;

    // Moves the flight on by `seconds` of scaled time.
    void advance(float seconds);

    void onEnabled() override;
    void onDisabled() override;

private:
    void place();

    double progress_ = 0.0;  // double: many small frame steps add up to exactly the duration
    bool playing_ = false;
};

}  // namespace engine
