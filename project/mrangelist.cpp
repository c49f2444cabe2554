#include "project/mrangelist.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(MRange, 0)

void MRange::set(double a, double b)
{
    m_start = a;
    m_end = std::max(a, b);
}

void MRange::extend(double a, double b)
{
    m_start = std::min(m_start, a);
    m_end = std::max(m_end, b);
}

void MRange::include(double a, double b)
{
    if (isEmpty())
        set(a, b);
    else
        extend(a, b);
}

void MRange::moveTo(double x)
{
    const double length = m_end - m_start;
    m_start = x;
    m_end = x + length;
}

bool MRangeList::getRange(int32_t index, double& start, double& end) const
{
    if (index < 0 || index >= count())
        return false;
    const MRange& range = m_ranges[static_cast<size_t>(index)];
    start = range.getStart();
    end = range.getEnd();
    return true;
}

void MRangeList::addRange(double a, double b)
{
    size_t i = 0;
    while (i < m_ranges.size() && m_ranges[i].getEnd() < a)
        ++i;
    if (i == m_ranges.size()) {
        m_ranges.emplace_back(a, b);
        return;
    }
    if (m_ranges[i].getStart() > b) {
        m_ranges.insert(m_ranges.begin() + static_cast<std::ptrdiff_t>(i), MRange(a, b));
        return;
    }
    MRange& absorbing = m_ranges[i];
    absorbing.extend(a, b);
    // Everything that now lies inside the absorbing range goes; the first range that reaches
    // past it merges when it touches.
    size_t last = i + 1;
    while (last < m_ranges.size() && m_ranges[last].getEnd() <= absorbing.getEnd())
        ++last;
    if (last < m_ranges.size() && m_ranges[last].getStart() <= absorbing.getEnd()) {
        absorbing.extend(m_ranges[last].getStart(), m_ranges[last].getEnd());
        ++last;
    }
    m_ranges.erase(m_ranges.begin() + static_cast<std::ptrdiff_t>(i + 1),
                   m_ranges.begin() + static_cast<std::ptrdiff_t>(last));
}
