// Sound through the machine's audio device with OpenAL: effects on a small
// pool of one-shot sources that are reused, music on a source of its own.
// Every clip and piece is synthesised once, when the definitions are read,
// on a thread of its own in the order the definitions give them, so that
// loading and the first pictures do not wait for some quarter of a second
// of music; a sound asked for before it is ready waits for it alone.
#pragma once

#include "engine/audio/AudioService.h"
#include "engine/core/BackgroundJobs.h"

#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class OpenALBackend : public AudioBackend {
public:
    static constexpr std::size_t kEffectSources = 12;

    // Null when the device (empty: the default one) or its context cannot be
    // opened; `error` then says why.
    static std::unique_ptr<OpenALBackend> open(const std::string& deviceName, std::string& error);
    ~OpenALBackend() override;
    OpenALBackend(const OpenALBackend&) = delete;
    OpenALBackend& operator=(const OpenALBackend&) = delete;

    void prepare(const SoundBank& bank) override;
    void playEffect(const SoundEffect& effect) override;
    void playMusic(const MusicPiece& piece) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;

    // What is sounding right now, as the device sees it.
    std::size_t effectsPlaying() const;
    bool musicPlaying() const;
    bool musicLooping() const;
    float musicGain() const;

private:
    struct Device;  // the opened device and its current context
    explicit OpenALBackend(std::unique_ptr<Device> device);
    unsigned effectBuffer(const SoundEffect& effect);
    unsigned musicBuffer(const MusicPiece& piece);
    using Samples = std::vector<std::int16_t>;
    using Synthesised = std::map<std::string, std::shared_future<Samples>>;
    // The buffer named `name`, from the synthesis under way where it has the
    // sound, else synthesised here by `render`.
    template <typename Render>
    unsigned bufferFor(std::map<std::string, unsigned>& buffers, Synthesised& synthesised, const std::string& name,
                       Render render);
    void stopAll();
    void releaseBuffers();
    void stopSynthesis();

    std::unique_ptr<Device> device_;
    unsigned effectSources_[kEffectSources] = {};
    std::size_t nextSource_ = 0;  // the one stolen when every source is busy
    unsigned musicSource_ = 0;
    std::map<std::string, unsigned> effectBuffers_;
    std::map<std::string, unsigned> musicBuffers_;
    Synthesised effectSamples_, musicSamples_;
    BackgroundJobs synthesis_;
};

namespace audio {
// Plays through the default sound device from now on. Without a device the
// silent backend stays, one warning is logged and the answer is false.
bool useOpenAL(const std::string& deviceName = {});
}  // namespace audio

}  // namespace engine
