/*
 * Keeps a run as samples in time order, gives the pose at a moment between them, and converts the
 * track to text and back. The strictly rising times are the rule that holds it together: add()
 * keeps it while recording, parse() demands it of a file, and at() relies on it for its search and
 * its division. render() and parse() must change together, since the reader accepts just the
 * header, key order and six fields that the writer produces.
 */
#include "game/GhostTrack.h"

#include "engine/core/DataError.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// Changing this makes ghosts already on disk unreadable; the messages in parse() spell it out
// separately.
constexpr const char* kMagic = "swiperun ghost 1";
// Applied to a sample's time and yaw as well as its position.
constexpr float kMaxCoordinate = 1000000.0f;

// fmod leaves a value between -360 and 360, so one correction is enough. From yaw 350 to 10 the
// difference -340 becomes 20, and halfway is 360, not 180.
float wrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a < -180.0f) a += 360.0f;
    return a;
}

// Counts lines as it hands them out, so that fail() can name the place. It copies the text but
// only refers to the file name, which must outlive the reader.
class LineReader {
public:
    LineReader(const std::string& text, const std::string& file) : in_(text), file_(file) {}

    std::string next(const char* expected) {
        std::string line;
        if (!std::getline(in_, line)) fail(expected + std::string(", found the end of the file"));
        ++number_;
        return line;
    }
    // "KEY VALUE": the value after the key and one space.
    std::string keyed(const std::string& key, const char* expected) {
        const std::string line = next(expected);
        // A match at position 0 only: "score 120" yields "120", while "score" without the space
        // fails.
        if (line.rfind(key + " ", 0) != 0) fail(expected);
        return line.substr(key.size() + 1);
    }
    [[noreturn]] void fail(const std::string& expected) const {
        throw engine::DataError(file_, "line " + std::to_string(number_ + (number_ == 0 ? 1 : 0)), expected);
    }
    // Only empty lines are left; `number_` then names the first one that is not.
    bool atEnd() {
        std::string rest;
        while (std::getline(in_, rest)) {
            ++number_;
            if (!rest.empty()) return false;
        }
        return true;
    }

private:
    std::istringstream in_;
    const std::string& file_;
    int number_ = 0;
};

// A whole decimal number and nothing else; the text may not carry a sign of
// infinity or "nan".
bool number(const std::string& token, double& out) {
    if (token.empty()) return false;
    char* end = nullptr;
    out = std::strtod(token.c_str(), &end);
    // strtod stops at the first character it can't use, so "12x" leaves `end` short of the token's
    // end. An overflow becomes infinity and fails the second test.
    return end == token.c_str() + token.size() && std::isfinite(out);
}

}  // namespace

bool GhostTrack::due(float time) const {
    // A full track takes no more samples, so the ghost of a very long run ends early.
    if (samples.size() >= kMaxSamples) return false;
    return samples.empty() || time >= samples.back().time + kInterval;
}

void GhostTrack::add(const GhostSample& sample) {
    if (samples.size() >= kMaxSamples) return;
    if (!samples.empty() && sample.time <= samples.back().time) return;
    samples.push_back(sample);
}

std::optional<GhostSample> GhostTrack::at(float time) const {
    // The test for empty comes first: front() and size() - 1 need at least one sample.
    if (samples.empty() || time < samples.front().time || time > samples.back().time) return std::nullopt;
    std::size_t lo = 0;
    std::size_t hi = samples.size() - 1;
    // Narrows to two neighbours with `lo` never later than `time`. For times 0, 1, 2, 3 and time
    // 1.5: mid 1 moves lo to 1, mid 2 moves hi to 2, and the blend below uses f = 0.5.
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        (samples[mid].time <= time ? lo : hi) = mid;
    }
    const GhostSample& a = samples[lo];
    const GhostSample& b = samples[hi];
    // Holds for the very last moment and for a track of one sample, where lo and hi are the same.
    if (time >= b.time) {
        GhostSample s = b;
        s.time = time;
        return s;
    }
    // The second test keeps the division below from a zero span.
    if (time <= a.time || b.time <= a.time) return a;
    const float f = (time - a.time) / (b.time - a.time);
    // The pose can't be blended, so it stays that of the earlier sample until the next one is
    // reached.
    GhostSample s = a;
    s.time = time;
    s.position = a.position + (b.position - a.position) * f;
    // The short way round, so a turn through 0 degrees does not spin.
    s.yaw = a.yaw + wrapDegrees(b.yaw - a.yaw) * f;
    return s;
}

std::string GhostTrack::render() const {
    char line[128];
    std::snprintf(line, sizeof line, "%s\ndate %s\nscore %d\nsamples %zu\n", kMagic, date.text().c_str(), score,
                  samples.size());
    std::string out = line;
    for (const GhostSample& s : samples) {
        // Times are rounded to three decimals, and neighbours must still differ after that for
        // parse() to accept them.
        std::snprintf(line, sizeof line, "%.3f %.2f %.2f %.2f %.1f %c\n", static_cast<double>(s.time),
                      static_cast<double>(s.position.x), static_cast<double>(s.position.y),
                      static_cast<double>(s.position.z), static_cast<double>(s.yaw), s.pose);
        out += line;
    }
    return out;
}

GhostTrack GhostTrack::parse(const std::string& text, const std::string& file) {
    LineReader in(text, file);
    GhostTrack track;
    if (in.next("the header 'swiperun ghost 1'") != kMagic) in.fail("the header 'swiperun ghost 1'");
    const auto date = DailyDate::parse(in.keyed("date", "'date YYYY-MM-DD'"));
    if (!date) in.fail("'date YYYY-MM-DD' with a real day");
    track.date = *date;
    double value = 0.0;
    const std::string scoreText = in.keyed("score", "'score N'");
    // The range is checked before the cast, because converting a double too large for an int is
    // undefined.
    if (!number(scoreText, value) || value < 0.0 || value > 2147483647.0 || value != std::floor(value))
        in.fail("'score N' with N a whole number from 0 to 2147483647");
    track.score = static_cast<int>(value);
    const std::string countText = in.keyed("samples", "'samples N'");
    // Bounding the count first keeps a damaged file from reserving a huge amount of memory.
    if (!number(countText, value) || value < 0.0 || value > static_cast<double>(kMaxSamples) ||
        value != std::floor(value))
        in.fail("'samples N' with N a whole number from 0 to " + std::to_string(kMaxSamples));
    const auto count = static_cast<std::size_t>(value);
    track.samples.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        static constexpr const char* kSample = "a sample 'TIME X Y Z YAW POSE' (POSE r, j or s), times rising";
        std::istringstream fields(in.next(kSample));
        std::string token[6];
        for (std::string& t : token)
            if (!(fields >> t)) in.fail(kSample);
        std::string extra;
        if (fields >> extra) in.fail(kSample);
        double v[5];
        for (int k = 0; k < 5; ++k)
            if (!number(token[k], v[k]) || std::fabs(v[k]) > kMaxCoordinate) in.fail(kSample);
        if (token[5].size() != 1 || (token[5][0] != 'r' && token[5][0] != 'j' && token[5][0] != 's')) in.fail(kSample);
        GhostSample s;
        s.time = static_cast<float>(v[0]);
        s.position = {static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])};
        s.yaw = static_cast<float>(v[4]);
        s.pose = token[5][0];
        // Compared as floats, after the narrowing: two times that differ only as doubles would be
        // equal in the track.
        if (s.time < 0.0f || (!track.samples.empty() && s.time <= track.samples.back().time)) in.fail(kSample);
        track.samples.push_back(s);
    }
    // Too few samples already failed in next(); this catches too many, while trailing empty lines
    // pass.
    if (!in.atEnd()) in.fail("the end of the file after " + std::to_string(count) + " samples");
    return track;
}
