#include "studio/devices/peventqueue.h"

#include <cmath>
#include <limits>

#include "foundation/object/cmclassinfo.h"
#include "studio/devices/pevent.h"

CM_REGISTER_CLASS(PEventQueue, 0)

PEventQueue::PEventQueue()
{
    (void)setOwnership(kCounted);
}

bool PEventQueue::insertByTime(PEvent* event)
{
    if (!event || event->getList() || count() == std::numeric_limits<int32_t>::max())
        return false;
    const double time = event->getTime();
    // A time that is not a number compares with nothing and would break the order for everyone.
    if (std::isnan(time))
        return false;
    for (CmIDLink* link = getLast(); link; link = link->getPrevious()) {
        // A foreign link put in through the base class has no time; nothing goes before it.
        const PEvent* other = castTo<PEvent>(link);
        if (!other || other->getTime() <= time)
            return insertAfter(link, event);
    }
    return prependLink(event);
}

PEvent* PEventQueue::firstEvent() const
{
    return castTo<PEvent>(getFirst());
}
