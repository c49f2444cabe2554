#include "foundation/value/uvalue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/ivalueeditlistener.h"
#include "foundation/value/ivaluetouchobserver.h"
#include "foundation/value/uplugtarget.h"
#include "foundation/value/valueentry.h"
#include "foundation/archive/fpersistentclasses.h"

CM_REGISTER_CLASS(UValue, 0)
CM_REGISTER_PERSISTENT(UValue)

namespace Orvantide {
// The words 0466B780 A08611D5 BECC00A0 C9A636BC in the identifier byte layout.
const TUID IValue::iid = {0x80, 0xB7, 0x66, 0x04, 0x86, 0xA0, 0xD5, 0x11,
                          0xBE, 0xCC, 0x00, 0xA0, 0xC9, 0xA6, 0x36, 0xBC};
// 5220E2C6 4521450E AF2381AF 28BD2208
const TUID IParameter::iid = {0xC6, 0xE2, 0x20, 0x52, 0x21, 0x45, 0x0E, 0x45,
                              0xAF, 0x23, 0x81, 0xAF, 0x28, 0xBD, 0x22, 0x08};
// 7996D80C 0C444221 BD9EA6D8 79F33A3E
const TUID IValue2::iid = {0x0C, 0xD8, 0x96, 0x79, 0x44, 0x0C, 0x21, 0x42,
                           0xBD, 0x9E, 0xA6, 0xD8, 0x79, 0xF3, 0x3A, 0x3E};
} // namespace Orvantide

// FD4E5827 C8984306 B49DF0B7 8A80AF22
const Orvantide::TUID IValueEditListener::iid = {0x27, 0x58, 0x4E, 0xFD, 0x98, 0xC8, 0x06, 0x43,
                                                 0xB4, 0x9D, 0xF0, 0xB7, 0x8A, 0x80, 0xAF, 0x22};

namespace {

std::atomic<IValueTouchObserver*> s_touchObserver{nullptr};

TranslatedText s_onText{"On"};
TranslatedText s_offText{"Off"};

using Orvantide::sameIid;

void tellObserver(UValue* value)
{
    if (IValueTouchObserver* observer = s_touchObserver.load(std::memory_order_acquire))
        observer->valueTouched(value);
}

Orvantide::FUnknown* createValueInterface()
{
    auto* value = new UValue;
    return value->getInterface();
}

[[maybe_unused]] const int32_t s_uvalueRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(0x6F1A9248, 0x4D0548A6, 0x88FCF26A, 0xAF46D307), &createValueInterface);
});

} // namespace

void setValueTouchObserver(IValueTouchObserver* observer)
{
    s_touchObserver.store(observer, std::memory_order_release);
}

IValueTouchObserver* getValueTouchObserver()
{
    return s_touchObserver.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------------------------------

UValue::UValue() = default;

UValue::UValue(const UValue& other) : CmObject(other), m_flags(other.m_flags), m_tag(other.m_tag), m_target(other.m_target)
{
    // Each of the two releases one reference of an owned target.
    if ((m_flags & kOwnsTarget) && m_target)
        m_target->addReference();
}

UValue::~UValue()
{
    CmObject* target = m_target;
    const bool owned = (m_flags & kOwnsTarget) != 0;
    m_target = nullptr;
    if (owned && target)
        target->releaseReference();
    if (FDependencies* dependencies = FDependencies::instance()) {
        (void)dependencies->notifyChanged(this, kMessageDestroyed);
        // Pairs left behind by dependents that did not remove themselves would otherwise be inherited
        // by the next object made at this address.
        (void)dependencies->removeDependent(this, nullptr);
        dependencies->dropDeferredChanges(this);
    }
}

bool UValue::changeFlags(uint32_t bits, bool on)
{
    const uint32_t old = m_flags;
    m_flags = on ? (m_flags | bits) : (m_flags & ~bits);
    return m_flags != old;
}

Orvantide::tresult UValue::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* value = static_cast<Orvantide::IValue2*>(&m_interface);
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{Orvantide::IValue::iid, value},
                                   {Orvantide::IValue2::iid, value},
                                   {Orvantide::IParameter::iid, value}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

void UValue::changed(int32_t message)
{
    if (m_flags & kSilent)
        return;
    if (m_flags & kImmediate) {
        CmObject::changed(message);
        return;
    }
    if (FDependencies* dependencies = FDependencies::instance())
        dependencies->deferChanged(this, message);
    else
        onChanged();
}

bool UValue::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t value = 0;
    if (!stream || !stream->readInt32(value))
        return false;
    setValue(value);
    return true;
}

bool UValue::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeInt32(getValue()) && archive.getError() == FObjectArchiveBase::kNoError;
}

bool UValue::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64("Value", getValue());
    attributes.setInt64("Min", getMin());
    attributes.setInt64("Max", getMax());
    return true;
}

bool UValue::restoreAttributes(FAttributes& attributes)
{
    int32_t number = 0;
    if (attributes.getInt32("Min", number))
        setMin(number);
    if (attributes.getInt32("Max", number))
        setMax(number);
    if (attributes.getInt32("Value", number))
        setValue(number);
    return true;
}

// --- the value's own operations

void UValue::setTarget(CmObject* target, int32_t tag, bool owns)
{
    CmObject* old = m_target;
    const bool ownedOld = (m_flags & kOwnsTarget) != 0;
    m_target = target;
    m_tag = tag;
    changeFlags(kOwnsTarget, owns && target);
    // Released last: the old and the new target may be the same object.
    if (ownedOld && old)
        old->releaseReference();
}

void UValue::setTag(int32_t tag)
{
    m_tag = tag;
}

void UValue::setValue(int32_t value)
{
    if (changeFlags(kOn, value != 0))
        changed(kMessageChanged);
}

int32_t UValue::getValue() const
{
    return (m_flags & kOn) ? 1 : 0;
}

int32_t UValue::getMin() const
{
    return 0;
}

void UValue::setMin(int32_t minimum)
{
    (void)minimum;
}

int32_t UValue::getMax() const
{
    return 1;
}

void UValue::setMax(int32_t maximum)
{
    (void)maximum;
}

int32_t UValue::clamp(int32_t value) const
{
    if (value < getMin())
        value = getMin();
    if (value > getMax())
        value = getMax();
    return value;
}

void UValue::setNormalized(float x)
{
    const int64_t range = static_cast<int64_t>(getMax()) - getMin();
    const float offset = static_cast<float>(range) * x;
    setValue(saturatingTrunc(static_cast<double>(getMin()) + std::trunc(static_cast<double>(offset))));
}

void UValue::setNotify(bool notify)
{
    changeFlags(kSilent, !notify);
}

void UValue::setFlagBit12(bool immediate)
{
    changeFlags(kImmediate, immediate);
}

void UValue::decrement()
{
    const int32_t value = getValue();
    if (value != getMin() && value != std::numeric_limits<int32_t>::min())
        setValueAndSend(value - 1);
}

void UValue::increment()
{
    const int32_t value = getValue();
    if (value != getMax() && value != std::numeric_limits<int32_t>::max())
        setValueAndSend(value + 1);
}

void UValue::step(bool up)
{
    const int64_t range = static_cast<int64_t>(getMax()) - getMin();
    if (getFlagBit15() || range <= 149) {
        if (up)
            increment();
        else
            decrement();
        return;
    }
    const float unit = getFlagBit18() ? 0.0005f : 0.01f;
    float x = getNormalized() + (up ? unit : -unit);
    if (x < 0.0f)
        x = 0.0f;
    if (x > 1.0f)
        x = 1.0f;
    setNormalizedAndSend(x, true);
}

void UValue::copyValue(UValue* other)
{
    if (other)
        setValueAndSend(other->getValue());
}

bool UValue::getDefault(int32_t* value) const
{
    (void)value;
    return false;
}

bool UValue::setDefault(int32_t value)
{
    (void)value;
    return false;
}

void UValue::sendChange()
{
    tellObserver(this);
    if (m_target)
        m_target->update(this, kMessageChanged);
}

bool UValue::sendEditMessage(const char* name)
{
    CmObject* target = m_target;
    if (!(m_flags & kEditMessages) || !target)
        return true;
    auto* message = new FMessage(name);
    message->setObjectArg("Value", this);
    (void)target->notify(*message);
    message->releaseReference();
    return !target->isA("UPlugTarget");
}

void UValue::beginEdit()
{
    m_flags |= kEditing;
    tellObserver(this);
    const bool closing = sendEditMessage("BeginEdit");
    if ((m_flags & kEditBracketing) && closing)
        sendChange();
}

void UValue::endEdit()
{
    m_flags &= ~kEditing;
    tellObserver(this);
    const bool closing = sendEditMessage("EndEdit");
    const int32_t mode = getMode();
    if (m_flags & kAlwaysClose)
        sendChange();
    else if ((m_flags & kEditBracketing) && closing && (mode == kModeNumeric || mode == kModeNumericParameter))
        sendChange();
}

bool UValue::getFlagBit13() const
{
    return (m_flags & kEditBracketing) != 0;
}

void UValue::setFlagBit13(bool on)
{
    changeFlags(kEditBracketing, on);
}

bool UValue::getFlagBit15() const
{
    return (m_flags & kWholeSteps) != 0;
}

void UValue::setFlagBit15(bool on)
{
    changeFlags(kWholeSteps, on);
}

bool UValue::getFlagBit18() const
{
    return (m_flags & kFineSteps) != 0;
}

void UValue::setFlagBit18(bool on)
{
    changeFlags(kFineSteps, on);
}

bool UValue::isEditing() const
{
    return (m_flags & kEditing) != 0;
}

void UValue::setEditingFlag(bool editing)
{
    changeFlags(kEditing, editing);
}

void UValue::stringForNormalized(float x, Orvantide::String& text)
{
    const bool wasSilent = !changeFlags(kSilent, true);
    const float saved = getNormalized();
    setNormalizedAndSend(x, false);
    toString(text);
    setNormalizedAndSend(saved, false);
    if (!wasSilent)
        changeFlags(kSilent, false);
}

void UValue::stringForValue(int32_t value, Orvantide::String& text)
{
    const bool wasSilent = !changeFlags(kSilent, true);
    const int32_t saved = getValue();
    setValue(value);
    toString(text);
    setValue(saved);
    if (!wasSilent)
        changeFlags(kSilent, false);
}

void UValue::toString(Orvantide::String& text) const
{
    text.assign(getTranslatedText((m_flags & kOn) ? s_onText : s_offText));
}

void UValue::toShortString(Orvantide::String& text, int32_t maxLength) const
{
    (void)maxLength;
    toString(text);
}

void UValue::setMode(int32_t mode)
{
    m_flags = (m_flags & ~kModeMask) | (static_cast<uint32_t>(mode) & kModeMask);
}

int32_t UValue::getMode() const
{
    return static_cast<int32_t>(m_flags & kModeMask);
}

// --- the component interface's operations

void UValue::getString(char* buffer)
{
    if (!buffer)
        return;
    Orvantide::String text;
    toString(text);
    const int32_t length = std::min(text.length(), 127);
    std::memcpy(buffer, text.getText(), static_cast<size_t>(length));
    buffer[length] = 0;
}

void UValue::setString(const char* text)
{
    const char* on = getTranslatedText(s_onText);
    setValue(text && std::strcmp(text, on) == 0 ? 1 : 0);
    sendChange();
}

void UValue::setValueAndSend(int32_t value)
{
    setValue(value);
    sendChange();
}

void UValue::setTargetUnknown(Orvantide::FUnknown* listener, int32_t tag)
{
    CmObject* plugTarget = nullptr;
    if (listener) {
        plugTarget = new UPlugTarget(listener);
        void* editListener = nullptr;
        if (listener->queryInterface(IValueEditListener::iid, &editListener) == Orvantide::kResultOk &&
            editListener) {
            m_flags |= kEditMessages;
            static_cast<IValueEditListener*>(editListener)->release();
        }
    }
    setTarget(plugTarget, tag, true);
}

int32_t UValue::getValueType()
{
    return 0;
}

void UValue::setEnabled(bool enabled)
{
    if (changeFlags(kEnabled, enabled))
        changed(kMessageChanged);
}

bool UValue::isEnabled() const
{
    return (m_flags & kEnabled) != 0;
}

void UValue::setEditing(bool editing)
{
    if (editing)
        beginEdit();
    else
        endEdit();
}

void UValue::getStringSized(char* buffer, int32_t* size)
{
    Orvantide::String text;
    toString(text);
    const int32_t length = text.length();
    if (!buffer) {
        if (size)
            *size = length + 1;
        return;
    }
    if (!size) {
        std::memcpy(buffer, text.getText(), static_cast<size_t>(length));
        buffer[length] = 0;
        return;
    }
    if (*size <= 0)
        return;
    const int32_t copied = std::min(length, *size - 1);
    std::memcpy(buffer, text.getText(), static_cast<size_t>(copied));
    std::memset(buffer + copied, 0, static_cast<size_t>(*size - copied));
}

void UValue::setStringNotify(const char* text, bool notifyTarget)
{
    if (!text)
        return;
    if (notifyTarget) {
        setString(text);
        return;
    }
    CmObject* target = m_target;
    m_target = nullptr;
    setString(text);
    // A target set meanwhile stays; ours comes back only into the empty place.
    if (!m_target)
        m_target = target;
}

void UValue::setValueNotify(int32_t value, bool send)
{
    setValue(value);
    if (send)
        sendChange();
}

float UValue::getValueFloat()
{
    return static_cast<float>(getValue());
}

void UValue::setValueFloat(float value, bool send)
{
    setValueNotify(saturatingTrunc(value), send);
}

float UValue::getMinFloat()
{
    return static_cast<float>(getMin());
}

float UValue::getMaxFloat()
{
    return static_cast<float>(getMax());
}

void UValue::setMinFloat(float minimum)
{
    setMin(saturatingTrunc(minimum));
}

void UValue::setMaxFloat(float maximum)
{
    setMax(saturatingTrunc(maximum));
}

float UValue::getNormalized()
{
    const int64_t range = static_cast<int64_t>(getMax()) - getMin();
    if (range == 0)
        return 0.0f;
    const int64_t offset = static_cast<int64_t>(getValue()) - getMin();
    return static_cast<float>(offset) / static_cast<float>(range);
}

void UValue::setNormalizedAndSend(float x, bool send)
{
    setNormalized(x);
    if (send)
        sendChange();
}

bool UValue::resetToDefault()
{
    int32_t value = 0;
    if (!getDefault(&value))
        return false;
    if (value == getValue())
        return true;
    const bool bracket = getFlagBit13();
    if (bracket)
        beginEdit();
    setValueAndSend(value);
    if (bracket)
        endEdit();
    return true;
}

bool UValue::setDefaultFloat(float value)
{
    return setDefault(saturatingTrunc(static_cast<double>(value) + 0.5));
}

bool UValue::getDefaultFloat(float* value)
{
    int32_t number = 0;
    if (!getDefault(&number))
        return false;
    if (value)
        *value = static_cast<float>(number);
    return true;
}

bool UValue::getOption(int32_t option)
{
    if (option == 1)
        return getFlagBit13();
    if (option == 2)
        return (m_flags & kOption2) != 0;
    return false;
}

void UValue::setOption(int32_t option, bool on)
{
    if (option == 1)
        setFlagBit13(on);
    else if (option == 2)
        changeFlags(kOption2, on);
}

bool UValue::getDefaultNormalized(float* normalized)
{
    float value = 0.0f;
    if (!getDefaultFloat(&value))
        return false;
    const float minimum = getMinFloat();
    const float range = getMaxFloat() - minimum;
    if (range == 0.0f)
        return false;
    if (normalized)
        *normalized = (value - minimum) / range;
    return true;
}

// ---------------------------------------------------------------------------------------------------

Orvantide::IValue2* valueInterfaceOf(CmObject* object)
{
    UValue* value = castTo<UValue>(object);
    if (!value)
        return nullptr;
    if (Orvantide::FUnknown* wrapper = wrapByClass(value)) {
        void* found = nullptr;
        Orvantide::IValue2* answer = nullptr;
        if (wrapper->queryInterface(Orvantide::IValue2::iid, &found) == Orvantide::kResultOk && found) {
            answer = static_cast<Orvantide::IValue2*>(found);
            answer->release();
        }
        return answer;
    }
    value->addReference();
    return value->getInterface();
}

// --- the interface part

void UValue::Interface::getString(char* buffer) { m_owner->getString(buffer); }
void UValue::Interface::setString(const char* text) { m_owner->setString(text); }
int32_t UValue::Interface::getValue() { return m_owner->getValue(); }
void UValue::Interface::setValue(int32_t value) { m_owner->setValueAndSend(value); }
int32_t UValue::Interface::getMin() { return m_owner->getMin(); }
int32_t UValue::Interface::getMax() { return m_owner->getMax(); }
void UValue::Interface::setTargetUnknown(Orvantide::FUnknown* listener, int32_t tag)
{
    m_owner->setTargetUnknown(listener, tag);
}
int32_t UValue::Interface::getValueType() { return m_owner->getValueType(); }
int32_t UValue::Interface::getTag() { return m_owner->getTag(); }
void UValue::Interface::setNotify(bool notify) { m_owner->setNotify(notify); }
void UValue::Interface::setEnabled(bool enabled) { m_owner->setEnabled(enabled); }
bool UValue::Interface::isEnabled() { return m_owner->isEnabled(); }
void UValue::Interface::setEditing(bool editing) { m_owner->setEditing(editing); }
bool UValue::Interface::isEditing() { return m_owner->isEditing(); }
void UValue::Interface::getStringSized(char* buffer, int32_t* size) { m_owner->getStringSized(buffer, size); }
void UValue::Interface::setStringNotify(const char* text, bool notifyTarget)
{
    m_owner->setStringNotify(text, notifyTarget);
}
void UValue::Interface::setValueNotify(int32_t value, bool send) { m_owner->setValueNotify(value, send); }
void UValue::Interface::setMin(int32_t minimum) { m_owner->setMin(minimum); }
void UValue::Interface::setMax(int32_t maximum) { m_owner->setMax(maximum); }
float UValue::Interface::getValueFloat() { return m_owner->getValueFloat(); }
void UValue::Interface::setValueFloat(float value, bool send) { m_owner->setValueFloat(value, send); }
float UValue::Interface::getMinFloat() { return m_owner->getMinFloat(); }
float UValue::Interface::getMaxFloat() { return m_owner->getMaxFloat(); }
void UValue::Interface::setMinFloat(float minimum) { m_owner->setMinFloat(minimum); }
void UValue::Interface::setMaxFloat(float maximum) { m_owner->setMaxFloat(maximum); }
float UValue::Interface::getNormalized() { return m_owner->getNormalized(); }
void UValue::Interface::setNormalized(float x, bool send) { m_owner->setNormalizedAndSend(x, send); }
CmObject* UValue::Interface::getTarget() { return m_owner->getTarget(); }
bool UValue::Interface::resetToDefault() { return m_owner->resetToDefault(); }
bool UValue::Interface::setDefaultFloat(float value) { return m_owner->setDefaultFloat(value); }
bool UValue::Interface::getDefaultFloat(float* value) { return m_owner->getDefaultFloat(value); }
bool UValue::Interface::getOption(int32_t option) { return m_owner->getOption(option); }
void UValue::Interface::setOption(int32_t option, bool on) { m_owner->setOption(option, on); }
