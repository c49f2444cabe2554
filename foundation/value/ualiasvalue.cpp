#include "foundation/value/ualiasvalue.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UAliasValue, 0)

UAliasValue::UAliasValue(UValue* value)
{
    setProxiedValue(value);
}

UAliasValue::UAliasValue(const UAliasValue& other) : UValueProxy(other, Unlinked{})
{
    setProxiedValue(other.m_value);
}

UAliasValue::~UAliasValue()
{
    setProxiedValue(nullptr);
}

void UAliasValue::setProxiedValue(UValue* value)
{
    if (value == m_value || wouldLoop(value))
        return;
    if (UValue* old = m_value) {
        m_value = nullptr;
        old->removeDependent(this);
        old->releaseReference();
    }
    if (value) {
        value->addReference();
        value->addDependent(this);
        m_value = value;
    }
    changed(kMessageChanged);
}

void UAliasValue::setProxyTarget(CmObject* target, int32_t tag)
{
    if (m_value)
        m_value->setTarget(target, tag, false);
}

void UAliasValue::setTag(int32_t tag)
{
    UValue::setTag(tag);
}

void UAliasValue::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != m_value)
        return;
    if (message == kMessageDestroyed) {
        UValue* dying = m_value;
        m_value = nullptr;
        // The value is in its destructor: its reference is not given back.
        dying->removeDependent(this);
        changed(kMessageChanged);
        return;
    }
    CmObject::changed(message);
}
