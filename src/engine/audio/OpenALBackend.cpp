/*
 * Turns sound definitions into OpenAL buffers and plays them on sources. prepare() queues the
 * synthesis, and the first request for a name collects the samples and uploads them through
 * bufferFor(), which keeps the buffer for later requests. Buffer 0 stands for a sound that could
 * not be made and is skipped when playing. The AL calls act on the current context, so that
 * context must be this backend's own.
 */
#include "engine/audio/OpenALBackend.h"

#include "engine/audio/MusicSequencer.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <vector>

namespace engine {

struct OpenALBackend::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    // The context goes before the device, since a device with a live context cannot be closed.
    // Either handle may be null, because open() can give up halfway.
    ~Device() {
        if (context) {
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

namespace {

unsigned makeBuffer(const std::vector<std::int16_t>& pcm) {
    if (pcm.empty()) return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    // OpenAL copies the samples, so the vector may be dropped afterwards.
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                 Synth::kSampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

// Starts from AL_STOPPED, so a failed query reads as not playing.
ALint sourceState(ALuint source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

std::unique_ptr<OpenALBackend> OpenALBackend::open(const std::string& deviceName, std::string& error) {
    auto device = std::make_unique<Device>();
    device->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device->device) {
        error = deviceName.empty() ? "no sound device could be opened"
                                   : "the sound device \"" + deviceName + "\" could not be opened";
        return nullptr;
    }
    // The context must be current before the constructor runs, as that already creates sources.
    device->context = alcCreateContext(device->device, nullptr);
    if (!device->context || !alcMakeContextCurrent(device->context)) {
        error = "the sound device opened but gave no playback context";
        return nullptr;
    }
    std::unique_ptr<OpenALBackend> backend(new OpenALBackend(std::move(device)));
    // The music source is created last, so a nonzero value shows that the effect sources exist
    // too.
    if (!backend->musicSource_) {
        error = "the sound device gave no sources to play on";
        return nullptr;
    }
    return backend;
}

OpenALBackend::OpenALBackend(std::unique_ptr<Device> device) : device_(std::move(device)) {
    // Clears an older error, so that the check below speaks only for alGenSources.
    alGetError();
    alGenSources(static_cast<ALsizei>(kEffectSources), effectSources_);
    if (alGetError() != AL_NO_ERROR) {
        for (unsigned& s : effectSources_) s = 0;
        return;
    }
    alGenSources(1, &musicSource_);
    if (alGetError() != AL_NO_ERROR) {
        musicSource_ = 0;
        return;
    }
    // Effects and music are heard as they are, with no position or distance.
    for (ALuint source : effectSources_) alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(musicSource_, AL_SOURCE_RELATIVE, AL_TRUE);
}

OpenALBackend::~OpenALBackend() {
    stopSynthesis();
    // A backend that replaces this one has made its own context current.
    ALCcontext* const previous = alcGetCurrentContext();
    // Source and buffer names belong to a context; under another one, the deletions below would
    // hit the wrong objects.
    alcMakeContextCurrent(device_->context);
    stopAll();
    releaseBuffers();
    if (musicSource_) alDeleteSources(1, &musicSource_);
    // The effect sources are created all together or zeroed all together, so the first one answers
    // for the whole array.
    if (effectSources_[0]) alDeleteSources(static_cast<ALsizei>(kEffectSources), effectSources_);
    device_.reset();
    if (previous && previous != alcGetCurrentContext()) alcMakeContextCurrent(previous);
}

void OpenALBackend::stopAll() {
    for (ALuint source : effectSources_) {
        if (!source) continue;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
    }
    if (musicSource_) {
        alSourceStop(musicSource_);
        alSourcei(musicSource_, AL_BUFFER, 0);
    }
}

// Call stopAll() first. Entries of 0 are remembered failures with nothing to delete.
void OpenALBackend::releaseBuffers() {
    for (auto* buffers : {&effectBuffers_, &musicBuffers_}) {
        for (auto& [name, buffer] : *buffers)
            if (buffer) alDeleteBuffers(1, &buffer);
        buffers->clear();
    }
}

void OpenALBackend::prepare(const SoundBank& bank) {
    // Buffers still attached to a source cannot be deleted.
    stopAll();
    releaseBuffers();
    // Old results must go before new ones are queued, or a name could still yield its former
    // sound.
    stopSynthesis();
    // Each sound a job of its own, so that the first wait is for one sound.
    for (const SoundEffect& effect : bank.effects())
        effectSamples_[effect.name] = synthesis_.add([effect] { return Synth::renderEffect(effect); });
    // Each job captures its own copy of the definition, so it does not depend on the bank staying
    // alive.
    for (const MusicPiece& piece : bank.pieces())
        musicSamples_[piece.name] = synthesis_.add([piece] { return MusicSequencer::render(piece); });
    synthesis_.start();
}

// Dropping the futures along with the jobs makes a later bufferFor() render on the calling thread
// instead of waiting.
void OpenALBackend::stopSynthesis() {
    synthesis_.stop();
    effectSamples_.clear();
    musicSamples_.clear();
}

// Looks for a finished buffer, then a queued synthesis, then renders on the spot. The name alone
// is the key, so changed definitions need prepare() to clear the maps. A result of 0 is stored as
// well, so a failed sound is not tried again at each request.
template <typename Render>
unsigned OpenALBackend::bufferFor(std::map<std::string, unsigned>& buffers, Synthesised& synthesised,
                                  const std::string& name, Render render) {
    auto found = buffers.find(name);
    if (found != buffers.end()) return found->second;
    unsigned buffer = 0;
    if (const auto pending = synthesised.find(name); pending != synthesised.end()) {
        // get() blocks until this one job is done. Erasing the entry afterwards lets go of the
        // samples, which OpenAL now holds itself.
        buffer = makeBuffer(pending->second.get());
        synthesised.erase(pending);
    } else {
        buffer = makeBuffer(render());
    }
    return buffers.emplace(name, buffer).first->second;
}

unsigned OpenALBackend::effectBuffer(const SoundEffect& effect) {
    return bufferFor(effectBuffers_, effectSamples_, effect.name, [&] { return Synth::renderEffect(effect); });
}

unsigned OpenALBackend::musicBuffer(const MusicPiece& piece) {
    return bufferFor(musicBuffers_, musicSamples_, piece.name, [&] { return MusicSequencer::render(piece); });
}

void OpenALBackend::playEffect(const SoundEffect& effect) {
    const ALuint buffer = effectBuffer(effect);
    if (!buffer) return;
    // A free source if there is one; otherwise the one started longest ago
    // gives way, as it is the closest to its end.
    ALuint source = 0;
    // The search starts at nextSource_ and wraps: from 11, the next index tried is (11 + 1) % 12 =
    // 0.
    for (std::size_t k = 0; k < kEffectSources && !source; ++k) {
        const std::size_t i = (nextSource_ + k) % kEffectSources;
        const ALint state = sourceState(effectSources_[i]);
        if (state != AL_PLAYING && state != AL_PAUSED) {
            source = effectSources_[i];
            nextSource_ = (i + 1) % kEffectSources;
        }
    }
    if (!source) {
        source = effectSources_[nextSource_];
        nextSource_ = (nextSource_ + 1) % kEffectSources;
    }
    // A source's buffer cannot be swapped while it is playing.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(source);
}

// The old piece stops first, so there is silence while musicBuffer() waits or renders, and it
// stays silent if no buffer results.
void OpenALBackend::playMusic(const MusicPiece& piece) {
    alSourceStop(musicSource_);
    alSourcei(musicSource_, AL_BUFFER, 0);
    const ALuint buffer = musicBuffer(piece);
    if (!buffer) return;
    alSourcei(musicSource_, AL_BUFFER, static_cast<ALint>(buffer));
    // Set each time because the source is reused: a one-shot piece would otherwise inherit the
    // loop flag of the piece before it.
    alSourcei(musicSource_, AL_LOOPING, piece.loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(musicSource_);
}

void OpenALBackend::stopMusic() {
    alSourceStop(musicSource_);
    alSourcei(musicSource_, AL_BUFFER, 0);
}

// The gain belongs to the source, and playMusic() leaves it alone, so it carries over to the next
// piece.
void OpenALBackend::setMusicVolume(float volume) { alSourcef(musicSource_, AL_GAIN, volume); }

std::size_t OpenALBackend::effectsPlaying() const {
    std::size_t playing = 0;
    for (ALuint source : effectSources_) playing += sourceState(source) == AL_PLAYING ? 1 : 0;
    return playing;
}

bool OpenALBackend::musicPlaying() const { return sourceState(musicSource_) == AL_PLAYING; }

// Reports the source's flag, which stopMusic() does not reset; ask musicPlaying() whether there is
// sound.
bool OpenALBackend::musicLooping() const {
    ALint looping = AL_FALSE;
    alGetSourcei(musicSource_, AL_LOOPING, &looping);
    return looping == AL_TRUE;
}

float OpenALBackend::musicGain() const {
    ALfloat gain = 0.0f;
    alGetSourcef(musicSource_, AL_GAIN, &gain);
    return gain;
}

namespace audio {

// On failure the service is not touched, so the backend it had stays in use.
bool useOpenAL(const std::string& deviceName) {
    std::string error;
    std::unique_ptr<OpenALBackend> backend = OpenALBackend::open(deviceName, error);
    if (!backend) {
        log::warn("sound is off: " + error);
        return false;
    }
    AudioService::instance().setBackend(std::move(backend));
    return true;
}

}  // namespace audio

}  // namespace engine
