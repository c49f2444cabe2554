#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

// A stretch of positions. A range whose end is not after its start is empty.
class MRange : public CmObject {
    CM_DECLARE_CLASS(MRange, CmObject)
public:
    MRange() = default;
    MRange(double start, double end) : m_start(start), m_end(end) {}
    MRange(const MRange& other) = default;
    MRange& operator=(const MRange& other) = default;

    double getStart() const { return m_start; }
    double getEnd() const { return m_end; }
    bool isEmpty() const { return !(m_end > m_start); }

    // The end never lies before the start.
    void set(double a, double b);
    void extend(double a, double b);
    // set while empty, otherwise extend.
    void include(double a, double b);
    // Keeps the length.
    void moveTo(double x);

private:
    double m_start = 0.0;
    double m_end = 0.0;
};

// Ranges sorted by start, none overlapping: an added span merges with every range it touches.
class MRangeList {
public:
    bool getRange(int32_t index, double& start, double& end) const;
    void addRange(double a, double b);
    int32_t count() const { return static_cast<int32_t>(m_ranges.size()); }
    void clear() { m_ranges.clear(); }

private:
    std::vector<MRange> m_ranges;
};
