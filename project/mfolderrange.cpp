#include "project/mfolderrange.h"

#include <algorithm>
#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MFolderRange, 0)

MFolderRange::MFolderRange(double start, double end, MEvent* event) : m_start(start), m_end(end)
{
    if (event)
        m_events.push_back(Orvantide::IPtr<MEvent>::share(event));
}

void MFolderRange::extend(double start, double end, MEvent* event)
{
    m_start = std::min(m_start, start);
    m_end = std::max(m_end, end);
    if (event)
        m_events.push_back(Orvantide::IPtr<MEvent>::share(event));
}

void MFolderRange::merge(const MFolderRange& other)
{
    m_start = std::min(m_start, other.m_start);
    m_end = std::max(m_end, other.m_end);
    m_events.insert(m_events.end(), other.m_events.begin(), other.m_events.end());
}

bool MFolderRange::joins(double start, double end) const
{
    if (!(m_end >= start && m_start <= end))
        return false;
    const double overlap = std::min(end, m_end) - std::max(start, m_start);
    if (!(overlap > 0.0))
        return false;
    const bool contains = (m_start <= start && end <= m_end) || (start <= m_start && m_end <= end);
    return contains || overlap > std::fabs(m_start - start) || overlap > std::fabs(m_end - end);
}

bool MFolderRange::isMutedByMajority() const
{
    int32_t sum = 0;
    for (const auto& event : m_events)
        sum += event->hasFlag(MEvent::kMuted) ? 1 : -1;
    return sum > 0;
}

void MFolderRange::addEvent(std::vector<Orvantide::IPtr<MFolderRange>>& ranges, double start, double end,
                            MEvent* event)
{
    MFolderRange* first = nullptr;
    for (size_t i = 0; i < ranges.size();) {
        if (!ranges[i]->joins(start, end)) {
            ++i;
            continue;
        }
        if (!first) {
            first = ranges[i].get();
            first->extend(start, end, event);
            ++i;
        } else {
            first->merge(*ranges[i]);
            ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (!first)
        ranges.push_back(Orvantide::IPtr<MFolderRange>::adopt(new MFolderRange(start, end, event)));
}

bool MFolderRange::gather(MContext& context, std::vector<Orvantide::IPtr<MFolderRange>>& ranges)
{
    MDataNode* node = context.getNode();
    if (!node)
        return true;
    std::vector<MEvent*> events;
    if (auto accessor = node->newAccessor(MLockMode::kRead)) {
        accessor->first();
        while (!accessor->isDone())
            if (MEvent* event = accessor->next())
                events.push_back(event);
    }
    for (MEvent* event : events) {
        if (event->isTrack()) {
            MContext inner(context, event);
            if (!gather(inner, ranges))
                return false;
            continue;
        }
        if (event->hasFlag(MEvent::kRecord))
            return false;
        if (event->isPointEvent())
            continue;
        addEvent(ranges, context.getEventStartSeconds(event), context.getEventEndSeconds(event), event);
    }
    return true;
}
