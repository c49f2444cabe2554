#include "project/mcontext.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "project/mdatanode.h"
#include "project/mevent.h"
#include "project/mroot.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "transport/time/itempotrack.h"

CM_REGISTER_ABSTRACT_CLASS(MContext, 0)

namespace {

double secondsInto(const TTimeDomain& domain, double seconds)
{
    return gSecondsDomain.convert(domain, seconds);
}

double intoSeconds(const TTimeDomain& domain, double value)
{
    return domain.convert(gSecondsDomain, value);
}

} // namespace

MContext::MContext(MRoot* root)
{
    m_root = root;
    setEvent(nullptr, root, nullptr);
}

MContext::MContext(MRoot* root, MDataNode* node)
{
    m_root = root;
    setEvent(nullptr, root, node);
}

MContext::MContext(const MContext& parent, MEvent* event)
    : CmObject(parent),
      m_inheritedFlag(parent.m_inheritedFlag),
      m_inheritedValue(parent.m_inheritedValue),
      m_root(parent.m_root),
      m_track(parent.m_track),
      m_channelLink(parent.m_channelLink),
      m_trackNode(parent.m_trackNode),
      m_part(parent.m_part),
      m_domain(parent.m_domain),
      m_position(parent.m_position),
      m_referencePosition(parent.m_referencePosition),
      m_trackOffsetSum(parent.m_trackOffsetSum)
{
    setEvent(&parent, event, nullptr);
}

MContext::MContext(const MContext& other)
    : CmObject(other),
      m_inheritedFlag(other.m_inheritedFlag),
      m_inheritedValue(other.m_inheritedValue),
      m_root(other.m_root),
      m_node(other.m_node),
      m_track(other.m_track),
      m_channelLink(other.m_channelLink),
      m_trackNode(other.m_trackNode),
      m_part(other.m_part),
      m_domain(other.m_domain),
      m_position(other.m_position),
      m_referencePosition(other.m_referencePosition),
      m_trackOffsetSum(other.m_trackOffsetSum)
{
    m_event = other.m_event;
    holdEvent(m_event);
}

MContext::~MContext()
{
    if (m_event)
        m_event->releaseReference();
}

void MContext::holdEvent(MEvent* event)
{
    if (event)
        event->addReference();
}

Orvantide::IPtr<MContext> MContext::createForNode(MDataNode* node)
{
    if (!node)
        return {};
    MEvent* owner = node->getFirstOwner();
    if (!owner)
        return {};
    MRoot* root = node->getRoot();
    if (root && owner == static_cast<MEvent*>(root)) {
        MContext atRoot(root);
        return Orvantide::IPtr<MContext>::adopt(new MContext(atRoot, owner));
    }
    MDataNode* container = owner->getParentNode();
    if (!container)
        return {};
    auto above = createForNode(container);
    if (!above)
        return {};
    return Orvantide::IPtr<MContext>::adopt(new MContext(*above, owner));
}

// --- virtual operations

void MContext::setPosition(const TTime& time)
{
    m_position.setTime(time);
}

void MContext::setReferencePosition(const TTime& time)
{
    m_referencePosition.setTime(time);
}

void MContext::setTimeFormat(const TTimeDomain& domain)
{
    if (domain == m_domain)
        return;
    m_position.changeDomain(domain);
    m_referencePosition.changeDomain(domain);
    m_domain = domain;
}

void MContext::notifyMidiTrack(int32_t a, int32_t b)
{
    if (m_channelLink)
        m_channelLink->notifyMidiTrack(m_part, a, b);
}

bool MContext::setEvent(const MContext* parent, MEvent* event, MDataNode* node)
{
    if (event != m_event) {
        // The context holds its event; a holder that points it at another event moves the hold.
        if (event)
            event->addReference();
        if (m_event)
            m_event->releaseReference();
    }
    m_event = event;
    m_node = node ? node : (event ? event->getNode() : nullptr);

    // What the path above gives: taken afresh at every descent, so that a context moved under
    // another parent leaves its old track behind and a refresh does not add a track offset twice.
    if (parent) {
        m_root = parent->m_root;
        m_track = parent->m_track;
        m_channelLink = parent->m_channelLink;
        m_trackNode = parent->m_trackNode;
        m_part = parent->m_part;
        m_trackOffsetSum = parent->m_trackOffsetSum;
    } else {
        m_track = nullptr;
        m_channelLink = nullptr;
        m_trackNode = nullptr;
        m_part = nullptr;
        m_trackOffsetSum = 0.0;
    }

    if ((parent || node) && m_node && m_node->getDomain() != m_domain)
        setTimeFormat(m_node->getDomain());

    if (!event)
        return true;

    if (event->isTrack()) {
        auto* track = static_cast<MTrackEvent*>(event);
        m_track = track;
        m_channelLink = track->getChannelLink();
        m_trackNode = track->getNode();
        m_trackOffsetSum += track->getTimeOffset();
    } else if (event->isPart()) {
        m_part = event;
    }

    if (parent) {
        m_position.setTime(TTime(gSecondsDomain, parent->getContentOriginSeconds(event)));
        m_referencePosition.setTime(TTime(gSecondsDomain, parent->getEventEndSeconds(event)));
    } else if (m_root) {
        MEvent* root = m_root;
        const double start = root->getStart();
        m_position.setTime(TTime(gSecondsDomain, start));
        m_referencePosition.setTime(TTime(gSecondsDomain, start + root->getLength()));
    }
    return true;
}

// --- local positions and absolute times


void MContext::localToTime(double x, TTime& out) const
{
    out.setValue(m_domain.convert(out.getDomain(), origin() + x));
}

void MContext::toAbsoluteTime(const TTime& local, TTime& out) const
{
    TTime absolute(local);
    absolute.setValue(local.getValue() + m_position.getValueIn(local.getDomain()));
    out.setTime(absolute);
}

void MContext::toLocalTime(const TTime& absolute, TTime& out) const
{
    const double value = absolute.getValueIn(out.getDomain()) - m_position.getValueIn(out.getDomain());
    out.setValue(value);
}

void MContext::convertLocalTime(const TTime& in, TTime& out) const
{
    if (!in.getDomain().isMusical() && !out.getDomain().isMusical()) {
        out.setTime(in);
        return;
    }
    toAbsoluteTime(in, out);
    toLocalTime(out, out);
}

double MContext::toTicks(double x) const
{
    const TTimeDomain musical(m_root->getTempoTrack(), m_root->getSignatureTrack());
    return m_domain.convert(musical, origin() + x);
}

double MContext::fromTicks(double ticks) const
{
    const TTimeDomain musical(m_root->getTempoTrack(), m_root->getSignatureTrack());
    return musical.convert(m_domain, ticks) - origin();
}

double MContext::secondsToTicks(double seconds) const
{
    return m_root->getTempoTrack()->secondsToTicks(seconds);
}

double MContext::ticksToSeconds(double ticks) const
{
    return m_root->getTempoTrack()->ticksToSeconds(ticks);
}

// --- events of this context's content

MEditMethods* MContext::getEditMethods() const
{
    return m_event ? m_event->editMethods() : nullptr;
}

const TTimeDomain& MContext::getEventDomain(MEvent* event) const
{
    // What the edit methods of every kind answer until kinds with their own edit methods exist:
    // the event's content domain, or the context's for an event without content.
    if (MDataNode* content = event->getNode())
        return content->getDomain();
    return m_domain;
}

double MContext::getEventStartSeconds(MEvent* event) const
{
    return toSeconds(event->getStart());
}

double MContext::getEventLengthSeconds(MEvent* event) const
{
    return eventLengthToSeconds(event, event->getLength());
}

double MContext::getEventEndSeconds(MEvent* event) const
{
    return getEventStartSeconds(event) + getEventLengthSeconds(event);
}

double MContext::getEventOffsetSeconds(MEvent* event) const
{
    const double offset = event->getOffset();
    if (offset == 0.0)
        return 0.0;
    const TTimeDomain& domain = getEventDomain(event);
    if (domain.getFormat() == TTimeDomain::kSeconds)
        return offset;
    if (!domain.isMusical())
        return intoSeconds(domain, offset);
    // Measured backwards from the start on the tempo map.
    const double c = getEventStartSeconds(event);
    return c - intoSeconds(domain, secondsInto(domain, c) - offset);
}

double MContext::getContentOriginSeconds(MEvent* event) const
{
    return getEventStartSeconds(event) - getEventOffsetSeconds(event);
}

double MContext::getEventEnd(MEvent* event) const
{
    if (getEventDomain(event) == m_domain)
        return event->getStart() + event->getLength();
    return fromSeconds(getEventEndSeconds(event));
}

double MContext::getEventLengthInContext(MEvent* event) const
{
    return eventToContextDuration(event, event->getLength());
}

double MContext::getEventOffsetInContext(MEvent* event) const
{
    if (getEventDomain(event) == m_domain)
        return event->getOffset();
    return secondsInto(m_domain, getEventStartSeconds(event)) -
           secondsInto(m_domain, getContentOriginSeconds(event));
}

double MContext::eventPositionToSeconds(MEvent* event, double x) const
{
    const TTimeDomain& domain = getEventDomain(event);
    if (domain == m_domain)
        return toSeconds(x + event->getStart());
    return intoSeconds(domain, secondsInto(domain, getEventStartSeconds(event)) + x);
}

double MContext::secondsToEventPosition(MEvent* event, double seconds) const
{
    const TTimeDomain& domain = getEventDomain(event);
    return secondsInto(domain, seconds) - secondsInto(domain, getEventStartSeconds(event));
}

double MContext::contentPositionToSeconds(MEvent* event, double x) const
{
    const TTimeDomain& domain = getEventDomain(event);
    if (domain == m_domain)
        return toSeconds(x + event->getStart() - event->getOffset());
    return intoSeconds(domain, secondsInto(domain, getContentOriginSeconds(event)) + x);
}

double MContext::secondsToContentPosition(MEvent* event, double seconds) const
{
    const TTimeDomain& domain = getEventDomain(event);
    return secondsInto(domain, seconds) - secondsInto(domain, getContentOriginSeconds(event));
}

double MContext::secondsBeforeEventEnd(MEvent* event, double x) const
{
    const TTimeDomain& domain = getEventDomain(event);
    if (domain == m_domain)
        return toSeconds(event->getStart() + event->getLength() - x);
    return intoSeconds(domain, secondsInto(domain, getEventEndSeconds(event)) - x);
}

double MContext::distanceToEventEnd(MEvent* event, double seconds) const
{
    const TTimeDomain& domain = getEventDomain(event);
    return secondsInto(domain, getEventEndSeconds(event)) - secondsInto(domain, seconds);
}

double MContext::durationBeforeEndToSeconds(MEvent* event, double x) const
{
    const TTimeDomain& domain = getEventDomain(event);
    if (domain == m_domain) {
        const double end = event->getStart() + event->getLength();
        return toSeconds(end) - toSeconds(end - x);
    }
    const double end = getEventEndSeconds(event);
    return end - intoSeconds(domain, secondsInto(domain, end) - x);
}

double MContext::eventLengthToSeconds(MEvent* event, double x) const
{
    if (x == 0.0)
        return 0.0;
    const TTimeDomain& domain = getEventDomain(event);
    if (domain.getFormat() == TTimeDomain::kSeconds)
        return x;
    if (!domain.isMusical())
        return intoSeconds(domain, x);
    // Laid on the tempo map from the event's start.
    const double b = getEventStartSeconds(event);
    return intoSeconds(domain, x + secondsInto(domain, b)) - b;
}

double MContext::secondsToEventLength(MEvent* event, double seconds) const
{
    if (seconds == 0.0)
        return 0.0;
    const TTimeDomain& domain = getEventDomain(event);
    if (domain.getFormat() == TTimeDomain::kSeconds)
        return seconds;
    if (!domain.isMusical())
        return secondsInto(domain, seconds);
    const double b = getEventStartSeconds(event);
    return secondsInto(domain, seconds + b) - secondsInto(domain, b);
}

double MContext::secondsToEventOffset(MEvent* event, double seconds) const
{
    const TTimeDomain& domain = getEventDomain(event);
    if (domain.getFormat() == TTimeDomain::kSeconds)
        return seconds;
    if (!domain.isMusical())
        return secondsInto(domain, seconds);
    const double c = getEventStartSeconds(event);
    return secondsInto(domain, c) - secondsInto(domain, c - seconds);
}

double MContext::contextToEventDuration(MEvent* event, double x) const
{
    if (x == 0.0)
        return 0.0;
    const TTimeDomain& domain = getEventDomain(event);
    if (domain.getFormat() == m_domain.getFormat())
        return x;
    if (!domain.isMusical())
        return m_domain.convert(domain, x);
    const double b = fromSeconds(getEventStartSeconds(event));
    return m_domain.convert(domain, x + b) - m_domain.convert(domain, b);
}

double MContext::contextToEventDurationBefore(MEvent* event, double x) const
{
    if (x == 0.0)
        return 0.0;
    const TTimeDomain& domain = getEventDomain(event);
    if (domain.getFormat() == m_domain.getFormat())
        return x;
    if (!domain.isMusical())
        return m_domain.convert(domain, x);
    const double b = fromSeconds(getEventStartSeconds(event));
    return m_domain.convert(domain, b) - m_domain.convert(domain, b - x);
}

double MContext::eventToContextDuration(MEvent* event, double x) const
{
    const TTimeDomain& domain = getEventDomain(event);
    if (domain == m_domain)
        return x;
    if (!domain.isMusical() && !m_domain.isMusical())
        return domain.convert(m_domain, x);
    const double c = getEventStartSeconds(event);
    return domain.convert(m_domain, secondsInto(domain, c) + x) - secondsInto(m_domain, c);
}

// --- editing helpers

void MContext::setEventStartSeconds(MEvent* event, double seconds, bool keepEnd) const
{
    const double end = event->getEndTime();
    event->setStart(fromSeconds(seconds));
    if (keepEnd)
        event->setEndTime(end);
}

void MContext::setEventLengthSeconds(MEvent* event, double seconds) const
{
    event->setLength(secondsToEventLength(event, seconds));
}

void MContext::setEventEndSeconds(MEvent* event, double seconds) const
{
    setEventLengthSeconds(event, seconds - getEventStartSeconds(event));
}

void MContext::shortenEventSeconds(MEvent* event, double seconds) const
{
    setEventLengthSeconds(event, std::max(0.0, getEventLengthSeconds(event) - seconds));
}

void MContext::setEventOffsetSeconds(MEvent* event, double seconds) const
{
    event->setOffset(secondsToEventOffset(event, seconds));
}

void MContext::trimEventStartTo(MEvent* event, double seconds) const
{
    const double end = getEventEndSeconds(event);
    const double contentOrigin = getContentOriginSeconds(event);
    setEventStartSeconds(event, seconds, false);
    setEventLengthSeconds(event, end - seconds);
    setEventOffsetSeconds(event, seconds - contentOrigin);
}

void MContext::trimEventStartBy(MEvent* event, double delta) const
{
    const double start = getEventStartSeconds(event);
    const double length = getEventLengthSeconds(event);
    const double offset = getEventOffsetSeconds(event);
    setEventStartSeconds(event, start + delta, false);
    setEventLengthSeconds(event, length - delta);
    setEventOffsetSeconds(event, offset + delta);
}

void MContext::invalidateEvent(MEvent* event, bool mark) const
{
    if (m_node)
        m_node->extendRange(event->getStart(), getEventEnd(event), mark);
}

double MContext::overlapOf(double a1, double b1, double a2, double b2)
{
    if (b1 < a2 || a1 > b2)
        return -1.0;
    return std::min(b1, b2) - std::max(a1, a2);
}

bool MContext::eventsOverlap(MEvent* first, MEvent* second, double minimumSeconds) const
{
    const double overlap = overlapOf(getEventStartSeconds(first), getEventEndSeconds(first),
                                     getEventStartSeconds(second), getEventEndSeconds(second));
    return overlap >= minimumSeconds;
}
