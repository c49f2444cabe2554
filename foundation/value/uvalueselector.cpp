#include "foundation/value/uvalueselector.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uintvalue.h"

CM_CLASS_WITHOUT_RECORD(UValueSelector)

UValueSelector::UValueSelector() : m_selector(new UIntValue(0, 1))
{
    (void)m_candidates.setOwnership(CmContainer::kCounted);
    m_selector->addDependent(this);
}

UValueSelector::UValueSelector(const UValueSelector& other) : UValueProxy(other), m_selector(other.m_selector)
{
    m_selector->addReference();
    (void)m_candidates.setOwnership(CmContainer::kCounted);
    (void)m_candidates.copyFrom(other.m_candidates);
}

UValueSelector::~UValueSelector()
{
    m_selector->removeDependent(this);
    m_selector->releaseReference();
    m_candidates.removeAll();
}

void UValueSelector::addCandidate(UValue* value)
{
    if (!value || !m_candidates.add(value))
        return;
    m_selector->setMax(m_candidates.count() - 1);
}

void UValueSelector::update(CmObject* sender, int32_t message)
{
    if (sender == m_selector) {
        if (message == kMessageChanged)
            setProxiedValue(castTo<UValue>(m_candidates.at(m_selector->getValue())));
        return;
    }
    UValueProxy::update(sender, message);
}
