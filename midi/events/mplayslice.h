#pragma once

#include <cstdint>

// The unit of MIDI rendering: a stretch of project time in seconds and how it maps to the
// transport's eternal time (eternal = project + offset). Copied by value.
struct MPlaySlice {
    static constexpr double kDefaultLimit = 432000.0;

    bool continues = false; // starts where the previous slice of normal playback ended
    bool hasLimit = false;
    bool afterJump = false; // a jump (a cycle wrap) precedes it
    double start = 0.0;
    double end = 0.0;
    double offset = 0.0;
    double limit = kDefaultLimit;
    int32_t mode = 0; // 1: chase rendering
    int32_t chaseState = 0;

    bool operator==(const MPlaySlice& other) const
    {
        return start == other.start && end == other.end && offset == other.offset && mode == other.mode;
    }
};
