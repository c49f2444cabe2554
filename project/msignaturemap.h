#pragma once

#include <cstdint>
#include <vector>

#include "transport/time/isignaturetrack.h"

// One time signature from a position (ticks, 480 per quarter note) on.
struct MSignaturePoint {
    int64_t position = 0;
    int16_t numerator = 4;
    int16_t denominator = 4;
};

// An immutable signature map: the signature changes in position order with the bar index at each,
// and the bar arithmetic over them. Built on the user-interface thread and then only read, by any
// number of threads at once, without locks (see MSnapshotPublisher). Searches bisect; nothing here
// allocates after construction.
//
// A beat is 1920 / denominator ticks, a bar numerator beats; denominator 0 makes beat and bar 1920
// ticks. The track refuses other signatures that give no bar (numerator below 1, denominator below 0
// or above 1920); should one reach a map, it counts as 4/4 so that no division by zero can follow.
class MSignatureMap {
public:
    static constexpr int64_t kNoNextSignature = INT64_MAX;

    // No signature: ticksToBars fails, barsToTicks answers kNoNextSignature.
    MSignatureMap() = default;
    // Sorted by position (stable).
    explicit MSignatureMap(std::vector<MSignaturePoint> points);

    // Bar, beat and tick of a position, with the governing signature. False without signatures and for
    // positions that are not finite or beyond 64-bit ticks.
    bool ticksToBars(double ticks, Orvantide::BarPosition& out) const;
    // As ticksToBars, with the index of the governing point (-1 when it fails).
    bool findBarPosition(double ticks, Orvantide::BarPosition& out, int32_t& index) const;
    // The position of a bar, a beat in it and ticks within that beat; negative bars extend the first
    // signature backwards.
    double barsToTicks(int64_t bar, int32_t beat, double tick) const;
    // Mode 0 the nearer bar line (half a bar rounds down), 2 the next one when more than threshold
    // ticks past the line before, any other the line before. Negative positions give 0.
    int64_t snapToBar(int64_t position, int32_t mode, int32_t threshold) const;

    const std::vector<MSignaturePoint>& points() const { return m_points; }
    // Numerator 1 to 32767, denominator 0 to 1920.
    static bool isValidSignature(int32_t numerator, int32_t denominator);
    static int64_t beatLength(int32_t numerator, int32_t denominator);
    static int64_t barLength(int32_t numerator, int32_t denominator);

private:
    // The last point at or before the position; 0 before the first.
    int32_t indexAt(int64_t position) const;

    std::vector<MSignaturePoint> m_points;
    std::vector<int64_t> m_positions; // the points' positions, for the bisection
    std::vector<int64_t> m_bars;      // the bar index at each point
};
