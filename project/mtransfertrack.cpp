#include "project/mtransfertrack.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"

#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mevent.h"
#include "project/mtrackevent.h"

using Orvantide::IPtr;

CM_REGISTER_CLASS(MTransferTrack, 0)
CM_REGISTER_CLASS(MTransferFolder, 0)
CM_REGISTER_CLASS(MTransferAutoTrack, 0)

namespace {

// The same domain: format, and the period of a linear one or the tracks of a musical one.
bool sameDomain(const TTimeDomain& a, const TTimeDomain& b)
{
    return a == b;
}

} // namespace

MTransferTrack::MTransferTrack(MContext& context, int32_t sourceIndex, bool copyTrack)
    : m_source(context.getEvent()), m_sourceIndex(sourceIndex), m_domain(context.getTimeFormat())
{
    if (MTrackEvent* track = context.getTrack()) {
        m_className = track->getClassName();
        setName(track->getName());
    }
    if (copyTrack && m_source && m_source->isTrack())
        m_trackCopy = copyOfTrack(dynamic_cast<MTrackEvent*>(m_source));
}

IPtr<MTrackEvent> MTransferTrack::copyOfTrack(const MTrackEvent* source)
{
    if (!source)
        return {};
    IPtr<MEvent> copy = static_cast<const MEvent*>(source)->clone(0);
    auto* track = dynamic_cast<MTrackEvent*>(copy.get());
    if (!track)
        return {};
    // A plain track copy holds no content: it gets an empty node of its source's kind and domain, so
    // that it can take pasted material.
    MDataNode* sourceNode = source->getNode();
    if (!track->getNode() && sourceNode) {
        IPtr<CmObject> made = sourceNode->getClassInfo()->createInstance();
        if (auto* node = dynamic_cast<MDataNode*>(made.get())) {
            node->setDomain(sourceNode->getDomain());
            (void)track->attach(node);
        }
    }
    return IPtr<MTrackEvent>::share(track);
}

MTransferTrack::MTransferTrack(const MTransferTrack& other)
    : CmObject(other), m_trackCopy(other.m_trackCopy), m_className(other.m_className), m_name(other.m_name),
      m_sourceIndex(other.m_sourceIndex), m_destinationIndex(other.m_destinationIndex),
      m_domain(other.m_domain), m_flags(other.m_flags)
{
}

MTransferTrack::~MTransferTrack() = default;

void MTransferTrack::addEvent(MEvent* event)
{
    if (event)
        m_events.push_back(IPtr<MEvent>::share(event));
}

void MTransferTrack::addAutomation(MTransferAutoTrack* row)
{
    if (row)
        m_automation.push_back(IPtr<MTransferAutoTrack>::share(row));
}

bool MTransferTrack::mergeEvents(MTransferTrack& other)
{
    if (other.m_events.empty())
        return true;
    if (m_events.empty()) {
        m_events = std::move(other.m_events);
        other.m_events.clear();
        return true;
    }
    const auto span = [](const std::vector<IPtr<MEvent>>& events) {
        double first = events.front()->getStart();
        double last = first;
        for (const auto& event : events) {
            first = std::min(first, event->getStart());
            last = std::max(last, event->getStart());
        }
        return std::pair<double, double>(first, last);
    };
    const auto [f1, l1] = span(m_events);
    const auto [f2, l2] = span(other.m_events);
    if (f2 < l1 && l2 > f1)
        return false;
    if (f2 > f1)
        m_events.insert(m_events.end(), other.m_events.begin(), other.m_events.end());
    else
        m_events.insert(m_events.begin(), other.m_events.begin(), other.m_events.end());
    other.m_events.clear();
    return true;
}

bool MTransferTrack::merge(MTransferTrack* other)
{
    if (!other || other == this || !sameDomain(m_domain, other->m_domain))
        return false;
    if (!mergeEvents(*other))
        return false;
    const size_t pairs = std::min(m_automation.size(), other->m_automation.size());
    for (size_t i = 0; i < pairs; ++i) {
        MTransferTrack* mine = m_automation[i]->getRow();
        MTransferTrack* theirs = other->m_automation[i]->getRow();
        if (mine && theirs)
            (void)mine->merge(theirs);
    }
    return true;
}

bool MTransferTrack::shift(double seconds, double ticks)
{
    const bool linear = !m_domain.isMusical();
    for (const auto& event : m_events) {
        if (linear)
            event->setStart(m_domain.fromSeconds(m_domain.toSeconds(event->getStart()) + seconds));
        else
            event->setStart(event->getStart() + ticks);
    }
    for (const auto& automation : m_automation)
        if (MTransferTrack* row = automation->getRow())
            (void)row->shift(seconds, ticks);
    return true;
}

bool MTransferFolder::merge(MTransferTrack* other)
{
    auto* folder = dynamic_cast<MTransferFolder*>(other);
    if (!folder || folder == this)
        return false;
    const size_t pairs = std::min(m_subTracks.size(), folder->m_subTracks.size());
    for (size_t i = 0; i < pairs; ++i)
        (void)m_subTracks[i]->merge(folder->m_subTracks[i].get());
    return true;
}

bool MTransferFolder::shift(double seconds, double ticks)
{
    for (const auto& row : m_subTracks)
        (void)row->shift(seconds, ticks);
    return true;
}

void MTransferFolder::addSubTrack(MTransferTrack* row)
{
    if (row && row != this)
        m_subTracks.push_back(IPtr<MTransferTrack>::share(row));
}

std::vector<IPtr<MTransferTrack>> MTransferFolder::takeSubTracks()
{
    std::vector<IPtr<MTransferTrack>> rows = std::move(m_subTracks);
    m_subTracks.clear();
    return rows;
}

MTransferAutoTrack::MTransferAutoTrack(MTransferTrack* row, int32_t parameter, const char* name)
    : m_row(IPtr<MTransferTrack>::share(row)), m_parameter(parameter), m_name(name ? name : "")
{
}
