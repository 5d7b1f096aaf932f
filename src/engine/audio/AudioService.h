// Plays the named sounds through a backend: the window's sound device, or the
// silent backend of headless runs. Every request goes to the trace, so a
// headless run shows what would have been heard, in order.
#pragma once

#include "engine/audio/SoundBank.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

struct AudioClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The definitions have been (re)read: a backend that plays real sound
    // gets its clips ready here rather than on the first request.
    virtual void prepare(const SoundBank&) {}
    virtual void playEffect(const SoundEffect& effect) = 0;
    virtual void playMusic(const MusicPiece& piece) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
};

// Plays nothing; remembers what plays, for whoever asks.
class SilentAudioBackend : public AudioBackend {
public:
    void playEffect(const SoundEffect& effect) override;
    void playMusic(const MusicPiece& piece) override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;

    int effectsPlayed() const { return effectsPlayed_; }
    const std::string& music() const { return music_; }
    float musicVolume() const { return volume_; }

private:
    int effectsPlayed_ = 0;
    std::string music_;
    float volume_ = 1.0f;
};

class AudioService {
public:
    static AudioService& instance();

    // Null puts the silent backend back.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // The definitions, read from <asset root>/audio/sounds.json (or the file
    // given here) when first needed. Throws DataError.
    const SoundBank& bank();
    void setBankFile(std::string file);

    void playEffect(const AudioClip& clip);  // an empty clip plays nothing
    void playMusic(std::string_view name);
    void stopMusic();
    void setMusicVolume(float volume);  // clamped to 0..1

    const std::string& currentMusic() const { return currentMusic_; }
    float musicVolume() const { return musicVolume_; }

    // Silent backend, default definitions file, nothing playing.
    void reset();

private:
    AudioService();
    std::string wantedBankFile() const;
    const SoundBank* tryBank();
    void warnOnce(const std::string& what);

    std::unique_ptr<AudioBackend> backend_;
    std::string bankFile_;            // empty: the default under the asset root
    std::filesystem::path bankRoot_;  // the asset root the bank was loaded under
    std::optional<SoundBank> bank_;
    std::set<std::string> warned_;
    std::string currentMusic_;
    float musicVolume_ = 1.0f;
};

}  // namespace engine
