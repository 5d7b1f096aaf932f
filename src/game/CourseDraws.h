// The draws that put a course together: which piece comes next, which of its
// pickups and obstacles are on. Normally the game's shared generator; the
// daily course has a stream of its own seeded by the day, so nothing else
// that draws (sounds, the pilot, another seed) moves its pieces, and every
// player gets the same course that day.
#pragma once

#include <cstdint>

class CourseDraws {
public:
    void useShared() { own_ = false; }
    void seed(std::uint64_t seed) {
        state_ = seed;
        own_ = true;
    }
    bool ownStream() const { return own_; }
    // min <= result < max; min when max <= min.
    int next(int min, int max);

private:
    bool own_ = false;
    std::uint64_t state_ = 0;
};
