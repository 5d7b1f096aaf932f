// The read-only data of an animation controller: bones, triggers, states,
// transitions and clips, checked once when its file is read and then shared
// by every animator that plays it. The file format is described in Animator.h.
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimVecKey {
    float time = 0.0f;
    Vec3 value{0.0f};
};

struct AnimQuatKey {
    float time = 0.0f;
    Quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

// Which parts of a bone's local pose a track (or a whole controller) drives.
enum AnimChannel : std::uint8_t {
    kChannelPosition = 1,
    kChannelRotation = 2,
    kChannelScale = 4,
};

struct AnimTrack {
    int bone = 0;  // index into AnimController::bones
    std::vector<AnimVecKey> position;
    std::vector<AnimQuatKey> rotation;
    std::vector<AnimVecKey> scale;
};

struct AnimEvent {
    float time = 0.0f;  // seconds of clip time
    std::string operation;
};

struct AnimClip {
    std::string name;
    float length = 0.0f;  // seconds
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // ordered by time
};

struct AnimState {
    std::string name;
    int clip = 0;
    float speed = 1.0f;
    bool loop = false;
};

struct AnimTransition {
    static constexpr int kAnyState = -1;
    static constexpr int kNoTrigger = -1;

    int from = kAnyState;
    int to = 0;
    int trigger = kNoTrigger;
    float exitTime = -1.0f;  // fraction of the clip; below 0 when the transition has none
    float blend = 0.1f;      // seconds
};

struct AnimController {
    std::string file;
    std::vector<std::string> bones;          // paths below the animator's object
    std::vector<std::uint8_t> boneChannels;  // per bone: the channels any clip drives
    std::vector<std::string> triggers;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::vector<AnimClip> clips;
    int initialState = 0;

    int stateIndex(std::string_view name) const;
    int triggerIndex(std::string_view name) const;

    // Reads and checks a controller. Clips given as file names are read from
    // under `assetRoot`. Throws DataError naming the file, the JSON path and
    // what was expected there.
    static std::shared_ptr<const AnimController> fromJson(const nlohmann::json& data, const std::string& file,
                                                          const std::string& assetRoot);
    // Whether a file name stays inside the asset folder (no "..", not absolute).
    static bool isAssetName(const std::string& name);
    // Reads <assetRoot>/<name>. Names that leave the asset folder are refused.
    static std::shared_ptr<const AnimController> load(const std::string& name, const std::string& assetRoot);
};

}  // namespace engine
