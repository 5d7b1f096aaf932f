/*
 * Runs the OpenAL backend for real, with its output sent to a WAV file that can be read back and
 * measured. waveFile() sets up the library's configuration, so it has to be called before a device
 * is opened. The fixture then installs the backend through audio::useOpenAL and keeps a pointer to
 * it for questions about what is playing. The tests without the fixture cover how the service
 * moves between backends: a device that fails to open, and music requested before there was one.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// OpenAL Soft reads its configuration once per process, so every test here
// shares one: output goes to a WAV file, never to the speakers.
struct WaveOutput {
    fs::path dir = fs::temp_directory_path() / ("swiperun-openal-" + std::to_string(::getpid()));
    fs::path file = dir / "out.wav";

    WaveOutput() {
        fs::create_directories(dir);
        std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=wave\nsample-type=int16\nchannels=stereo\n"
                                              "frequency=44100\n[wave]\nfile="
                                           << file.string() << "\n";
        ::setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    // The error_code overload reports file system errors instead of throwing, and an exception
    // leaving a destructor would end the process.
    ~WaveOutput() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// The first call writes the configuration, which is why tests call this even where they have no
// use for the path. The static lives until the process exits, and its destructor then removes the
// folder.
const fs::path& waveFile() {
    static const WaveOutput output;
    return output.file;
}

// The 16-bit samples of a PCM WAV file, all channels interleaved.
std::vector<std::int16_t> wavSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4))
        return {};
    std::uint16_t bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        // A chunk is a 4-byte tag, a 4-byte size and a body. In fmt the bits per sample sit 14
        // bytes into the body, so 8 + 14 = 22 from the chunk's start. The data chunk counts only
        // if a fmt chunk saying 16 bits came before it.
        const std::uint32_t size = u32(at + 4);
        if (!std::memcmp(bytes.data() + at, "fmt ", 4) && at + 24 <= bytes.size())
            std::memcpy(&bits, bytes.data() + at + 22, 2);
        if (!std::memcmp(bytes.data() + at, "data", 4) && bits == 16) {
            // The stated size is held to the bytes that are there, then halved to samples: 100
            // stated with 60 left gives 30.
            const std::size_t count = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
            std::vector<std::int16_t> samples(count);
            std::memcpy(samples.data(), bytes.data() + at + 8, count * 2);
            return samples;
        }
        // Chunk bodies are padded to an even length, so a size of 5 moves on by 8 + 5 + 1 = 14
        // bytes.
        at += 8 + size + (size & 1);
    }
    return {};
}

struct OpenALBackendTest : ::testing::Test {
    // Valid until the service is reset, so a test that resets it has to clear this or fetch the
    // new backend.
    OpenALBackend* device = nullptr;  // owned by the sound service

    void SetUp() override {
        waveFile();
        AudioService::instance().reset();
        // A skip in SetUp keeps the test body from running, so tests can use device without
        // checking it; TearDown still runs.
        if (!audio::useOpenAL())
            GTEST_SKIP() << "OpenAL Soft's wave driver could not be opened (is libopenal1 installed?)";
        device = dynamic_cast<OpenALBackend*>(&AudioService::instance().backend());
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        trace::setEnabled(false);
        AudioService::instance().reset();
    }

    // The device plays in real time: wait for what was started to finish.
    void waitForEffects() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (device->effectsPlaying() > 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A failure here returns from this helper, not from the test that called it.
        ASSERT_EQ(device->effectsPlaying(), 0u);
    }
};

}  // namespace

TEST_F(OpenALBackendTest, EffectIsHeardAndStillTraced) {
    trace::setEnabled(true);
    trace::takeEvents();
    audio::playEffect(AudioClip{"coin"});
    EXPECT_EQ(trace::takeEvents(), nlohmann::json::parse(R"([{"sound": "coin"}])"));
    EXPECT_EQ(device->effectsPlaying(), 1u);
    waitForEffects();

    AudioService::instance().reset();  // closes the device, which completes the file
    device = nullptr;
    const std::vector<std::int16_t> samples = wavSamples(waveFile());
    ASSERT_FALSE(samples.empty()) << "no 16-bit WAV data in " << waveFile();
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 2000) << "the coin should be clearly audible";
}

TEST_F(OpenALBackendTest, MusicLoopsOnItsOwnSourceWhileEffectsShareAPool) {
    audio::setMusicVolume(0.5f);
    audio::playMusic("Title");
    EXPECT_TRUE(device->musicPlaying());
    EXPECT_TRUE(device->musicLooping());
    EXPECT_FLOAT_EQ(device->musicGain(), 0.5f);

    // More effects than sources: the oldest give way, the music plays on.
    for (int i = 0; i < 20; ++i) audio::playEffect(AudioClip{i % 2 ? "gameover" : "cheer"});
    // The count relies on the clips outlasting the loop that started them, so that none has ended
    // by now.
    EXPECT_EQ(device->effectsPlaying(), OpenALBackend::kEffectSources);
    EXPECT_TRUE(device->musicPlaying());

    audio::playMusic("game");
    EXPECT_TRUE(device->musicPlaying());
    audio::stopMusic();
    EXPECT_FALSE(device->musicPlaying());
    EXPECT_EQ(device->effectsPlaying(), OpenALBackend::kEffectSources) << "stopping music leaves effects alone";
}

// The fixture would open a working device first, so this test does without it. After the failed
// open the silent backend must still take requests, and the three calls together may give no more
// than one warning.
TEST(OpenALDeviceTest, NoDeviceKeepsTheSilentBackendWithOneWarning) {
    waveFile();
    AudioService::instance().reset();
    std::vector<std::string> warnings;
    const int listener = log::addListener([&](log::Level level, std::string_view line) {
        if (level == log::Level::Warning) warnings.emplace_back(line);
    });
    const bool opened = audio::useOpenAL("no such sound device");
    audio::playEffect(AudioClip{"coin"});
    audio::playMusic("Title");
    log::removeListener(listener);

    EXPECT_FALSE(opened);
    EXPECT_EQ(warnings.size(), 1u);
    auto* silent = dynamic_cast<SilentAudioBackend*>(&AudioService::instance().backend());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->effectsPlayed(), 1);
    EXPECT_EQ(silent->music(), "Title");
    AudioService::instance().reset();
}

// The music is requested before the device exists, so the device has to be told of it when it is
// installed.
TEST(OpenALDeviceTest, MusicAlreadyAskedForCarriesOverToTheDevice) {
    waveFile();
    AudioService::instance().reset();
    audio::playMusic("Title");
    if (!audio::useOpenAL()) GTEST_SKIP() << "OpenAL Soft's wave driver could not be opened";
    auto* device = dynamic_cast<OpenALBackend*>(&AudioService::instance().backend());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->musicPlaying());
    AudioService::instance().reset();
}

// Sounds are made on a thread of their own when the definitions are read: an
// effect can be played at once, and a backend closed while the music is
// still being made stops making it, leaving nothing behind for the next.
TEST_F(OpenALBackendTest, SoundsStillBeingMadeCanBePlayedOrLeft) {
    audio::playEffect(AudioClip{"coin"});
    EXPECT_EQ(device->effectsPlaying(), 1u);
    AudioService::instance().reset();
    ASSERT_TRUE(audio::useOpenAL());
    device = dynamic_cast<OpenALBackend*>(&AudioService::instance().backend());
    ASSERT_NE(device, nullptr);
    audio::playMusic("game");
    // Must hold straight after the request, whether or not the piece has been fully made by then.
    EXPECT_TRUE(device->musicPlaying());
}
