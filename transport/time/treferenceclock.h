#pragma once

#include "foundation/object/cmobject.h"
#include "foundation/thread/flock.h"
#include "transport/time/irefclock.h"

// The engine's default reference clock: transport time runs with reference time from one
// corresponding pair (r0, t0), identity until the first setReference. The pair is read and written
// whole under a small lock, so any thread may map while the timer thread sets it.
class TReferenceClock : public CmObject, public Orvantide::IRefClock {
    CM_DECLARE_CLASS(TReferenceClock, CmObject)

public:
    TReferenceClock() = default;
    TReferenceClock(const TReferenceClock& other);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    Orvantide::tresult setReference(double referenceTime, double transportTime) override;
    double toTransport(double referenceTime) override;
    double toReference(double transportTime) override;

private:
    mutable FLock m_lock;
    double m_referenceTime = 0.0;
    double m_transportTime = 0.0;
};
