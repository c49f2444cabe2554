#include "transport/time/ttimeproxyvalue.h"

#include <cmath>

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(TTimeProxyValue)

TTimeProxyValue::TTimeProxyValue(TTimeValue* target)
{
    m_flags |= kImmediate;
    setTarget(target);
}

TTimeProxyValue::TTimeProxyValue(const TTimeProxyValue& other) : TTimeValue(other)
{
    setTarget(other.m_targetValue);
}

TTimeProxyValue::~TTimeProxyValue()
{
    if (TTimeValue* target = m_targetValue) {
        m_targetValue = nullptr;
        target->removeDependent(this);
        target->releaseReference();
    }
}

void TTimeProxyValue::setTarget(TTimeValue* target)
{
    TTimeValue* old = m_targetValue;
    if (old)
        old->removeDependent(this);
    m_targetValue = target;
    if (target) {
        target->addReference();
        target->addDependent(this);
    }
    if (old)
        old->releaseReference();
    if (target)
        update(target, kMessageChanged);
}

void TTimeProxyValue::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != m_targetValue) {
        TTimeValue::update(sender, message);
        return;
    }
    if (message == kMessageDestroyed) {
        // The target is going: its reference is not ours to give back any more.
        m_targetValue->removeDependent(this);
        m_targetValue = nullptr;
        return;
    }
    const TTimeDomain& own = getTime().getDomain();
    const TTimeDomain& theirs = m_targetValue->getTime().getDomain();
    assignMirrored(m_targetValue->getTime(), theirs.convert(own, m_targetValue->getMinimumValue()),
                   theirs.convert(own, m_targetValue->getMaximumValue()));
    UValue::changed(kMessageChanged);
}

void TTimeProxyValue::changed(int32_t message)
{
    if (m_flags & (kSilent | kQuietFlag))
        return;
    if (message == kMessageChanged && m_targetValue) {
        const double theirs = m_targetValue->getTime().getValueIn(getTime().getDomain());
        if (!(std::fabs(theirs - getTime().getValue()) < kWriteBackThreshold))
            (void)m_targetValue->commitTime(getTime());
    }
    deferChanged(message);
}
