#include "files/ui/uresourceref.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/fdataresource.h"
#include "platform/ascii.h"
#include "platform/cursor.h"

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
    return findNamed(name);
}

const FBuiltinResource* UResourceRef::findNamed(const char* name) const
{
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

void UResourceRef::cursorFileName(int32_t number, char (&name)[24])
{
    std::snprintf(name, sizeof name, "cursor%u.cur", static_cast<unsigned>(number & 0xFFFF));
}

std::unique_ptr<platform::Cursor> UResourceRef::loadCursor()
{
    if (m_kind != kCursor)
        return nullptr;
    char numbered[24];
    const char* name = m_name;
    if (!name) {
        cursorFileName(m_number, numbered);
        name = numbered;
    }
    const FBuiltinResource* entry = findNamed(name);
    if (!entry || !entry->data)
        return nullptr;
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new UResourceStream);
    stream->constructOnMemory(const_cast<uint8_t*>(entry->data), static_cast<int32_t>(entry->size));
    return readCursorFile(*stream);
}

namespace {

constexpr int64_t kLargestCursorFile = int64_t(1) << 20;

uint16_t cursorWord(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t cursorLong(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

std::unique_ptr<platform::Cursor> UResourceRef::readCursorFile(FStream& stream)
{
    // Read from here to the end (cursor files are small), so that every offset can be checked.
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        const int64_t got = stream.read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (int64_t(bytes.size()) > kLargestCursorFile)
            return nullptr;
    }
    const uint64_t size = bytes.size();
    if (size < 6 || cursorWord(&bytes[0]) != 0 || cursorWord(&bytes[2]) != 2)
        return nullptr;
    const uint32_t count = cursorWord(&bytes[4]);
    constexpr uint64_t kHeaderAndPalette = 48;
    constexpr uint64_t kMaskBytes = 128;
    constexpr int32_t kSide = 32;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = 6 + uint64_t(i) * 16;
        if (at + 16 > size)
            return nullptr;
        const uint8_t* entry = &bytes[at];
        if (entry[0] != kSide || entry[1] != kSide)
            continue;
        const platform::Point hotSpot{cursorWord(entry + 4), cursorWord(entry + 6)};
        const uint64_t imageSize = cursorLong(entry + 8);
        const uint64_t offset = cursorLong(entry + 12);
        const uint64_t needed = kHeaderAndPalette + 2 * kMaskBytes;
        if (imageSize < needed || offset > size || size - offset < needed || size - offset < imageSize)
            return nullptr;
        // The file keeps the bottom row first.
        uint8_t xorMask[kMaskBytes];
        uint8_t andMask[kMaskBytes];
        const uint8_t* xorRows = &bytes[offset + kHeaderAndPalette];
        const uint8_t* andRows = xorRows + kMaskBytes;
        for (int32_t row = 0; row < kSide; ++row) {
            std::memcpy(xorMask + row * 4, xorRows + (kSide - 1 - row) * 4, 4);
            std::memcpy(andMask + row * 4, andRows + (kSide - 1 - row) * 4, 4);
        }
        std::string error;
        return platform::Cursor::fromMasks(andMask, xorMask, kSide, kSide, hotSpot, error);
    }
    return nullptr;
}
