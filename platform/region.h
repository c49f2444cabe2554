#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw.h"

// An area of pixels kept as bands of rows, each band a sorted list of disjoint runs. Bands never
// overlap, never hold an empty list, and two touching bands with the same runs are one band, so
// two equal areas are equal objects. Window outlines are built from it. Any thread, one at a time.
namespace platform {

class Region {
public:
    struct Run {
        int32_t left = 0;
        int32_t right = 0;   // exclusive
        friend bool operator==(const Run&, const Run&) = default;
    };
    struct Band {
        int32_t top = 0;
        int32_t bottom = 0;   // exclusive
        std::vector<Run> runs;
        friend bool operator==(const Band&, const Band&) = default;
    };
    enum class Op { Union, Intersect, Xor, Subtract };

    Region() = default;
    // An empty rectangle gives an empty region.
    explicit Region(const Rect& rect);

    // Adds the runs of row y below what is there (rows must come top down; runs sorted, disjoint).
    void appendRow(int32_t y, const std::vector<Run>& runs);

    bool isEmpty() const { return m_bands.empty(); }
    // The smallest rectangle holding every pixel; empty for an empty region.
    Rect bounds() const;
    bool contains(Point point) const;
    void offset(int32_t dx, int32_t dy);
    void combine(const Region& other, Op op);
    // One rectangle per run of each band, top down, left to right.
    std::vector<Rect> rects() const;
    const std::vector<Band>& bands() const { return m_bands; }

    friend bool operator==(const Region&, const Region&) = default;

private:
    void appendBand(int32_t top, int32_t bottom, std::vector<Run> runs);

    std::vector<Band> m_bands;
};

} // namespace platform
