// The ghost of a daily run: where the runner was, which way it faced and
// whether it slid or jumped, sampled every tenth of a second of the run's
// clock and read back in between by interpolation. A small text file of its
// own, with the day in its header, so a ghost never races on another day's
// course.
#pragma once

#include "engine/core/Math.h"
#include "game/DailyDate.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct GhostSample {
    float time = 0.0f;            // the run's clock
    engine::Vec3 position{0.0f};  // the runner's figure, in the world
    float yaw = 0.0f;             // degrees
    char pose = 'r';              // 'r' running, 'j' in a jump, 's' sliding

    bool operator==(const GhostSample&) const = default;
};

class GhostTrack {
public:
    static constexpr float kInterval = 0.1f;
    // Ten minutes of samples: far beyond any daily run, and a file of a few
    // hundred kilobytes at most.
    static constexpr std::size_t kMaxSamples = 6000;
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    DailyDate date;
    int score = 0;
    std::vector<GhostSample> samples;

    // Whether a sample at `time` is due; false once the track is full.
    bool due(float time) const;
    void add(const GhostSample& sample);
    // The pose at `time`, between the samples around it; none before the
    // first or after the last.
    std::optional<GhostSample> at(float time) const;

    std::string render() const;
    // Throws engine::DataError naming `file`, the line and what was expected.
    static GhostTrack parse(const std::string& text, const std::string& file);
};
