#include "project/maccessor.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "project/meventfilter.h"

CM_REGISTER_ABSTRACT_CLASS(MAccessor, 0)

namespace Orvantide {

const TUID IProjectIterator::iid = {0xAF, 0x44, 0x9D, 0xC8, 0x7D, 0x5B, 0xA6, 0x4D,
                                    0xAA, 0x89, 0xC5, 0xD7, 0x86, 0x9E, 0xA8, 0x6B};

} // namespace Orvantide

Orvantide::tresult MAccessor::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{Orvantide::IProjectIterator::iid, projectIterator()}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult MAccessorIteratorFace::queryInterface(const Orvantide::TUID iid, void** obj)
{
    return m_accessor.queryInterface(iid, obj);
}

uint32_t MAccessorIteratorFace::addRef()
{
    return m_accessor.addRef();
}

uint32_t MAccessorIteratorFace::release()
{
    return m_accessor.release();
}

Orvantide::IProjectObject2* MAccessorIteratorFace::next()
{
    MEvent* event = m_accessor.next();
    return event ? event->projectObject() : nullptr;
}

bool MAccessorIteratorFace::isDone()
{
    return m_accessor.isDone();
}

void MAccessorIteratorFace::first()
{
    m_accessor.first();
}

void MAccessorIteratorFace::last()
{
    m_accessor.last();
}

int32_t MAccessorIteratorFace::count()
{
    return m_accessor.count();
}

Orvantide::IProjectObject2* MAccessorIteratorFace::getAt(int32_t index)
{
    MEvent* event = m_accessor.getAt(index);
    return event ? event->projectObject() : nullptr;
}

bool MAccessor::accepts(MEvent* event) const
{
    return event && (!m_filter || m_filter->accept(event));
}

void MAccessor::setFilter(MEventFilter* filter)
{
    m_filter = filter;
    first();
}

void MAccessor::seekTime(double time)
{
    if (isDone())
        first();
    if (isDone())
        return;
    MEvent* event = current();
    if (!event || event->getStart() == time)
        return;
    if (time < event->getStart()) {
        while (!isDone()) {
            if (!(current()->getStart() > time))
                return;
            previous();
        }
        first();
        return;
    }
    while (!isDone()) {
        const double start = current()->getStart();
        if (start == time)
            return;
        if (start > time) {
            previous();
            return;
        }
        next();
    }
    last();
}

MEvent* MAccessor::nearest(double time)
{
    seekTime(time);
    MEvent* candidate = next();
    if (!candidate)
        return nullptr;
    if (!(time > candidate->getStart()))
        return candidate;
    MEvent* following = current();
    if (following && std::fabs(following->getStart() - time) < std::fabs(candidate->getStart() - time))
        return following;
    return candidate;
}
