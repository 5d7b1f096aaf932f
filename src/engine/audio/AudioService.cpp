/*
 * Plays effects and music by name through a replaceable backend, looking the names up in a sound
 * bank that is loaded on first use. A play call records a trace event, gets the bank and hands the
 * entry it finds to the backend; a missing name or unreadable definitions play nothing and are
 * logged once. The service keeps the current music and volume itself, so that a backend set later
 * can take them over. Reading a clip from scene data is stricter: a failure to load the bank is
 * not caught there.
 */
#include "engine/audio/AudioService.h"

#include "engine/audio/Audio.h"
#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

void SilentAudioBackend::playEffect(const SoundEffect&) { ++effectsPlayed_; }
void SilentAudioBackend::playMusic(const MusicPiece& piece) { music_ = piece.name; }
void SilentAudioBackend::stopMusic() { music_.clear(); }
void SilentAudioBackend::setMusicVolume(float volume) { volume_ = volume; }

AudioService& AudioService::instance() {
    static AudioService service;
    return service;
}

AudioService::AudioService() : backend_(std::make_unique<SilentAudioBackend>()) {}

void AudioService::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Null selects the silent backend, so backend_ is never empty and its callers need no check.
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    backend_->setMusicVolume(musicVolume_);
    // With no bank loaded yet, bank() prepares this backend when it loads one.
    if (!bank_) return;
    backend_->prepare(*bank_);
    // A device that arrives while music plays takes the music up.
    if (const MusicPiece* piece = bank_->music(currentMusic_)) backend_->playMusic(*piece);
}

std::string AudioService::wantedBankFile() const {
    return bankFile_.empty() ? (assetRoot() / "audio" / "sounds.json").string() : bankFile_;
}

// The reference holds only until the bank is next replaced or dropped, so use it at once rather
// than keep it.
const SoundBank& AudioService::bank() {
    // The asset root may move (tests, a second content folder): follow it.
    // Compared first as the root itself, so that playing a sound builds no
    // path text in the common case.
    if (bank_ && bankFile_.empty() && bankRoot_ == assetRoot()) return *bank_;
    const std::string file = wantedBankFile();
    bankRoot_ = assetRoot();
    if (!bank_ || bank_->file() != file) {
        // Dropped before loading: if the load throws, no bank is left and the next call tries
        // again instead of using the old one.
        bank_.reset();
        bank_ = SoundBank::load(file);
        backend_->prepare(*bank_);
    }
    return *bank_;
}

void AudioService::setBankFile(std::string file) {
    // An empty name goes back to the default file under the asset root. Nothing is loaded until
    // the next use.
    bankFile_ = std::move(file);
    bank_.reset();
}

const SoundBank* AudioService::tryBank() {
    try {
        return &bank();
    } catch (const DataError& e) {
        warnOnce(std::string("sound definitions not loaded: ") + e.what());
        return nullptr;
    }
}

void AudioService::warnOnce(const std::string& what) {
    // insert reports true only for a text not seen before, so a missing clip played every frame
    // logs one line.
    if (warned_.insert(what).second) log::warn(what);
}

void AudioService::playEffect(const AudioClip& clip) {
    if (clip.name.empty()) return;
    // Recorded before the lookup, so the trace shows what was asked for even when nothing can
    // play.
    if (trace::enabled()) trace::event({{"sound", clip.name}});
    const SoundBank* sounds = tryBank();
    if (!sounds) return;
    if (const SoundEffect* effect = sounds->effect(clip.name)) backend_->playEffect(*effect);
    else warnOnce("no sound clip \"" + clip.name + "\" in " + sounds->file());
}

void AudioService::playMusic(std::string_view name) {
    if (name.empty()) return;
    if (trace::enabled()) trace::event({{"music", "play"}, {"name", std::string(name)}});
    // Kept even if the lookup below fails, since setBackend looks this name up again for a new
    // backend.
    currentMusic_ = std::string(name);
    const SoundBank* sounds = tryBank();
    if (!sounds) return;
    if (const MusicPiece* piece = sounds->music(name)) backend_->playMusic(*piece);
    else warnOnce("no music \"" + currentMusic_ + "\" in " + sounds->file());
}

void AudioService::stopMusic() {
    if (trace::enabled()) trace::event({{"music", "stop"}});
    currentMusic_.clear();
    backend_->stopMusic();
}

void AudioService::setMusicVolume(float volume) {
    // NaN counts as silence.
    musicVolume_ = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
    // The clamped value is traced and stored: 1.5 becomes 1, and -0.2 becomes 0.
    if (trace::enabled()) trace::event({{"music", "volume"}, {"value", musicVolume_}});
    backend_->setMusicVolume(musicVolume_);
}

void AudioService::reset() {
    backend_ = std::make_unique<SilentAudioBackend>();
    bankFile_.clear();
    bank_.reset();
    // Forgetting the texts lets the same warnings be logged again after a reset.
    warned_.clear();
    currentMusic_.clear();
    musicVolume_ = 1.0f;
}

void FieldCodec<AudioClip>::read(const nlohmann::json& j, AudioClip& out, FieldReader& r) {
    // Cleared first, so null and "" both leave a clip without a name, which playEffect ignores.
    out = {};
    if (j.is_null()) return;
    if (!j.is_string()) r.fail("the name of a sound clip (a text), or null");
    const std::string name = j.get<std::string>();
    if (name.empty()) return;
    const SoundBank& sounds = AudioService::instance().bank();
    if (!sounds.effect(name)) {
        std::string names;
        for (const SoundEffect& e : sounds.effects()) names += (names.empty() ? "" : ", ") + e.name;
        r.fail("a clip from " + sounds.file() + " (" + names + ")");
    }
    out.name = name;
}

namespace audio {
void playEffect(const AudioClip& clip) { AudioService::instance().playEffect(clip); }
void playMusic(std::string_view name) { AudioService::instance().playMusic(name); }
void stopMusic() { AudioService::instance().stopMusic(); }
void setMusicVolume(float volume) { AudioService::instance().setMusicVolume(volume); }
}  // namespace audio

}  // namespace engine
