#pragma once

// One stretch of time given twice: in ticks, and the same stretch in seconds. The time operations
// take it so that a kind in a musical domain shifts by exact ticks while a linear one uses seconds.
struct MTimeSpan {
    struct Bounds {
        double start = 0.0;
        double end = 0.0;
        double length() const { return end - start; }
    };
    Bounds ticks;
    Bounds seconds;

    MTimeSpan() = default;
    MTimeSpan(double tickStart, double tickEnd, double secondsStart, double secondsEnd)
        : ticks{tickStart, tickEnd}, seconds{secondsStart, secondsEnd}
    {
    }
};
