/*
 * Tests the path of a sound request from the audio functions through AudioService to the backend,
 * and the reading of sound definitions and of clip names in scene data. A request can be seen in
 * two places: the trace, which notes what the game asked for, and the backend, which receives
 * definitions looked up in the SoundBank. The service and the trace are shared by the whole
 * process, so the fixture resets them around its tests. The bank tests need neither, as they parse
 * their own text.
 */
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/data/SceneLoader.h"
#include "engine/scene/Scene.h"
#include "support/DataErrorAt.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace engine;
using nlohmann::json;

namespace {

// Remembers what reached the device.
struct RecordingBackend : AudioBackend {
    // Points at the test's own list, because the service takes over the backend and the test still
    // has to read the record afterwards.
    std::vector<std::string>* played;
    explicit RecordingBackend(std::vector<std::string>* out) : played(out) {}
    void playEffect(const SoundEffect& effect) override { played->push_back("effect " + effect.name); }
    void playMusic(const MusicPiece& piece) override { played->push_back("music " + piece.name); }
    void stopMusic() override { played->push_back("stop"); }
    void setMusicVolume(float volume) override { played->push_back("volume " + std::to_string(volume)); }
};

struct AudioTest : ::testing::Test {
    void SetUp() override {
        AudioService::instance().reset();
        trace::setEnabled(true);
        // Drops events left from before, so that a test's own takeEvents sees just what the test
        // caused.
        trace::takeEvents();
    }
    void TearDown() override {
        trace::setEnabled(false);
        AudioService::instance().reset();
    }
};

}  // namespace

// Nine calls give eight events, since the empty clip leaves no trace. The volume is traced after
// clamping, so 3.0 shows as 1.0, and names keep their case.
TEST_F(AudioTest, TraceRecordsRequestsInOrder) {
    audio::stopMusic();
    audio::setMusicVolume(0.5f);
    audio::playMusic("Title");
    audio::playEffect(AudioClip{"select"});
    audio::playEffect(AudioClip{""});  // an empty slot plays nothing
    audio::stopMusic();
    audio::playMusic("game");
    audio::playEffect(AudioClip{"jump2"});
    audio::setMusicVolume(3.0f);  // clamped
    EXPECT_EQ(trace::takeEvents(), json::parse(R"([
        {"music": "stop"},
        {"music": "volume", "value": 0.5},
        {"music": "play", "name": "Title"},
        {"sound": "select"},
        {"music": "stop"},
        {"music": "play", "name": "game"},
        {"sound": "jump2"},
        {"music": "volume", "value": 1.0}
    ])"));
    EXPECT_EQ(AudioService::instance().currentMusic(), "game");
}

// Five requests are traced, but the two for the undefined kazoo stop short of the backend, which
// leaves three for it and a single warning for the pair.
TEST_F(AudioTest, BackendReceivesTheDefinitionsOfKnownNamesOnly) {
    std::vector<std::string> played;
    AudioService::instance().setBackend(std::make_unique<RecordingBackend>(&played));
    // Drops anything the backend was sent while it was being installed, so the list holds what the
    // requests below cause.
    played.clear();
    std::vector<std::string> warnings;
    const int listener = log::addListener([&](log::Level level, std::string_view line) {
        if (level == log::Level::Warning) warnings.emplace_back(line);
    });
    audio::playEffect(AudioClip{"coin"});
    audio::playEffect(AudioClip{"kazoo"});
    audio::playEffect(AudioClip{"kazoo"});
    audio::playMusic("Title");
    audio::stopMusic();
    log::removeListener(listener);

    EXPECT_EQ(played, (std::vector<std::string>{"effect coin", "music Title", "stop"}));
    EXPECT_EQ(warnings.size(), 1u) << "one warning per unknown name";
    // The trace still shows what the game asked for.
    EXPECT_EQ(trace::takeEvents().size(), 5u);
}

// Sixteen slot clips and seven answers make 23 names. SynthTest.cpp expects exactly that many
// effects in the bank, so a new clip changes both tests.
TEST_F(AudioTest, GameSoundsAreAllDefined) {
    const SoundBank& bank = AudioService::instance().bank();
    for (const char* name : {"jump1", "jump2", "demo", "start", "damage", "gameover", "coin", "bigcoin", "impact",
                             "goal", "cheer", "revive1", "revive2", "select", "spare", "fanfare",
                             // beside the slots: the answers to the player's actions
                             "turn", "pause", "resume", "boostOn", "boostOff", "tilt", "fall"})
        EXPECT_NE(bank.effect(name), nullptr) << name;
    for (const char* name : {"Title", "game"}) {
        const MusicPiece* piece = bank.music(name);
        ASSERT_NE(piece, nullptr) << name;
        EXPECT_TRUE(piece->loop);
        for (const MusicTrack& track : piece->tracks) EXPECT_FALSE(track.notes.empty());
    }
}

// A note is a name with an octave, then an optional colon and length in beats, one beat if left
// out; a dash is a rest. The play list strings patterns together, so a, b, a gives 4 + 1 + 4 = 9
// notes, with b's A4 at index 4 and the second a starting at index 5.
TEST(SoundBankTest, ReadsNotesAndParameters) {
    const SoundBank bank = SoundBank::fromText(R"({
        "effects": {"beep": {"waveform": "triangle", "frequency": 880, "slide": -12, "duration": 0.5,
                             "envelope": {"attack": 0.1, "sustain": 0.25}, "vibrato": {"depth": 1, "rate": 4}}},
        "music": {"tune": {"tempo": 90, "loop": false,
                           "instruments": {"lead": {"waveform": "sine"}},
                           "patterns": {"a": "C4 D#4:0.5 Bb3:2 -:1", "b": "A4:4"},
                           "tracks": [{"instrument": "lead", "play": ["a", "b", "a"]}]}}
    })",
                                               "test-sounds.json");
    const SoundEffect* beep = bank.effect("beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->waveform, Waveform::Triangle);
    EXPECT_FLOAT_EQ(beep->slide, -12.0f);
    EXPECT_FLOAT_EQ(beep->envelope.attack, 0.1f);
    EXPECT_FLOAT_EQ(beep->envelope.sustain, 0.25f);
    EXPECT_FLOAT_EQ(beep->vibratoRate, 4.0f);

    const MusicPiece* tune = bank.music("tune");
    ASSERT_NE(tune, nullptr);
    EXPECT_FALSE(tune->loop);
    ASSERT_EQ(tune->tracks.size(), 1u);
    const std::vector<MusicNote>& notes = tune->tracks[0].notes;
    ASSERT_EQ(notes.size(), 9u);
    EXPECT_EQ(notes[0].midi, 60);  // middle C
    EXPECT_FLOAT_EQ(notes[0].beats, 1.0f);
    // Accidentals move a note by one semitone: D4 is 62, so D#4 is 63, and B3 is 59, so Bb3 in the
    // next pair is 58.
    EXPECT_EQ(notes[1].midi, 63);
    EXPECT_FLOAT_EQ(notes[1].beats, 0.5f);
    EXPECT_EQ(notes[2].midi, 58);
    EXPECT_EQ(notes[3].midi, MusicNote::kRest);
    EXPECT_EQ(notes[4].midi, 69);
    EXPECT_EQ(notes[5].midi, 60);
}

namespace {

// The path says where in the text the error must point, as a JSON pointer:
// /music/m/tracks/0/play/1 is the second entry of the first track's play list.
struct BadBank {
    const char* name;
    const char* text;
    const char* path;
};

class BadBankTest : public ::testing::TestWithParam<BadBank> {};

}  // namespace

// No file is read here; sounds.json is just the name handed to fromText, which must come back in
// the error.
TEST_P(BadBankTest, NamesFileAndPath) {
    EXPECT_TRUE(testsupport::failsWithDataError([this] { SoundBank::fromText(GetParam().text, "sounds.json"); },
                                                {.file = "sounds.json", .path = GetParam().path}));
}

// Each text breaks one rule, so the reported path can be laid to that rule. A bad note such as H4,
// or a length of zero, is reported at its whole pattern, because the notes are words inside one
// string. GoogleTest builds test names from the first member, so it must stay unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBankTest,
    ::testing::Values(BadBank{"FrequencyTooHigh", R"({"effects": {"x": {"frequency": 50000}}})",
                              "/effects/x/frequency"},
                      BadBank{"NegativeDuration", R"({"effects": {"x": {"duration": -1}}})", "/effects/x/duration"},
                      BadBank{"SustainAboveOne", R"({"effects": {"x": {"envelope": {"sustain": 1.5}}}})",
                              "/effects/x/envelope/sustain"},
                      BadBank{"VolumeAsText", R"({"effects": {"x": {"volume": "loud"}}})", "/effects/x/volume"},
                      BadBank{"DutyOutOfRange", R"({"effects": {"x": {"duty": 1}}})", "/effects/x/duty"},
                      BadBank{"UnknownWaveform", R"({"effects": {"x": {"waveform": "pulse"}}})", "/effects/x/waveform"},
                      BadBank{"MisspeltKey", R"({"effects": {"x": {"frequncy": 440}}})", "/effects/x/frequncy"},
                      BadBank{"BadNote",
                              R"({"music": {"m": {"instruments": {"i": {}}, "patterns": {"a": "C4 H4"},
                                    "tracks": [{"instrument": "i", "play": ["a"]}]}}})",
                              "/music/m/patterns/a"},
                      BadBank{"ZeroBeats",
                              R"({"music": {"m": {"instruments": {"i": {}}, "patterns": {"a": "C4:0"},
                                    "tracks": [{"instrument": "i", "play": ["a"]}]}}})",
                              "/music/m/patterns/a"},
                      BadBank{"UnknownInstrument",
                              R"({"music": {"m": {"instruments": {"i": {}}, "patterns": {"a": "C4"},
                                    "tracks": [{"instrument": "piano", "play": ["a"]}]}}})",
                              "/music/m/tracks/0/instrument"},
                      BadBank{"UnknownPattern",
                              R"({"music": {"m": {"instruments": {"i": {}}, "patterns": {"a": "C4"},
                                    "tracks": [{"instrument": "i", "play": ["a", "b"]}]}}})",
                              "/music/m/tracks/0/play/1"},
                      BadBank{"TempoTooFast",
                              R"({"music": {"m": {"tempo": 1000, "instruments": {"i": {}}, "patterns": {"a": "C4"},
                                    "tracks": [{"instrument": "i", "play": ["a"]}]}}})",
                              "/music/m/tempo"},
                      BadBank{"NotJson", R"({"effects": )", ""}),
    [](const ::testing::TestParamInfo<BadBank>& test) { return std::string(test.param.name); });

namespace {

// A behaviour with a sound slot, as the game's behaviours have.
struct Jingle : BehaviourOf<Jingle> {
    // A list rather than a single clip, so that an error path has to give the index of the bad
    // entry.
    std::vector<AudioClip> sounds;
};

}  // namespace

// An empty string and null both load as an empty clip, while a name that the definitions lack
// fails the load: coins, at index 1, gives a path ending in sounds/1.
TEST_F(AudioTest, SceneDataNameClipsFromTheDefinitions) {
    // Has to come before loading, which finds the behaviour by this type name and the list by this
    // field name.
    TypeRegistry::instance().add<Jingle>("Jingle").field("sounds", &Jingle::sounds);
    Scene scene;
    data::loadSceneFromText(
        scene, R"({"objects": [{"name": "J", "behaviours": [{"type": "Jingle", "sounds": ["coin", "", null]}]}]})",
        "jingle.json");
    const Jingle* jingle = scene.find("J").behaviour<Jingle>();
    ASSERT_NE(jingle, nullptr);
    EXPECT_EQ(jingle->sounds, (std::vector<AudioClip>{{"coin"}, {""}, {""}}));

    Scene bad;
    EXPECT_TRUE(testsupport::failsWithDataError(
        [&] {
            data::loadSceneFromText(
                bad, R"({"objects": [{"name": "J", "behaviours": [{"type": "Jingle", "sounds": ["coin", "coins"]}]}]})",
                "jingle.json");
        },
        {.path = "/objects/0/behaviours/0/sounds/1", .expecting = {"assets/audio/sounds.json"}}))
        << "an undefined clip";
}
