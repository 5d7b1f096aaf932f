// Sound for a player: OpenAL when a device opens, else the silent backend
// with one warning. The device closes when this goes, before the window.
#pragma once

#include "engine/audio/AudioService.h"
#include "engine/audio/OpenALBackend.h"

namespace engine::app {

class SoundOutput {
public:
    SoundOutput() { audio::useOpenAL(); }
    ~SoundOutput() { AudioService::instance().setBackend(nullptr); }
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
};

}  // namespace engine::app
