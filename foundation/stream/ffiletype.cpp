#include "foundation/stream/ffiletype.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FFileType, 0)

namespace {

void assignLower(FString& target, const char* text)
{
    target = text;
    target.toLower();
}

bool bothSetAndEqual(const FString& a, const FString& b)
{
    return !a.isEmpty() && !b.isEmpty() && a.compareString(b, Orvantide::kCompareByDefault) == 0;
}

// Copies at most size - 1 characters and always terminates.
void copyField(char* field, int32_t size, const FString& text)
{
    std::memset(field, 0, static_cast<size_t>(size));
    const int32_t n = text.length() < size - 1 ? text.length() : size - 1;
    std::memcpy(field, text.getText(), static_cast<size_t>(n));
}

FString fieldText(const char* field, int32_t size)
{
    const void* end = std::memchr(field, 0, static_cast<size_t>(size));
    const int32_t n = end ? static_cast<int32_t>(static_cast<const char*>(end) - field) : size;
    return FString(field, n);
}

} // namespace

FFileType::FFileType(const char* description, const char* macType, const char* dosExtension,
                     const char* unixExtension, const char* mimeType, const char* alternativeMimeType)
    : m_macType(makeMacType(macType)), m_description(description)
{
    assignLower(m_dosExtension, dosExtension);
    assignLower(m_unixExtension, unixExtension);
    assignLower(m_mimeType, mimeType);
    assignLower(m_alternativeMimeType, alternativeMimeType);
}

FFileType::FFileType(uint32_t macType) : m_macType(macType) {}

void FFileType::clear()
{
    m_macType = 0;
    m_dosExtension = "";
    m_unixExtension = "";
    m_mimeType = "";
    m_alternativeMimeType = "";
    m_description = "";
}

void FFileType::setDosExtension(const char* extension)
{
    assignLower(m_dosExtension, extension);
}

void FFileType::setUnixExtension(const char* extension)
{
    assignLower(m_unixExtension, extension);
}

void FFileType::setMimeTypes(const char* mimeType, const char* alternativeMimeType)
{
    assignLower(m_mimeType, mimeType);
    assignLower(m_alternativeMimeType, alternativeMimeType);
}

bool FFileType::isKnown() const
{
    return !m_dosExtension.isEmpty() || !m_unixExtension.isEmpty() || !m_mimeType.isEmpty() || m_macType != 0;
}

bool FFileType::isSameType(const FFileType& other) const
{
    return bothSetAndEqual(m_dosExtension, other.m_dosExtension) ||
           bothSetAndEqual(m_unixExtension, other.m_unixExtension) ||
           bothSetAndEqual(m_mimeType, other.m_mimeType) ||
           bothSetAndEqual(m_alternativeMimeType, other.m_alternativeMimeType) ||
           bothSetAndEqual(m_mimeType, other.m_alternativeMimeType) ||
           bothSetAndEqual(m_alternativeMimeType, other.m_mimeType);
}

bool FFileType::isEqual(const CmObject* other) const
{
    const FFileType* type = castTo<FFileType>(const_cast<CmObject*>(other));
    return type != nullptr && isSameType(*type);
}

void FFileType::toComponentRecord(ComponentRecord& record) const
{
    record.macType = m_macType;
    copyField(record.dosExtension, sizeof(record.dosExtension), m_dosExtension);
    copyField(record.description, sizeof(record.description), m_description);
}

void FFileType::fromComponentRecord(const ComponentRecord& record)
{
    m_macType = record.macType;
    m_dosExtension = fieldText(record.dosExtension, sizeof(record.dosExtension));
    m_dosExtension.toLower();
    m_description = fieldText(record.description, sizeof(record.description));
    m_unixExtension = "";
    m_mimeType = "";
    m_alternativeMimeType = "";
}

uint32_t FFileType::makeMacType(const char* fourCharacters)
{
    if (!fourCharacters)
        return 0;
    const size_t length = strnlen(fourCharacters, 4);
    if (length < 3)
        return 0;
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = (code << 8) | (i < length ? static_cast<uint8_t>(fourCharacters[i]) : 0u);
    return code;
}
