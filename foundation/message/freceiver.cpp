#include "foundation/message/freceiver.h"

#include "foundation/message/fidset.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/thread/flock.h"

CM_REGISTER_CLASS(FReceiver, 0)

namespace {

// Receivers are made and destroyed on any thread, so the program-wide set has a lock of its own.
struct ReceiverNumbers {
    FLock lock;
    FIDSet set{FReceiver::kFirstNumber, FReceiver::kNumberStep};
};

ReceiverNumbers& receiverNumbers()
{
    static ReceiverNumbers numbers;
    return numbers;
}

int32_t takeNumber()
{
    ReceiverNumbers& numbers = receiverNumbers();
    FScopedLock guard(&numbers.lock);
    return numbers.set.takeID();
}

void giveBackNumber(int32_t number)
{
    ReceiverNumbers& numbers = receiverNumbers();
    FScopedLock guard(&numbers.lock);
    numbers.set.releaseID(number);
}

} // namespace

FReceiver::FReceiver(int32_t value) : m_number(takeNumber()), m_value(value)
{
}

FReceiver::FReceiver(const FReceiver& other) : CmObject(other), m_number(takeNumber()), m_value(other.m_value)
{
}

FReceiver::~FReceiver()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->removeObject(this);
    giveBackNumber(m_number);
}

bool FReceiver::isEqual(const CmObject* other) const
{
    return compare(other) == 0;
}

int32_t FReceiver::compare(const CmObject* other) const
{
    if (other == nullptr || !other->isA(kClassName))
        return CmObject::compare(other);
    const int32_t number = static_cast<const FReceiver*>(other)->m_number;
    return m_number == number ? 0 : (m_number > number ? 1 : -1);
}
