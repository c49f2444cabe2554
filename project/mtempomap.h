#pragma once

#include <cstdint>
#include <vector>

// One tempo change of a tempo map. The type describes the segment that ends here: 0 a jump (the
// previous tempo holds up to this position), 1 a ramp (the tempo moves linearly in quarter notes
// from the previous tempo to this one). Positions in ticks (480 per quarter note).
struct MTempoPoint {
    enum Type : int32_t { kJump = 0, kRamp = 1 };

    double position = 0.0;
    float secondsPerQuarter = 0.5f;
    int32_t type = kJump;
    double startTime = 0.0; // seconds; computed by the map
};

// An immutable tempo map: the points in position order with their start times, and the rehearsal
// setting that bypasses them. The only converter between seconds and ticks. Built on the
// user-interface thread and then only read, by any number of threads at once, without locks.
// Two points at one position form a jump: the later one's tempo holds from there.
class MTempoMap {
public:
    static constexpr double kTicksPerQuarter = 480.0;
    static constexpr float kMinTempo = 1.0f;            // BPM; every setter clamps to it
    static constexpr float kMaxSecondsPerQuarter = 60.0f; // the same limit as seconds per quarter

    // An empty map converts at 120 BPM. Points are sorted by position (stable) and their start
    // times computed; tempos are held to at least 1 BPM. Callers refuse unusable tempos (see
    // isUsableSecondsPerQuarter) before they get here; one that slips through converts at 120 BPM.
    MTempoMap() = default;
    explicit MTempoMap(std::vector<MTempoPoint> points, float rehearsalTempo = 120.0f, bool rehearsalMode = false);

    double ticksToSeconds(double ticks) const;
    // Inside the map rounded to a thousandth of a tick; before 0 s and in rehearsal mode not rounded.
    double secondsToTicks(double seconds) const;
    float getTempo(double ticks) const;
    float getTempoAtSeconds(double seconds) const;

    const std::vector<MTempoPoint>& points() const { return m_points; }
    float getRehearsalTempo() const { return m_rehearsalTempo; }
    bool isRehearsalMode() const { return m_rehearsalMode; }

    // 60 divided by the value, narrowed to a float: BPM from seconds per quarter and back.
    static float sixtyOver(float value);
    // Finite and above zero: what a stored tempo must be to be read at all.
    static bool isUsableSecondsPerQuarter(float secondsPerQuarter);
    // At least 1 BPM (NaN too), at most the largest float.
    static float clampTempo(float bpm);
    static float clampSecondsPerQuarter(float secondsPerQuarter);
    // Seconds from a's position to t inside the ramp a -> b (the integral of 60 / tempo over quarters).
    static double rampSeconds(const MTempoPoint& a, const MTempoPoint& b, double t);

private:
    // Index of the last point at or before the position; -1 before the first.
    int32_t indexAtTicks(double ticks) const;
    // Index of the last point that starts at or before the time; 0 before the first.
    int32_t indexAtSeconds(double seconds) const;

    std::vector<MTempoPoint> m_points;
    std::vector<double> m_positions;  // the points' positions, for the bisection
    std::vector<double> m_startTimes; // the points' start times, likewise
    float m_rehearsalTempo = 120.0f;
    bool m_rehearsalMode = false;
};
