#include "project/meventarray.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MEventArray, 0)

MEventArray::MEventArray(int32_t slots, int32_t growStep) : CmOrderedArray(slots, growStep) {}

MEventArray::MEventArray(const MEventArray& other) : CmOrderedArray(0, other.growStep())
{
    for (int32_t i = 0; i < other.count(); ++i) {
        MEvent* event = other.eventAt(i);
        CmObject* copy = event ? event->clone() : nullptr;
        if (!copy)
            continue;
        if (!append(castTo<MEvent>(copy)))
            copy->releaseReference();
    }
}

MEventArray& MEventArray::operator=(const MEventArray& other)
{
    if (&other == this)
        return *this;
    removeAll();
    for (int32_t i = 0; i < other.count(); ++i) {
        MEvent* event = other.eventAt(i);
        CmObject* copy = event ? event->clone() : nullptr;
        if (copy && !append(castTo<MEvent>(copy)))
            copy->releaseReference();
    }
    return *this;
}

MEventArray::~MEventArray()
{
    removeAll();
}

MEvent* MEventArray::eventAt(int32_t index) const
{
    // Not through the virtual at: time searches call this in their inner loop.
    return static_cast<MEvent*>(CmArray::at(index));
}

int32_t MEventArray::positionAfter(double start) const
{
    const int32_t n = count();
    if (n == 0 || start < eventAt(0)->getStart())
        return 0;
    if (!(start < eventAt(n - 1)->getStart()))
        return n;
    // The first event that starts later.
    int32_t low = 0;
    int32_t high = n - 1;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (eventAt(mid)->getStart() > start)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

bool MEventArray::add(CmObject* object)
{
    MEvent* event = castTo<MEvent>(object);
    if (!event || event->getList())
        return false;
    const int32_t position = positionAfter(event->getStart());
    MEvent* displaced = eventAt(position);
    if (!CmArray::insertAt(position, event))
        return false;
    if (displaced)
        m_links.insertBefore(displaced, event);
    else
        m_links.appendLink(event);
    return true;
}

bool MEventArray::append(MEvent* event)
{
    if (!event || event->getList() || !CmArray::insertAt(count(), event))
        return false;
    m_links.appendLink(event);
    return true;
}

bool MEventArray::removeAt(int32_t index)
{
    MEvent* event = eventAt(index);
    if (!event)
        return false;
    // Unlinked first: the array may release the event.
    m_links.removeLink(event);
    return CmArray::removeAt(index);
}

bool MEventArray::remove(CmObject* object)
{
    return removeAt(indexOf(object));
}

bool MEventArray::removeAtIterator(CmIterator& iterator)
{
    const int32_t index = indexOfIterator(iterator);
    if (index < 0)
        return false;
    m_links.removeLink(eventAt(index));
    return CmArray::removeAtIterator(iterator);
}

void MEventArray::removeAll()
{
    m_links.removeAll();
    CmArray::removeAll();
}
