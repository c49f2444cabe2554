#include "foundation/value/uvalueproxy.h"

#include <atomic>
#include <cstring>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"

CM_REGISTER_CLASS(UValueProxy, 0)

// 1D74987E F8264BC9 80E50A02 85D0B774
const Orvantide::TUID Orvantide::IValueProxy::iid = {0x7E, 0x98, 0x74, 0x1D, 0x26, 0xF8, 0xC9, 0x4B,
                                                     0x80, 0xE5, 0x0A, 0x02, 0x85, 0xD0, 0xB7, 0x74};

namespace {

std::atomic<FUserInterfaceThreadQuery> s_threadQuery{nullptr};

Orvantide::FUnknown* createValueProxy()
{
    auto* proxy = new UValueProxy;
    return proxy->getInterface();
}

[[maybe_unused]] const int32_t s_uvalueproxyRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(0x4A39457E, 0x7C154E89, 0x8A43A5D6, 0xCFD77664), &createValueProxy);
});

} // namespace

void setUserInterfaceThreadQuery(FUserInterfaceThreadQuery query)
{
    s_threadQuery.store(query, std::memory_order_release);
}

bool isUserInterfaceThread()
{
    const FUserInterfaceThreadQuery query = s_threadQuery.load(std::memory_order_acquire);
    return query ? query() : true;
}

// ---------------------------------------------------------------------------------------------------

UValueProxy::UValueProxy(UValue* value)
{
    UValue::setTag(-1);
    setProxiedValue(value);
}

UValueProxy::UValueProxy(const UValueProxy& other) : UValue(other)
{
    setProxiedValue(other.m_value);
}

UValueProxy::UValueProxy(const UValueProxy& other, Unlinked) : UValue(other) {}

UValueProxy::~UValueProxy()
{
    setProxiedValue(nullptr);
}

Orvantide::tresult UValueProxy::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::IValueProxy::iid, static_cast<Orvantide::IValueProxy*>(&m_proxyInterface)}}))
        return Orvantide::kResultOk;
    const Orvantide::tresult result = UValue::queryInterface(iid, obj);
    if (result == Orvantide::kResultOk || !m_value)
        return result;
    return m_value->queryInterface(iid, obj);
}

void UValueProxy::announceRepointed()
{
    if (isUserInterfaceThread())
        CmObject::changed(kMessageChanged);
    else
        changed(kMessageChanged);
}

bool UValueProxy::wouldLoop(const UValue* value) const
{
    while (value) {
        if (value == this)
            return true;
        if (!value->isA("UValueProxy"))
            return false;
        value = static_cast<const UValueProxy*>(value)->m_value;
    }
    return false;
}

void UValueProxy::setProxiedValue(UValue* value)
{
    // A loop would pass every change around it for ever.
    if (wouldLoop(value))
        return;
    if (value && value == m_value) {
        const bool differs = getTarget() != value->getTarget() || getTag() != value->getTag();
        setTarget(value->getTarget(), value->getTag(), false);
        if (differs)
            announceRepointed();
        return;
    }
    if (value == m_value)
        return;
    if (UValue* old = m_value) {
        m_value = nullptr;
        old->removeDependent(this);
        setTarget(nullptr, 0, false);
        old->releaseReference();
    }
    if (value) {
        value->addReference();
        value->addDependent(this);
        m_value = value;
        setTarget(value->getTarget(), value->getTag(), false);
    }
    announceRepointed();
}

void UValueProxy::dropDyingValue()
{
    UValue* dying = m_value;
    m_value = nullptr;
    // Its reference is not given back: the value is in its destructor already, whoever ended it.
    dying->removeDependent(this);
    setTarget(nullptr, 0, false);
    announceRepointed();
}

void UValueProxy::setProxyTarget(CmObject* target, int32_t tag)
{
    setTarget(target, tag, false);
    if (m_value)
        m_value->setTarget(target, tag, false);
    CmObject::changed(kMessageChanged);
}

UValue* UValueProxy::getRootValue() const
{
    if (m_value && m_value->isA("UValueProxy"))
        return static_cast<UValueProxy*>(m_value)->getRootValue();
    return m_value;
}

void UValueProxy::update(CmObject* sender, int32_t message)
{
    if (!sender || sender != m_value)
        return;
    if (message == kMessageDestroyed) {
        dropDyingValue();
        return;
    }
    if (getTarget() != m_value->getTarget() || getTag() != m_value->getTag())
        setTarget(m_value->getTarget(), m_value->getTag(), false);
    CmObject::changed(message);
}

// --- forwarded

void UValueProxy::setValue(int32_t value)
{
    if (m_value)
        m_value->setValue(value);
}

int32_t UValueProxy::getValue() const
{
    return m_value ? m_value->getValue() : UValue::getValue();
}

int32_t UValueProxy::getMin() const
{
    return m_value ? m_value->getMin() : 0;
}

void UValueProxy::setMin(int32_t minimum)
{
    if (m_value)
        m_value->setMin(minimum);
}

int32_t UValueProxy::getMax() const
{
    return m_value ? m_value->getMax() : 1;
}

void UValueProxy::setMax(int32_t maximum)
{
    if (m_value)
        m_value->setMax(maximum);
}

int32_t UValueProxy::clamp(int32_t value) const
{
    return m_value ? m_value->clamp(value) : 0;
}

void UValueProxy::setNormalized(float x)
{
    if (m_value)
        m_value->setNormalized(x);
}

void UValueProxy::decrement()
{
    if (m_value)
        m_value->decrement();
}

void UValueProxy::increment()
{
    if (m_value)
        m_value->increment();
}

void UValueProxy::copyValue(UValue* other)
{
    if (m_value)
        m_value->copyValue(other);
}

bool UValueProxy::getDefault(int32_t* value) const
{
    return m_value ? m_value->getDefault(value) : false;
}

bool UValueProxy::setDefault(int32_t value)
{
    return m_value ? m_value->setDefault(value) : false;
}

void UValueProxy::sendChange()
{
    if (m_value)
        m_value->sendChange();
}

void UValueProxy::beginEdit()
{
    if (m_value)
        m_value->beginEdit();
}

void UValueProxy::endEdit()
{
    if (m_value)
        m_value->endEdit();
}

bool UValueProxy::getFlagBit13() const
{
    return m_value ? m_value->getFlagBit13() : false;
}

void UValueProxy::setFlagBit13(bool on)
{
    if (m_value)
        m_value->setFlagBit13(on);
}

bool UValueProxy::getFlagBit15() const
{
    return m_value ? m_value->getFlagBit15() : true;
}

void UValueProxy::setFlagBit15(bool on)
{
    if (m_value)
        m_value->setFlagBit15(on);
}

bool UValueProxy::isEditing() const
{
    return m_value ? m_value->isEditing() : false;
}

void UValueProxy::setEditingFlag(bool editing)
{
    if (m_value)
        m_value->setEditingFlag(editing);
}

void UValueProxy::toString(Orvantide::String& text) const
{
    if (m_value)
        m_value->toString(text);
    else
        text.assign("");
}

void UValueProxy::toShortString(Orvantide::String& text, int32_t maxLength) const
{
    if (m_value)
        m_value->toShortString(text, maxLength);
    else
        text.assign("");
}

void UValueProxy::setMode(int32_t mode)
{
    if (m_value)
        m_value->setMode(mode);
}

int32_t UValueProxy::getMode() const
{
    return m_value ? m_value->getMode() : 0;
}

void UValueProxy::setNotify(bool notify)
{
    if (m_value)
        m_value->setNotify(notify);
    UValue::setNotify(notify);
}

void UValueProxy::setFlagBit12(bool immediate)
{
    if (m_value)
        m_value->setFlagBit12(immediate);
    UValue::setFlagBit12(immediate);
}

void UValueProxy::setTag(int32_t tag)
{
    UValue::setTag(tag);
    if (m_value)
        m_value->setTag(tag);
}

// --- the component interface

void UValueProxy::setString(const char* text)
{
    if (m_value)
        m_value->setString(text);
}

void UValueProxy::setValueAndSend(int32_t value)
{
    if (!m_value)
        return;
    m_value->setValueAndSend(value);
    if (!m_value->getTarget() && getTarget())
        UValue::sendChange();
}

int32_t UValueProxy::getValueType()
{
    return m_value ? m_value->getValueType() : 0;
}

void UValueProxy::setEnabled(bool enabled)
{
    if (m_value)
        m_value->setEnabled(enabled);
}

bool UValueProxy::isEnabled() const
{
    return m_value ? m_value->isEnabled() : false;
}

float UValueProxy::getValueFloat()
{
    return m_value ? m_value->getValueFloat() : 0.0f;
}

void UValueProxy::setValueFloat(float value, bool send)
{
    if (m_value)
        m_value->setValueFloat(value, send);
}

float UValueProxy::getMinFloat()
{
    return m_value ? m_value->getMinFloat() : 0.0f;
}

float UValueProxy::getMaxFloat()
{
    return m_value ? m_value->getMaxFloat() : 0.0f;
}

void UValueProxy::setMinFloat(float minimum)
{
    if (m_value)
        m_value->setMinFloat(minimum);
}

void UValueProxy::setMaxFloat(float maximum)
{
    if (m_value)
        m_value->setMaxFloat(maximum);
}

float UValueProxy::getNormalized()
{
    return m_value ? m_value->getNormalized() : 0.0f;
}

void UValueProxy::setNormalizedAndSend(float x, bool send)
{
    if (!m_value)
        return;
    m_value->setNormalized(x);
    if (send)
        sendChange();
}

bool UValueProxy::resetToDefault()
{
    return m_value ? m_value->resetToDefault() : false;
}

// --- the interface part

void UValueProxy::ProxyInterface::setProxiedUnknown(Orvantide::FUnknown* object)
{
    void* identity = nullptr;
    // The identity query answers the CmObject without a reference.
    if (object && object->queryInterface(CmObject::cmObjectIid, &identity) == Orvantide::kResultOk)
        m_owner->setProxiedValue(castTo<UValue>(static_cast<CmObject*>(identity)));
    else
        m_owner->setProxiedValue(nullptr);
}

Orvantide::IValue2* UValueProxy::ProxyInterface::getProxiedInterface()
{
    UValue* value = m_owner->getProxiedValue();
    return value ? value->getInterface() : nullptr;
}

Orvantide::IValue2* UValueProxy::ProxyInterface::getRootInterface()
{
    UValue* value = m_owner->getRootValue();
    return value ? value->getInterface() : nullptr;
}
