#include "project/mmarkertrackeditmethods.h"

#include <vector>

#include "project/maccessor.h"
#include "project/mcommandpreparer.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/melementcommands.h"
#include "project/mmarkerevent.h"
#include "project/mmarkertrackevent.h"
#include "project/msizecommand.h"

using Orvantide::IPtr;

namespace {

std::vector<MEvent*> markerEditEventsOf(MAccessor& accessor)
{
    std::vector<MEvent*> events;
    accessor.first();
    while (!accessor.isDone())
        if (MEvent* event = accessor.next())
            events.push_back(event);
    return events;
}

bool markerIsZeroLength(MEvent* event)
{
    auto* marker = dynamic_cast<MMarkerEvent*>(event);
    return !marker || marker->isZeroLength();
}

} // namespace

MMarkerTrackEditMethods& MMarkerTrackEditMethods::instance()
{
    static MMarkerTrackEditMethods methods;
    return methods;
}

bool MMarkerTrackEditMethods::acceptsEvent(MEvent* event, MContext& context)
{
    (void)context;
    return dynamic_cast<MMarkerEvent*>(event) != nullptr;
}

bool MMarkerTrackEditMethods::prepareNewEvent(MContext& context, MEvent* event)
{
    auto* track = dynamic_cast<MMarkerTrackEvent*>(context.getEvent());
    auto* marker = dynamic_cast<MMarkerEvent*>(event);
    if (!track || !marker)
        return false;
    if (marker->getMarkerId() != 0)
        return true;
    marker->setMarkerId(marker->isZeroLength() ? track->nextFreeMarkerId() : track->nextFreeRangeMarkerId());
    return true;
}

MEvent* MMarkerTrackEditMethods::moveTo(MContext& context, CmObject* object, double seconds)
{
    auto* marker = dynamic_cast<MMarkerEvent*>(object);
    if (!marker)
        return nullptr;
    marker->setStart(context.fromSeconds(seconds));
    prepareNewEvent(context, marker);
    return marker;
}

IPtr<MEvent> MMarkerTrackEditMethods::createPart(MContext& context, int32_t argument)
{
    auto* track = dynamic_cast<MMarkerTrackEvent*>(context.getEvent());
    if (!track)
        return {};
    if (argument != 0)
        return IPtr<MEvent>::adopt(new MRangeMarkerEvent(0.0, 0.0, track->nextFreeRangeMarkerId()));
    return IPtr<MEvent>::adopt(new MMarkerEvent(0.0, track->nextFreeMarkerId()));
}

bool MMarkerTrackEditMethods::insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span,
                                         bool testOnly, bool shiftInContext, IPtr<MAccessor> accessor,
                                         CmObject* extra)
{
    (void)extra;
    const double s = span.seconds.start;
    const double length = span.seconds.length();
    if (!(length > 0.0))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    MDataNode* node = context.getNode();
    if (!walk || !node)
        return false;
    const double shift = context.fromSeconds(s + length) - context.fromSeconds(s);
    for (MEvent* event : markerEditEventsOf(*walk)) {
        if (!event->isFreeForEdit())
            continue;
        const double h = context.getEventStartSeconds(event);
        if (h >= s) {
            if (event->hasFlag(kPositionLockedFlag))
                return false;
            if (testOnly)
                return true;
            const double start = shiftInContext ? event->getStart() + shift : context.fromSeconds(h + length);
            preparer.addCommand(new MMoveInsideCommand(event, node, start, event->getPriority(), -1));
        } else if (!markerIsZeroLength(event) && s < context.getEventEndSeconds(event)) {
            if (event->hasFlag(kLockedFlag))
                return false;
            if (testOnly)
                return true;
            const double newLength =
                shiftInContext ? event->getLength() + shift
                               : context.secondsToEventLength(event, context.getEventLengthSeconds(event) + length);
            preparer.addCommand(new MSizeCommand(event, node, event->getStart(), newLength, event->getOffset(),
                                                 MSizeCommand::kLength));
        }
    }
    return !testOnly;
}

bool MMarkerTrackEditMethods::deleteTime(MCommandPreparer& preparer, MContext& context, double start, double length,
                                         bool testOnly, bool shiftInContext, IPtr<MAccessor> accessor,
                                         CmObject* extra)
{
    (void)extra;
    if (!(length > 0.0))
        return false;
    IPtr<MAccessor> walk = walkOf(context, std::move(accessor));
    MDataNode* node = context.getNode();
    if (!walk || !node)
        return false;
    const double s = start;
    const double m = s + length;
    const double g = context.fromSeconds(s);
    const double f = context.fromSeconds(m);
    const double d = f - g;
    for (MEvent* event : markerEditEventsOf(*walk)) {
        if (!event->isFreeForEdit())
            continue;
        const bool point = markerIsZeroLength(event);
        const double h = context.getEventStartSeconds(event);
        const double x = point ? h : context.getEventEndSeconds(event);
        if (h >= m) {
            if (testOnly)
                return true;
            const double moved = shiftInContext ? event->getStart() - d : context.fromSeconds(h - length);
            preparer.addCommand(new MMoveInsideCommand(event, node, moved, event->getPriority(), -1));
        } else if (h >= s && x <= m) {
            if (testOnly)
                return true;
            preparer.removeEvent(event, &context, false, false);
        } else if (!point && h < s && s < x) {
            if (testOnly)
                return true;
            const double ownEnd = event->getStart() + event->getLength();
            const double newLength = (g - event->getStart()) + (x > m ? ownEnd - f : 0.0);
            preparer.addCommand(new MSizeCommand(event, node, event->getStart(), newLength, event->getOffset(),
                                                 MSizeCommand::kLength));
        } else if (!point && h < m && m < x) {
            if (testOnly)
                return true;
            const double newLength = event->getStart() + event->getLength() - f;
            preparer.addCommand(new MSizeCommand(event, node, g, newLength, event->getOffset(),
                                                 MSizeCommand::kStart | MSizeCommand::kLength));
        }
    }
    return !testOnly;
}
