// How much the renderer spends on a frame, chosen from a short table, and the
// governor that picks from it by the frame times the game measures.
//
// The game should hold 60 frames a second: below 20 the frame time's cap
// turns the run into slow motion. So while frames come too slowly the
// governor steps down (a smaller 3D view, then no effects), and while they
// come with room to spare it steps back up. The interface is always drawn at
// full resolution; only the 3D view under it changes.
//
// Decisions are made on the median frame time of a window of about half a
// second, so a single slow frame (a save, a hitch of the system) moves
// nothing. Under vertical sync frame times never fall below the display's
// period, which shows no room even where there is some; so a level that has
// held 60 for a while tries the one above it. A climb that turns out too
// slow within a few seconds is taken back, and the next climb then waits
// twice as long as the one before (up to a few minutes), so the picture
// does not flicker between two levels.
#pragma once

#include <array>
#include <cstddef>

namespace engine::render {

// What the command line asks for: one of the fixed levels, or the governor.
enum class Quality { Auto, Low, Medium, High };

struct QualityLevel {
    float sceneScale = 1.0f;  // the 3D view's resolution as a share of the output's
    bool smoothing = true;    // the edge-smoothing pass over the 3D view
    bool shadows = true;      // the soft round shadows under the objects that cast them
};

class QualityGovernor {
public:
    // From the best down; the last is the floor.
    static constexpr std::array<QualityLevel, 4> kLevels{{
        {1.0f, true, true},
        {0.85f, true, true},
        {0.7f, true, true},
        {0.5f, false, false},
    }};
    // Where the fixed levels sit in the table (Auto starts at the top).
    static std::size_t indexOf(Quality quality);
    // For pictures that must come out the same every time: Auto draws high.
    static const QualityLevel& fixedLevel(Quality quality) { return kLevels[indexOf(quality)]; }

    // Frame times, seconds.
    static constexpr double kSlowFrame = 0.0175;  // above it 60 frames a second is missed
    static constexpr double kRoomyFrame = 0.012;  // below it the level above should fit
    static constexpr double kWindow = 0.5;        // of frames, at least kWindowFrames of them
    static constexpr std::size_t kWindowFrames = 8;
    static constexpr double kSettle = 0.5;  // after a change: new textures, caches warming
    static constexpr double kTrial = 3.0;   // a climb slow within this is taken back
    static constexpr double kProbe = 10.0;  // at 60 for this long, try the level above
    static constexpr double kLongestWait = 160.0;

    explicit QualityGovernor(Quality quality);

    // One frame's time as the driver's clock measured it (from the start of
    // the previous frame to the start of this one). True when the level
    // changed with it. A fixed level never changes; times that are not a
    // positive number are left out.
    bool addFrame(double seconds);

    const QualityLevel& level() const { return kLevels[index_]; }
    std::size_t levelIndex() const { return index_; }
    bool adaptive() const { return adaptive_; }

private:
    void change(std::size_t index);
    double medianOfWindow();

    bool adaptive_;
    std::size_t index_;
    std::array<double, 128> window_{};  // more frames than half a second has at any rate a display runs
    std::size_t frames_ = 0;
    double windowTime_ = 0.0;
    double settle_ = kSettle;
    double calm_ = 0.0;         // time in windows at 60 or better since the level last changed
    double sinceClimb_ = -1.0;  // time since the last climb, below 0 when the last change was a step down
    double climbWait_ = 0.0;    // calm time a climb needs, grown by climbs that were taken back
};

}  // namespace engine::render
