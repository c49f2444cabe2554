#include "transport/time/ttransport.h"

#include "foundation/object/cmclassinfo.h"
#include "transport/time/ttime.h"

CM_REGISTER_CLASS(TTransport, 0)

TTransport::TTransport(const TTransport& other) : CmObject(other), ITransport(other)
{
    FScopedLock lock(&other.m_listenerLock);
    m_listeners = other.m_listeners;
}

TTransport::~TTransport() = default;

template <class Call> void TTransport::fanOut(Call call)
{
    FScopedLock lock(&m_listenerLock);
    for (int32_t i = 0; i < m_listeners.count(); ++i)
        call(m_listeners.at(i));
}

bool TTransport::transportStarted()
{
    fanOut([](ITransport* l) { l->transportStarted(); });
    return true;
}

bool TTransport::transportStopped()
{
    fanOut([](ITransport* l) { l->transportStopped(); });
    return true;
}

bool TTransport::positionSet(const TTime& position)
{
    fanOut([&](ITransport* l) { l->positionSet(position); });
    return true;
}

bool TTransport::locatePrepare(const TTime& position)
{
    fanOut([&](ITransport* l) { l->locatePrepare(position); });
    return true;
}

bool TTransport::locateFinished()
{
    fanOut([](ITransport* l) { l->locateFinished(); });
    return true;
}

bool TTransport::cycleRangeChanged(const TTime& left, const TTime& right)
{
    fanOut([&](ITransport* l) { l->cycleRangeChanged(left, right); });
    return true;
}

bool TTransport::positionJumped()
{
    fanOut([](ITransport* l) { l->positionJumped(); });
    return true;
}

double TTransport::getPrerollTime()
{
    return largestListenerPreroll();
}

double TTransport::largestListenerPreroll()
{
    double largest = 0.0;
    fanOut([&](ITransport* l) {
        const double preroll = l->getPrerollTime();
        if (preroll > largest) // NaN never wins
            largest = preroll;
    });
    return largest;
}

void TTransport::setTransportMode(Mode mode)
{
    FScopedLock lock(&m_listenerLock);
    ITransport::setTransportMode(mode);
    for (int32_t i = 0; i < m_listeners.count(); ++i)
        m_listeners.at(i)->setTransportMode(mode);
}

TTime TTransport::getPosition() const
{
    return TTime(gSecondsDomain, 0.0);
}

bool TTransport::addListener(ITransport* listener)
{
    if (!listener)
        return false;
    FScopedLock lock(&m_listenerLock);
    return m_listeners.append(listener);
}

bool TTransport::removeListener(ITransport* listener)
{
    FScopedLock lock(&m_listenerLock);
    (void)m_listeners.remove(listener);
    return true;
}

int32_t TTransport::countListeners() const
{
    FScopedLock lock(&m_listenerLock);
    return m_listeners.count();
}
