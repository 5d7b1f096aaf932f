/*
 * Reads sound definitions from JSON into a SoundBank and checks them on the way. load() fetches
 * the text and fromText() parses it, then hands each entry to readEffect() or readPiece(), which
 * use a shared Reader for keys, ranges and error reports. A problem ends the read with a DataError
 * that carries the file, the JSON path and what was expected, so a caller gets a complete bank or
 * none. In a piece, names of instruments and patterns are resolved while reading, leaving indices
 * and plain note lists.
 */
#include "engine/audio/SoundBank.h"

#include "engine/core/FileText.h"

#include "engine/scene/TypeRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>

namespace engine {

namespace {

using nlohmann::json;

// Builds a JSON Pointer, where ~ and / inside a key must be escaped: key "a/b" under "/effects"
// becomes "/effects/a~1b".
std::string at(const std::string& path, std::string_view key) {
    std::string out = path + "/";
    for (char c : key) out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return out;
}
std::string at(const std::string& path, std::size_t index) { return path + "/" + std::to_string(index); }

// Carries the file name for error reports. Its readers overwrite `out` only with a value that
// passed its check, so defaults set by the caller survive absent keys.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    // Never returns, so callers may use the checked value straight after the test.
    [[noreturn]] void fail(const std::string& path, const std::string& expected) const {
        throw DataError(file_, path, expected);
    }

    // Refuses unknown keys, which catches misspelt ones, but does not ask for missing ones;
    // callers check the keys they require.
    void expectObject(const json& j, const std::string& path, std::initializer_list<std::string_view> keys,
                      const char* what) const {
        if (!j.is_object()) fail(path, what);
        for (const auto& [key, value] : j.items()) {
            (void)value;
            // "comment" is let through in each object checked here, with a value of whatever type,
            // and is not read.
            if (key == "comment" || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            std::string names;
            for (std::string_view k : keys) names += (names.empty() ? "" : ", ") + std::string(k);
            fail(at(path, key), "one of the keys " + names + " (or \"comment\")");
        }
    }

    // An optional number in [low, high]; absent keys keep `out`.
    void number(const json& parent, const char* key, const std::string& path, float low, float high, const char* unit,
                float& out) const {
        // Must come first: operator[] on a const json object is undefined for a key that is not
        // there.
        if (!parent.contains(key)) return;
        const json& j = parent[key];
        // NaN stands for a value of the wrong type, so that it fails in the same test, with the
        // same message, as a number out of range.
        const double v = j.is_number() ? j.get<double>() : std::nan("");
        // Compared as double before narrowing, so a value such as 1e300 is refused instead of
        // overflowing the float.
        if (!std::isfinite(v) || v < low || v > high) fail(at(path, key), describe(low, high, unit));
        out = static_cast<float>(v);
    }

    void flag(const json& parent, const char* key, const std::string& path, bool& out) const {
        if (!parent.contains(key)) return;
        // Only JSON booleans count; 0, 1 and "true" in quotes are refused.
        if (!parent[key].is_boolean()) fail(at(path, key), "true or false");
        out = parent[key].get<bool>();
    }

    void waveform(const json& parent, const std::string& path, Waveform& out) const {
        if (!parent.contains("waveform")) return;
        static const std::pair<const char*, Waveform> names[] = {{"sine", Waveform::Sine},
                                                                 {"square", Waveform::Square},
                                                                 {"triangle", Waveform::Triangle},
                                                                 {"saw", Waveform::Saw},
                                                                 {"noise", Waveform::Noise}};
        const json& j = parent["waveform"];
        for (const auto& [name, value] : names) {
            // The type test comes first because get_ref() throws the JSON library's own exception
            // on a non-string, not a DataError. The match is exact, so "Sine" is refused.
            if (j.is_string() && j.get_ref<const std::string&>() == name) {
                out = value;
                return;
            }
        }
        fail(at(path, "waveform"), "one of sine, square, triangle, saw, noise");
    }

    // May be partial: {"attack": 0.2} changes the attack and leaves the other three at their
    // defaults.
    void envelope(const json& parent, const std::string& path, Envelope& out) const {
        if (!parent.contains("envelope")) return;
        const std::string p = at(path, "envelope");
        const json& j = parent["envelope"];
        expectObject(j, p, {"attack", "decay", "sustain", "release"},
                     "an envelope {\"attack\", \"decay\", \"sustain\", \"release\"}");
        number(j, "attack", p, 0.0f, 10.0f, "seconds", out.attack);
        number(j, "decay", p, 0.0f, 10.0f, "seconds", out.decay);
        number(j, "sustain", p, 0.0f, 1.0f, "level", out.sustain);
        number(j, "release", p, 0.0f, 10.0f, "seconds", out.release);
    }

private:
    // Gives "a number from 20 to 400 (beats per minute)"; an empty unit leaves out the brackets.
    // The stream prints 0.05 without the trailing zeros of std::to_string.
    static std::string describe(float low, float high, const char* unit) {
        std::ostringstream s;
        s << "a number from " << low << " to " << high;
        if (unit && *unit) s << " (" << unit << ")";
        return s.str();
    }
    std::string file_;
};

// "C4", "F#3", "Bb5" -> MIDI number; "-" or "R" is a rest. Octaves 0 to 8.
bool parseNote(std::string_view name, int& midi) {
    if (name == "-" || name == "R" || name == "r") {
        midi = MusicNote::kRest;
        return true;
    }
    // Counted from C, where an octave begins, though the table is indexed from A; hence A is 9 and
    // C is 0.
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Guarantees that name[1] exists for the accidental test below.
    if (name.size() < 2) return false;
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return false;
    int semitone = semitones[letter - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one character, the octave digit, must be left. The length is tested first, so "C#"
    // fails without reading past its end, and "C10" fails too.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return false;
    // C4 gives 12 * 5 + 0 = 60 and F#3 gives 12 * 4 + 6 = 54. An accidental may cross the octave:
    // Cb4 gives 59, the same as B3.
    midi = 12 * (name[i] - '0' + 1) + semitone;
    return true;
}

// Splits the text at whitespace and reads each token as a note with an optional length. The first
// bad token ends the read and is quoted in the error.
std::vector<MusicNote> parsePattern(const Reader& r, const json& j, const std::string& path) {
    const char* expected =
        "notes such as \"C4:1 D#4:0.5 -:1\" (name and octave 0-8, or - for a rest, "
        "then :beats from above 0 to 64; 1 beat when left out)";
    if (!j.is_string()) r.fail(path, expected);
    std::vector<MusicNote> notes;
    std::istringstream tokens(j.get<std::string>());
    std::string token;
    while (tokens >> token) {
        const std::size_t colon = token.find(':');
        MusicNote note;
        // Without a colon, substr() receives npos and takes the whole token; the note then keeps
        // its default length.
        bool ok = parseNote(std::string_view(token).substr(0, colon), note.midi);
        if (ok && colon != std::string::npos) {
            const std::string beats = token.substr(colon + 1);
            char* end = nullptr;
            const double v = std::strtod(beats.c_str(), &end);
            // strtod() must use up the whole text after the first colon: "C4:" has none, and
            // "C4:1:2" stops at the second colon, so both are refused. The finite test turns away
            // "inf" and "nan", which strtod() accepts.
            ok = !beats.empty() && end == beats.c_str() + beats.size() && std::isfinite(v) && v > 0.0 && v <= 64.0;
            note.beats = static_cast<float>(v);
        }
        if (!ok) r.fail(path, std::string(expected) + "; \"" + token + "\" is not one");
        notes.push_back(note);
    }
    // A blank string is refused, so a pattern holds at least one note or rest.
    if (notes.empty()) r.fail(path, expected);
    return notes;
}

// No key is required: an empty object gives an effect made of the defaults in SoundEffect. The
// nested vibrato object is flattened into two fields.
SoundEffect readEffect(const Reader& r, const json& j, const std::string& path, const std::string& name) {
    r.expectObject(j, path, {"waveform", "frequency", "slide", "duration", "envelope", "volume", "duty", "vibrato"},
                   "an effect {\"waveform\", \"frequency\", \"duration\", ...}");
    SoundEffect e;
    e.name = name;
    r.waveform(j, path, e.waveform);
    r.number(j, "frequency", path, 20.0f, 20000.0f, "Hz", e.frequency);
    r.number(j, "slide", path, -240.0f, 240.0f, "semitones per second", e.slide);
    r.number(j, "duration", path, 0.01f, 10.0f, "seconds", e.duration);
    r.envelope(j, path, e.envelope);
    r.number(j, "volume", path, 0.0f, 1.0f, "", e.volume);
    r.number(j, "duty", path, 0.05f, 0.95f, "pulse width", e.duty);
    if (j.contains("vibrato")) {
        const std::string p = at(path, "vibrato");
        r.expectObject(j["vibrato"], p, {"depth", "rate"}, "a vibrato {\"depth\": semitones, \"rate\": Hz}");
        r.number(j["vibrato"], "depth", p, 0.0f, 12.0f, "semitones", e.vibratoDepth);
        r.number(j["vibrato"], "rate", p, 0.0f, 50.0f, "Hz", e.vibratoRate);
    }
    return e;
}

// A piece is synthesised whole into memory: bound its length, and the time
// its notes sound (each rings on for its release), so that no definition
// can exhaust memory or stall the start of the game.
constexpr double kMaxTrackSeconds = 300.0;
// Summed over all tracks: four full tracks of 300 seconds reach it even with no release.
constexpr double kMaxVoiceSeconds = 1200.0;

// Needs a nonzero tempo and valid instrument indices, so readPiece() calls it last. At tempo 120 a
// beat takes 0.5 s, so a note of 2 beats with a release of 0.3 s adds 1.0 s to its track and 1.3 s
// to the voice total. Rests lengthen the track but add no voice time.
void checkSynthesisSize(const Reader& r, const MusicPiece& piece, const std::string& path) {
    const double secondsPerBeat = 60.0 / piece.tempo;
    double voiceSeconds = 0.0;
    for (std::size_t i = 0; i < piece.tracks.size(); ++i) {
        const MusicTrack& track = piece.tracks[i];
        const float release = piece.instruments[track.instrument].envelope.release;
        double beats = 0.0;
        for (const MusicNote& note : track.notes) {
            beats += note.beats;
            if (note.midi != MusicNote::kRest) voiceSeconds += note.beats * secondsPerBeat + release;
        }
        const double seconds = beats * secondsPerBeat;
        // The tempo decides how many beats fit: 100 at tempo 20, where a beat takes 3 s, but 2000
        // at tempo 400.
        if (seconds > kMaxTrackSeconds)
            r.fail(at(at(at(path, "tracks"), i), "play"),
                   "patterns that last at most " + std::to_string(static_cast<int>(kMaxTrackSeconds)) +
                       " seconds at the piece's tempo (these last " + std::to_string(static_cast<long>(seconds)) + ")");
    }
    // Tested after the loop because the total belongs to no single track; the error therefore
    // points at "tracks" as a whole.
    if (voiceSeconds > kMaxVoiceSeconds)
        r.fail(at(path, "tracks"),
               "notes that sound, release included, for at most " + std::to_string(static_cast<int>(kMaxVoiceSeconds)) +
                   " seconds in all (these sound for " + std::to_string(static_cast<long>(voiceSeconds)) + ")");
}

// Instruments and patterns are read before tracks, which refer to both by name. All three must be
// present, and instruments and tracks must not be empty; tempo and loop may be left out.
MusicPiece readPiece(const Reader& r, const json& j, const std::string& path, const std::string& name) {
    r.expectObject(j, path, {"tempo", "loop", "instruments", "patterns", "tracks"},
                   "a music piece {\"tempo\", \"loop\", \"instruments\", \"patterns\", \"tracks\"}");
    MusicPiece piece;
    piece.name = name;
    r.number(j, "tempo", path, 20.0f, 400.0f, "beats per minute", piece.tempo);
    r.flag(j, "loop", path, piece.loop);

    const std::string instrumentsPath = at(path, "instruments");
    if (!j.contains("instruments") || !j["instruments"].is_object() || j["instruments"].empty())
        r.fail(instrumentsPath, "an object of instrument name -> {\"waveform\", \"envelope\", \"volume\", \"duty\"}");
    // The JSON library keeps object keys sorted, so instruments are stored in name order, not in
    // the order of the file. Track indices refer to this stored order.
    for (const auto& [instrumentName, spec] : j["instruments"].items()) {
        const std::string p = at(instrumentsPath, instrumentName);
        r.expectObject(spec, p, {"waveform", "envelope", "volume", "duty"},
                       "an instrument {\"waveform\", \"envelope\", \"volume\", \"duty\"}");
        Instrument instrument;
        instrument.name = instrumentName;
        r.waveform(spec, p, instrument.waveform);
        r.envelope(spec, p, instrument.envelope);
        r.number(spec, "volume", p, 0.0f, 1.0f, "", instrument.volume);
        r.number(spec, "duty", p, 0.05f, 0.95f, "pulse width", instrument.duty);
        piece.instruments.push_back(std::move(instrument));
    }

    const std::string patternsPath = at(path, "patterns");
    if (!j.contains("patterns") || !j["patterns"].is_object())
        r.fail(patternsPath, "an object of pattern name -> notes");
    // Needed only while reading, since tracks receive copies of the notes. Patterns that no track
    // plays are still parsed, so mistakes in them are reported too.
    std::vector<std::pair<std::string, std::vector<MusicNote>>> patterns;
    for (const auto& [patternName, notes] : j["patterns"].items())
        patterns.emplace_back(patternName, parsePattern(r, notes, at(patternsPath, patternName)));

    const std::string tracksPath = at(path, "tracks");
    if (!j.contains("tracks") || !j["tracks"].is_array() || j["tracks"].empty())
        r.fail(tracksPath, "an array of tracks {\"instrument\": name, \"play\": [pattern names]}");
    for (std::size_t i = 0; i < j["tracks"].size(); ++i) {
        const std::string p = at(tracksPath, i);
        const json& t = j["tracks"][i];
        r.expectObject(t, p, {"instrument", "play"}, "a track {\"instrument\": name, \"play\": [pattern names]}");
        MusicTrack track;
        // A missing key, a non-string and an unknown name all end as "not found" and share one
        // error.
        const auto instrument = std::find_if(piece.instruments.begin(), piece.instruments.end(), [&](const auto& in) {
            return t.contains("instrument") && t["instrument"].is_string() &&
                   in.name == t["instrument"].get<std::string>();
        });
        if (instrument == piece.instruments.end())
            r.fail(at(p, "instrument"), "the name of one of the piece's instruments");
        // An index instead of a pointer stays correct when the piece, with its instruments, is
        // copied or moved.
        track.instrument = static_cast<int>(instrument - piece.instruments.begin());
        if (!t.contains("play") || !t["play"].is_array() || t["play"].empty())
            r.fail(at(p, "play"), "an array of pattern names");
        for (std::size_t k = 0; k < t["play"].size(); ++k) {
            const json& ref = t["play"][k];
            const auto pattern = std::find_if(patterns.begin(), patterns.end(), [&](const auto& entry) {
                return ref.is_string() && entry.first == ref.get<std::string>();
            });
            if (pattern == patterns.end()) r.fail(at(at(p, "play"), k), "the name of one of the piece's patterns");
            // Appends the notes in playing order, once per mention: "play": ["a", "a", "b"] with
            // patterns of 8 and 4 beats makes a track of 20 beats.
            track.notes.insert(track.notes.end(), pattern->second.begin(), pattern->second.end());
        }
        piece.tracks.push_back(std::move(track));
    }
    checkSynthesisSize(r, piece, path);
    return piece;
}

}  // namespace

// Syntax errors are turned into DataError too, so callers handle one kind of failure for bad text.
// `file` only labels errors and the bank; nothing is opened here.
SoundBank SoundBank::fromText(const std::string& text, const std::string& file) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        throw DataError(file, "", "valid JSON (error at byte " + std::to_string(e.byte) + ")");
    }
    const Reader r(file);
    // The empty path is the JSON Pointer for the whole document.
    r.expectObject(j, "", {"effects", "music"}, "an object {\"effects\": {...}, \"music\": {...}}");
    SoundBank bank;
    bank.file_ = file;
    // Both sections are optional, so "{}" gives an empty bank. Entries arrive in sorted key order,
    // and that is the order in which the bank lists them.
    if (j.contains("effects")) {
        if (!j["effects"].is_object()) r.fail("/effects", "an object of clip name -> effect");
        for (const auto& [name, spec] : j["effects"].items())
            bank.effects_.push_back(readEffect(r, spec, at("/effects", name), name));
    }
    if (j.contains("music")) {
        if (!j["music"].is_object()) r.fail("/music", "an object of music name -> piece");
        for (const auto& [name, spec] : j["music"].items())
            bank.pieces_.push_back(readPiece(r, spec, at("/music", name), name));
    }
    return bank;
}

// The size limit is handed to the file read, so it applies before parsing. The read's own
// explanation ends up in the error text.
SoundBank SoundBank::load(const std::string& file) {
    const FileText read = readFileText(file, kMaxDataFileBytes);
    if (!read.ok()) throw DataError(file, "", "a readable sound definitions file (" + read.problem + ")");
    return fromText(read.text, file);
}

// Returns a pointer into the bank's own vector, or null for an unknown name. It is valid only as
// long as that bank is neither replaced nor destroyed.
const SoundEffect* SoundBank::effect(std::string_view name) const {
    for (const SoundEffect& e : effects_)
        if (e.name == name) return &e;
    return nullptr;
}

// The same lookup and pointer lifetime as effect(), but over the pieces, so an effect and a piece
// may share a name.
const MusicPiece* SoundBank::music(std::string_view name) const {
    for (const MusicPiece& p : pieces_)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace engine
