#include "transport/time/treferenceclock.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"

namespace Orvantide {
const TUID IRefClock::iid = {0xA9, 0xA2, 0xF8, 0x9B, 0x35, 0xC9, 0x45, 0x0B,
                             0xA5, 0x04, 0x80, 0xF4, 0xDC, 0x5F, 0x31, 0x54};
}

CM_REGISTER_CLASS(TReferenceClock, 0)

TReferenceClock::TReferenceClock(const TReferenceClock& other) : CmObject(other), Orvantide::IRefClock()
{
    FScopedLock lock(&other.m_lock);
    m_referenceTime = other.m_referenceTime;
    m_transportTime = other.m_transportTime;
}

Orvantide::tresult TReferenceClock::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IRefClock::iid, static_cast<Orvantide::IRefClock*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::tresult TReferenceClock::setReference(double referenceTime, double transportTime)
{
    FScopedLock lock(&m_lock);
    m_referenceTime = referenceTime;
    m_transportTime = transportTime;
    return Orvantide::kResultOk;
}

double TReferenceClock::toTransport(double referenceTime)
{
    FScopedLock lock(&m_lock);
    return referenceTime - m_referenceTime + m_transportTime;
}

double TReferenceClock::toReference(double transportTime)
{
    FScopedLock lock(&m_lock);
    return transportTime - m_transportTime + m_referenceTime;
}
