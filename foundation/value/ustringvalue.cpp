#include "foundation/value/ustringvalue.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fstream.h"
#include "foundation/archive/fpersistentclasses.h"

CM_REGISTER_CLASS(UStringValue, 0)
CM_REGISTER_PERSISTENT(UStringValue)

namespace {

Orvantide::FUnknown* createStringValue()
{
    auto* value = new UStringValue;
    return value->getInterface();
}

[[maybe_unused]] const int32_t s_ustringvalueRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(0xFDD71653, 0x030545AD, 0x95DBBBB8, 0x46E2BD74), &createStringValue);
});

} // namespace

UStringValue::UStringValue(const char* text) : m_text(text) {}

UStringValue& UStringValue::operator=(const char* text)
{
    setText(text);
    return *this;
}

void UStringValue::setText(const char* text)
{
    if (m_text.compare(text, Orvantide::kCompareByDefault) != 0) {
        m_text.assign(text);
        changed(kMessageChanged);
    }
}

void UStringValue::setTextAndSend(const char* text)
{
    setText(text);
    sendChange();
}

void UStringValue::copyValue(UValue* other)
{
    if (!other || !other->isA("UStringValue"))
        return;
    setText(static_cast<UStringValue*>(other)->getText().getText());
    sendChange();
}

void UStringValue::toString(Orvantide::String& text) const
{
    text.assignString(m_text);
}

bool UStringValue::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    FString text;
    if (!stream || !text.readFromStream(*stream))
        return false;
    m_text.takeBuffer(text);
    sendChange();
    changed(kMessageChanged);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UStringValue::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && m_text.writeToStream(*stream) && archive.getError() == FObjectArchiveBase::kNoError;
}

bool UStringValue::storeAttributes(FAttributes& attributes)
{
    attributes.setString("String", m_text);
    return true;
}

bool UStringValue::restoreAttributes(FAttributes& attributes)
{
    FString text;
    if (attributes.getString("String", text)) {
        m_text.takeBuffer(text);
        changed(kMessageChanged);
    }
    return true;
}
