#include "foundation/value/ustringlistvalue.h"

#include <cstring>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/stream/fstream.h"
#include "foundation/archive/fpersistentclasses.h"

CM_REGISTER_CLASS(UStringListValue, 0)
CM_REGISTER_PERSISTENT(UStringListValue)

// DF8E5839 0F8549C9 90CF0650 359F5176
const Orvantide::TUID Orvantide::IStringList::iid = {0x39, 0x58, 0x8E, 0xDF, 0x85, 0x0F, 0xC9, 0x49,
                                                     0x90, 0xCF, 0x06, 0x50, 0x35, 0x9F, 0x51, 0x76};

namespace {

Orvantide::FUnknown* createStringListValue()
{
    auto* value = new UStringListValue;
    return value->getInterface();
}

[[maybe_unused]] const int32_t s_ustringlistvalueRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(0x220D8C5A, 0xF2FE42E9, 0xB8B0EBC0, 0x9CC2DE74), &createStringListValue);
});

// The smallest stored text: its length field alone.
constexpr int64_t kMinStoredTextSize = 4;

const CmString* entryText(const CmObject* entry)
{
    return static_cast<const CmString*>(entry);
}

} // namespace

UStringListValue::UStringListValue() : UIntDefValue(-1, -1, 0)
{
    setMode(kModeStringList);
    (void)m_entries.setOwnership(CmContainer::kOwned);
}

UStringListValue::UStringListValue(const char* const* texts) : UStringListValue()
{
    addItems(texts);
}

UStringListValue::UStringListValue(const UStringListValue& other) : UIntDefValue(other), m_entries(other.m_entries)
{
}

UStringListValue::~UStringListValue()
{
    m_entries.removeAll();
}

Orvantide::tresult UStringListValue::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, this,
            {{Orvantide::IStringList::iid, static_cast<Orvantide::IStringList*>(&m_listInterface)}}))
        return Orvantide::kResultOk;
    return UIntDefValue::queryInterface(iid, obj);
}

void UStringListValue::updateRange()
{
    setMin(0);
    setMax(m_entries.count() - 1);
}

// --- list operations

void UStringListValue::insertItemSorted(const char* text)
{
    int32_t index = 0;
    const int32_t count = m_entries.count();
    while (index < count && entryText(m_entries.at(index))->compare(text, Orvantide::kCompareByDefault) <= 0)
        ++index;
    (void)m_entries.insertAt(index, new CmString(text));
    updateRange();
    changed(kMessageChanged);
}

void UStringListValue::prependItem(const char* text)
{
    const int32_t selected = getValue();
    (void)m_entries.prepend(new CmString(text));
    updateRange();
    setValue(selected + 1);
    changed(kMessageChanged);
}

bool UStringListValue::insertItemAt(int32_t index, const char* text)
{
    if (index < 0 || index > m_entries.count())
        return false;
    (void)m_entries.insertAt(index, new CmString(text));
    updateRange();
    changed(kMessageChanged);
    return true;
}

void UStringListValue::removeAllItems()
{
    m_entries.removeAll();
    setMin(-1);
    setMax(-1);
    changed(kMessageChanged);
}

bool UStringListValue::removeItemAt(int32_t index)
{
    if (!m_entries.removeAt(index))
        return false;
    setMax(m_entries.count() - 1);
    return true;
}

void UStringListValue::addItem(const char* text)
{
    (void)m_entries.append(new CmString(text));
    updateRange();
    changed(kMessageChanged);
}

void UStringListValue::addItems(const char* const* texts)
{
    if (!texts)
        return;
    for (; *texts; ++texts)
        addItem(*texts);
}

bool UStringListValue::setItemText(int32_t index, const char* text)
{
    const CmObject* entry = m_entries.at(index);
    if (!entry)
        return false;
    if (entryText(entry)->compare(text, Orvantide::kCompareCaseSensitive) != 0) {
        (void)m_entries.setAt(index, new CmString(text));
        changed(kMessageChanged);
    }
    return true;
}

const char* UStringListValue::getItemText(int32_t index) const
{
    const CmObject* entry = m_entries.at(index);
    return entry ? entryText(entry)->getText() : nullptr;
}

int32_t UStringListValue::indexOfText(const char* text) const
{
    const int32_t count = m_entries.count();
    int32_t index = 0;
    for (auto it = m_entries.newIterator(); !it->isDone(); it->next(), ++index) {
        if (index >= count)
            break;
        if (entryText(it->current())->compare(text, Orvantide::kCompareByDefault) == 0)
            return index;
    }
    return -1;
}

void UStringListValue::selectByText(const char* text)
{
    const int32_t index = indexOfText(text);
    if (index >= 0 && index != getValue())
        setValueAndSend(index);
}

// --- UValue

void UStringListValue::toString(Orvantide::String& text) const
{
    const int32_t state = getValue();
    const CmObject* entry = state >= getMin() ? m_entries.at(state - getMin()) : nullptr;
    text.assign(entry ? entryText(entry)->getText() : "");
}

bool UStringListValue::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (!stream || !stream->readInt32(count))
        return false;
    // Checked before anything is read or made: every stored text takes at least its length field.
    if (count < 0 || static_cast<int64_t>(count) * kMinStoredTextSize > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Read whole before any entry is added, so that a short input leaves the list as it was.
    CmLinkedList read;
    (void)read.setOwnership(CmContainer::kOwned);
    for (int32_t i = 0; i < count; ++i) {
        auto* entry = new CmString;
        if (!entry->readFromStream(*stream)) {
            entry->releaseReference();
            return false;
        }
        (void)read.append(entry);
    }
    while (CmObject* entry = read.removeFirst())
        (void)m_entries.append(entry);
    setMax(m_entries.count() - 1);
    sendChange();
    changed(kMessageChanged);
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UStringListValue::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(m_entries.count()))
        return false;
    for (auto it = m_entries.newIterator(); !it->isDone(); it->next()) {
        if (!entryText(it->current())->writeToStream(*stream))
            return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UStringListValue::storeAttributes(FAttributes& attributes)
{
    (void)UValue::storeAttributes(attributes);
    // A copy: the attributes may outlive the value.
    attributes.setObject("Strings", Orvantide::IPtr<CmObject>::adopt(new CmLinkedList(m_entries)));
    return true;
}

bool UStringListValue::restoreAttributes(FAttributes& attributes)
{
    (void)UValue::restoreAttributes(attributes);
    Orvantide::IPtr<CmObject> stored = attributes.getObject("Strings", "CmContainer");
    if (!stored)
        return true;
    m_entries.removeAll();
    // Only texts become entries; anything else a file holds there is skipped.
    for (auto it = static_cast<CmContainer*>(stored.get())->newIterator(); !it->isDone(); it->next()) {
        if (CmObject* element = it->current(); element && element->isA("CmString"))
            (void)m_entries.append(new CmString(*static_cast<CmString*>(element)));
    }
    changed(kMessageChanged);
    return true;
}

void UStringListValue::setString(const char* text)
{
    if (m_entries.isEmpty())
        return;
    const int32_t index = indexOfText(text);
    if (index >= 0)
        setValueAndSend(index);
}
