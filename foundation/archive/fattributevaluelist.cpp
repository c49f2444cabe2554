#include "foundation/archive/fattributevaluelist.h"

#include "foundation/archive/fattributevalue.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/stream/fstream.h"

namespace {

// The smallest stored value: a 2-byte flags word and an 8-byte number or a 4-byte object tag, after
// a key of at least 4 bytes.
constexpr int64_t kMinStoredValue = 10;

} // namespace

FAttributeValueList::~FAttributeValueList()
{
    removeAll();
}

FAttributeValue* FAttributeValueList::valueAt(int32_t index) const
{
    return index >= 0 && index < count() ? m_values[static_cast<size_t>(index)] : nullptr;
}

bool FAttributeValueList::removeAt(int32_t index)
{
    if (index < 0 || index >= count())
        return false;
    FAttributeValue* value = m_values[static_cast<size_t>(index)];
    m_values.erase(m_values.begin() + index);
    value->releaseReference();
    return true;
}

void FAttributeValueList::removeAll()
{
    std::vector<FAttributeValue*> values;
    values.swap(m_values);
    for (FAttributeValue* value : values)
        value->releaseReference();
}

void FAttributeValueList::copyFrom(const FAttributeValueList& other)
{
    if (&other == this)
        return;
    removeAll();
    for (FAttributeValue* value : other.m_values) {
        if (!value->isCopied())
            continue;
        if (CmObject* copy = value->clone())
            m_values.push_back(static_cast<FAttributeValue*>(copy));
    }
}

void FAttributeValueList::append(FAttributeValue* value)
{
    if (m_values.capacity() == m_values.size())
        m_values.reserve(m_values.size() + 10);
    m_values.push_back(value);
}

void FAttributeValueList::replaceAt(int32_t index, FAttributeValue* value)
{
    FAttributeValue* old = m_values[static_cast<size_t>(index)];
    m_values[static_cast<size_t>(index)] = value;
    old->releaseReference();
}

bool FAttributeValueList::write(FObjectArchiveBase& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    int32_t stored = 0;
    for (const FAttributeValue* value : m_values)
        stored += value->isStored() ? 1 : 0;
    if (!stream->writeInt32(stored)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    for (FAttributeValue* value : m_values) {
        if (value->isStored() && !value->writeObject(archive))
            return false;
    }
    return true;
}

bool FAttributeValueList::read(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t stored = 0;
    if (!stream || !stream->readInt32(stored))
        return false;
    if (stored < 0 || stored > archive.getBytesLeft() / kMinStoredValue) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    for (int32_t i = 0; i < stored; ++i) {
        FAttributeValue* entry = createEntry();
        if (entry->readObject(archive)) {
            const int32_t index = indexOfEntry(*entry);
            if (index >= 0)
                replaceAt(index, entry);
            else
                append(entry);
            continue;
        }
        entry->releaseReference();
        const int32_t error = archive.getError();
        if (error == FObjectArchiveBase::kNoError)
            continue;
        if (error != FObjectArchiveBase::kObjectRefused && error != FObjectArchiveBase::kRecordError)
            return false;
        archive.clearError();
    }
    return true;
}

bool FAttributeValueList::readInt64(const FAttributeValue* value, int64_t& result)
{
    if (!value)
        return false;
    result = value->getInt64();
    return true;
}

bool FAttributeValueList::readDouble(const FAttributeValue* value, double& result)
{
    if (!value)
        return false;
    result = value->getDouble();
    return true;
}

CmObject* FAttributeValueList::readObject(const FAttributeValue* value, const char* className)
{
    if (!value)
        return nullptr;
    CmObject* object = value->getObject();
    if (!object) {
        Orvantide::FUnknown* unknown = value->getInterface();
        void* behind = nullptr;
        if (unknown && unknown->queryInterface(CmObject::cmObjectIid, &behind) == Orvantide::kResultOk)
            object = static_cast<CmObject*>(behind);
    }
    if (object && className && !object->isA(className))
        return nullptr;
    return object;
}
