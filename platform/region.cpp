#include "platform/region.h"

#include <algorithm>

namespace platform {

namespace region_detail {

bool inside(bool a, bool b, Region::Op op)
{
    switch (op) {
    case Region::Op::Union: return a || b;
    case Region::Op::Intersect: return a && b;
    case Region::Op::Xor: return a != b;
    case Region::Op::Subtract: return a && !b;
    }
    return false;
}

// The runs of the band of `bands` that holds row y, or none.
const std::vector<Region::Run>* runsAt(const std::vector<Region::Band>& bands, size_t& cursor, int32_t y)
{
    static const std::vector<Region::Run> kNone;
    while (cursor < bands.size() && bands[cursor].bottom <= y)
        ++cursor;
    if (cursor < bands.size() && bands[cursor].top <= y)
        return &bands[cursor].runs;
    return &kNone;
}

std::vector<Region::Run> combineRuns(const std::vector<Region::Run>& a, const std::vector<Region::Run>& b, Region::Op op)
{
    std::vector<int32_t> edges;
    edges.reserve(2 * (a.size() + b.size()));
    for (const Region::Run& run : a) {
        edges.push_back(run.left);
        edges.push_back(run.right);
    }
    for (const Region::Run& run : b) {
        edges.push_back(run.left);
        edges.push_back(run.right);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<Region::Run> out;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const int32_t x0 = edges[i], x1 = edges[i + 1];
        while (ia < a.size() && a[ia].right <= x0)
            ++ia;
        while (ib < b.size() && b[ib].right <= x0)
            ++ib;
        const bool inA = ia < a.size() && a[ia].left <= x0;
        const bool inB = ib < b.size() && b[ib].left <= x0;
        if (!inside(inA, inB, op))
            continue;
        if (!out.empty() && out.back().right == x0)
            out.back().right = x1;
        else
            out.push_back({x0, x1});
    }
    return out;
}

} // namespace region_detail

Region::Region(const Rect& rect)
{
    if (!rect.isEmpty())
        m_bands.push_back({rect.y, rect.bottom(), {{rect.x, rect.right()}}});
}

void Region::appendBand(int32_t top, int32_t bottom, std::vector<Run> runs)
{
    if (runs.empty() || top >= bottom)
        return;
    if (!m_bands.empty() && m_bands.back().bottom == top && m_bands.back().runs == runs) {
        m_bands.back().bottom = bottom;
        return;
    }
    m_bands.push_back({top, bottom, std::move(runs)});
}

void Region::appendRow(int32_t y, const std::vector<Run>& runs)
{
    if (!m_bands.empty() && y < m_bands.back().bottom)
        return;   // rows come top down; an earlier row would break the band order
    appendBand(y, y + 1, runs);
}

Rect Region::bounds() const
{
    if (m_bands.empty())
        return {};
    int32_t left = m_bands.front().runs.front().left, right = m_bands.front().runs.back().right;
    for (const Band& band : m_bands) {
        left = std::min(left, band.runs.front().left);
        right = std::max(right, band.runs.back().right);
    }
    const int32_t top = m_bands.front().top;
    return {left, top, right - left, m_bands.back().bottom - top};
}

bool Region::contains(Point point) const
{
    for (const Band& band : m_bands) {
        if (point.y < band.top)
            return false;
        if (point.y >= band.bottom)
            continue;
        for (const Run& run : band.runs)
            if (point.x >= run.left && point.x < run.right)
                return true;
        return false;
    }
    return false;
}

void Region::offset(int32_t dx, int32_t dy)
{
    for (Band& band : m_bands) {
        band.top += dy;
        band.bottom += dy;
        for (Run& run : band.runs) {
            run.left += dx;
            run.right += dx;
        }
    }
}

void Region::combine(const Region& other, Op op)
{
    std::vector<int32_t> rows;
    rows.reserve(2 * (m_bands.size() + other.m_bands.size()));
    for (const Band& band : m_bands) {
        rows.push_back(band.top);
        rows.push_back(band.bottom);
    }
    for (const Band& band : other.m_bands) {
        rows.push_back(band.top);
        rows.push_back(band.bottom);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    Region result;
    size_t ca = 0, cb = 0;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const std::vector<Run>* a = region_detail::runsAt(m_bands, ca, rows[i]);
        const std::vector<Run>* b = region_detail::runsAt(other.m_bands, cb, rows[i]);
        result.appendBand(rows[i], rows[i + 1], region_detail::combineRuns(*a, *b, op));
    }
    m_bands = std::move(result.m_bands);
}

std::vector<Rect> Region::rects() const
{
    std::vector<Rect> out;
    for (const Band& band : m_bands)
        for (const Run& run : band.runs)
            out.push_back({run.left, band.top, run.right - run.left, band.bottom - band.top});
    return out;
}

} // namespace platform
