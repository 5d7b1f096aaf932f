// The sound service: one-shot effects and named music. Clips are named assets
// that scene data refers to; the silent backend records what would play.
#pragma once

#include "engine/audio/AudioService.h"
#include "engine/scene/TypeRegistry.h"

#include <string>
#include <string_view>

namespace engine {

struct AudioClip {
    std::string name;
    bool operator==(const AudioClip&) const = default;
};

// A clip name defined in the sound definitions file, or null / "" for none.
template <>
struct FieldCodec<AudioClip> {
    static void read(const nlohmann::json& j, AudioClip& out, FieldReader& r);
};

namespace audio {
void playEffect(const AudioClip& clip);
void playMusic(std::string_view name);
void stopMusic();
void setMusicVolume(float volume);
}  // namespace audio

}  // namespace engine
