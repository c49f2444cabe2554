#include "files/ui/uresourceref.h"

#include <cstdio>

#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/fdataresource.h"
#include "platform/ascii.h"

namespace {

// The bytes of a resource are the program's constant data: reading works in place, writing is
// refused instead of touching them.
class UResourceStream : public FMemoryStream {
    CM_DECLARE_CLASS(UResourceStream, FMemoryStream)
public:
    UResourceStream() = default;
    int64_t write(const void* buffer, int64_t count) override
    {
        (void)buffer;
        (void)count;
        return 0;
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        (void)archive;
        return false;
    }
    bool restoreAttributes(FAttributes& attributes) override
    {
        (void)attributes;
        return false;
    }
    using FMemoryStream::write;
};

} // namespace

CM_CLASS_WITHOUT_RECORD(UResourceStream)

UResourceRef::UResourceRef(int16_t kind, int32_t number, const FBuiltinResource* module)
    : m_kind(kind), m_number(number), m_name(nullptr), m_module(module)
{
}

UResourceRef::UResourceRef(int16_t kind, const char* name, const FBuiltinResource* module)
    : m_kind(kind), m_number(-1), m_name(name), m_module(module)
{
}

const FBuiltinResource* UResourceRef::find() const
{
    char numbered[16];
    const char* name = m_name;
    if (!name) {
        std::snprintf(numbered, sizeof numbered, "#%u", static_cast<unsigned>(m_number & 0xFFFF));
        name = numbered;
    }
    const FBuiltinResource* table = m_module ? m_module : kBuiltinResources;
    for (const FBuiltinResource* entry = table; entry->name; ++entry)
        if (platform::asciiCompareIgnoreCase(entry->name, name) == 0)
            return entry;
    return nullptr;
}

int32_t UResourceRef::getSize()
{
    if (m_size > 0 || m_kind != kRawData)
        return m_size;
    const FBuiltinResource* entry = find();
    if (entry)
        m_size = static_cast<int32_t>(entry->size);
    return m_size;
}

Orvantide::IPtr<FMemoryStream> UResourceRef::openStream()
{
    const FBuiltinResource* entry = find();
    if (!entry || !entry->data)
        return nullptr;
    if (m_size == 0)
        m_size = static_cast<int32_t>(entry->size);
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new UResourceStream);
    // The stream never writes through the pointer (see UResourceStream).
    stream->constructOnMemory(const_cast<uint8_t*>(entry->data), static_cast<int32_t>(entry->size));
    return stream;
}
