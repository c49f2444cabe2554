#include "foundation/archive/fobjectarchive.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmobject.h"
#include "foundation/stream/fstream.h"

namespace {

constexpr int32_t kBaseRecordTag = -2;
constexpr int32_t kClassRecordTag = -1;
constexpr uint32_t kKnownClassBit = 0x80000000u;
constexpr int64_t kMaxOffset = std::numeric_limits<int32_t>::max();
// Longer names cannot belong to a registered class; they are skipped as unknown, never allocated.

struct ReadObjectEntry {
    int32_t offset;
    CmObject* object;   // one reference held by the archive
    int32_t retained;   // further references handed over through retainObject
};

struct ReadClassEntry {
    int32_t offset;
    const CmClassInfo* record;
    int16_t version;
    bool creatable;
};

template <class Entry>
typename std::vector<Entry>::iterator findOffset(std::vector<Entry>& entries, int32_t offset)
{
    auto it = std::lower_bound(entries.begin(), entries.end(), offset,
                               [](const Entry& e, int32_t o) { return e.offset < o; });
    return it != entries.end() && it->offset == offset ? it : entries.end();
}

// Entries arrive almost always in rising order; the rest go to their place.
template <class Entry>
void insertByOffset(std::vector<Entry>& entries, const Entry& entry)
{
    if (entries.empty() || entries.back().offset < entry.offset) {
        entries.push_back(entry);
        return;
    }
    auto it = std::lower_bound(entries.begin(), entries.end(), entry.offset,
                               [](const Entry& e, int32_t o) { return e.offset < o; });
    if (it != entries.end() && it->offset == entry.offset)
        *it = entry;
    else
        entries.insert(it, entry);
}

} // namespace

struct FObjectArchive::Reading {
    std::vector<ReadObjectEntry> objects;
    std::vector<ReadClassEntry> classes;
};

struct FObjectArchive::Writing {
    // Objects and class records to their offsets.
    std::unordered_map<const void*, int32_t> written;
};

FObjectArchive::FObjectArchive(FStream* stream, bool writing) : FObjectArchiveBase(stream, writing)
{
    m_limit = std::numeric_limits<int64_t>::max();
    if (!m_stream) {
        m_error = kStreamError;
        return;
    }
    m_start = m_stream->tell();
    if (writing) {
        m_writeState = std::make_unique<Writing>();
        m_writeState->written.reserve(1000);
        return;
    }
    m_readState = std::make_unique<Reading>();
    m_readState->objects.reserve(4096);
    m_readState->classes.reserve(100);
    const int64_t end = m_stream->seek(0, FEndianStream::kSeekEnd);
    if (m_stream->seek(m_start, FEndianStream::kSeekSet) != m_start)
        m_error = kStreamError;
    if (end >= m_start)
        m_limit = end;
}

FObjectArchive::~FObjectArchive()
{
    if (!m_readState)
        return;
    for (ReadObjectEntry& entry : m_readState->objects) {
        for (int32_t i = 0; i < entry.retained; ++i)
            entry.object->releaseReference();
        entry.object->releaseReference();
    }
}

int64_t FObjectArchive::position() const
{
    return m_stream->tell() - m_start;
}

int64_t FObjectArchive::getBytesLeft() const
{
    if (!m_readState || !m_stream)
        return 0;
    const int64_t left = m_limit - m_stream->tell();
    return left > 0 ? left : 0;
}

bool FObjectArchive::seekTo(int64_t offset)
{
    return m_stream->seek(m_start + offset, FEndianStream::kSeekSet) == m_start + offset;
}

// ---------------------------------------------------------------- writing

bool FObjectArchive::writeRecord(int32_t tag, const CmClassInfo* record)
{
    const int64_t offset = position();
    if (offset < 0 || offset > kMaxOffset) {
        setError(kRecordError);
        return false;
    }
    m_writeState->written[record] = static_cast<int32_t>(offset);
    const char* name = record->getName();
    const size_t length = std::strlen(name) + 1;
    if (!m_stream->writeInt32(tag) || !m_stream->writeInt32(static_cast<int32_t>(length))
        || m_stream->write(name, static_cast<int64_t>(length)) != static_cast<int64_t>(length)
        || !m_stream->writeInt16(static_cast<int16_t>(record->getClassVersion()))) {
        setError(kStreamError);
        return false;
    }
    return true;
}

bool FObjectArchive::writeClass(const CmClassInfo* record)
{
    auto& written = m_writeState->written;
    auto known = written.find(record);
    if (known != written.end()) {
        if (!m_stream->writeInt32(static_cast<int32_t>(static_cast<uint32_t>(known->second) | kKnownClassBit))) {
            setError(kStreamError);
            return false;
        }
        return true;
    }
    for (const CmClassInfo* base = record->getParent(); base && written.find(base) == written.end();
         base = base->getParent()) {
        if (!writeRecord(kBaseRecordTag, base))
            return false;
    }
    return writeRecord(kClassRecordTag, record);
}

bool FObjectArchive::writeObject(CmObject* object, bool shared)
{
    if (!m_writeState || m_error != kNoError)
        return false;
    if (!object) {
        if (!m_stream->writeInt32(0)) {
            setError(kStreamError);
            return false;
        }
        return true;
    }
    auto& written = m_writeState->written;
    if (shared) {
        auto known = written.find(object);
        if (known != written.end()) {
            if (!m_stream->writeInt32(known->second)) {
                setError(kStreamError);
                return false;
            }
            return true;
        }
    }
    const CmClassInfo* record = object->getClassInfo();
    if (!record) {
        setError(kRecordError);
        return false;
    }
    if (!writeClass(record))
        return false;

    const int64_t sizeField = position();
    if (sizeField > kMaxOffset) {
        setError(kRecordError);
        return false;
    }
    if (!m_stream->writeInt32(0)) {
        setError(kStreamError);
        return false;
    }
    if (shared)
        written[object] = static_cast<int32_t>(sizeField);

    if (!object->writeObject(*this)) {
        setError(kRecordError);
        return false;
    }
    const int64_t end = position();
    const int64_t size = end - sizeField - 4;
    if (size < 0 || size > kMaxOffset) {
        setError(kRecordError);
        return false;
    }
    if (!seekTo(sizeField) || !m_stream->writeInt32(static_cast<int32_t>(size)) || !seekTo(end)) {
        setError(kStreamError);
        return false;
    }
    return true;
}

bool FObjectArchive::writeClassOnly(const CmClassInfo* record)
{
    if (!m_writeState || m_error != kNoError || !record)
        return false;
    if (!writeClass(record))
        return false;
    if (!m_stream->writeInt32(0)) {
        setError(kStreamError);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- reading

bool FObjectArchive::readTag(int32_t& value)
{
    if (m_limit - m_stream->tell() < 4 || !m_stream->readInt32(value)) {
        setError(kRecordError);
        return false;
    }
    return true;
}

// A name whose length is refused or whose bytes are missing is an error; a name too long for any
// registered class is skipped and reported as not fitting.
bool FObjectArchive::readName(char* name, int32_t capacity, bool& fits)
{
    int32_t length = 0;
    if (m_limit - m_stream->tell() < 4 || !m_stream->readInt32(length) || length <= 0
        || length > m_limit - m_stream->tell()) {
        setError(kClassError);
        return false;
    }
    fits = length <= capacity;
    if (!fits) {
        if (!seekTo(position() + length)) {
            setError(kStreamError);
            return false;
        }
        return true;
    }
    if (m_stream->read(name, length) != length) {
        setError(kClassError);
        return false;
    }
    name[length - 1] = 0;
    return true;
}

bool FObjectArchive::readRecordBody(int32_t tag, int32_t offset, ClassPart& part)
{
    char name[kMaxClassName];
    bool fits = false;
    if (!readName(name, kMaxClassName, fits))
        return false;
    int16_t version = 0;
    if (m_limit - m_stream->tell() < 2 || !m_stream->readInt16(version)) {
        setError(kRecordError);
        return false;
    }
    ReadClassEntry entry{offset, nullptr, version, false};
    if (fits) {
        const CmClassDictionary* dictionary = CmClassDictionary::instance();
        entry.record = dictionary ? dictionary->findClass(name) : nullptr;
        entry.creatable = entry.record && entry.record->getCreator() && FPersistentClasses::contains(name);
    }
    insertByOffset(m_readState->classes, entry);
    part.tag = tag;
    part.record = entry.record;
    part.version = entry.version;
    part.creatable = entry.creatable;
    return true;
}

// A class record met again through a reference, whose first reading was skipped (it lay inside an
// object of an unknown class, or in data its reader left unread). Reads only the one record there.
bool FObjectArchive::readRecordAt(int64_t offset, ClassPart& part)
{
    const int64_t back = position();
    const int64_t savedLimit = m_limit;
    m_limit = m_start + back;   // the record must lie wholly before the reference
    bool ok = seekTo(offset);
    int32_t tag = 0;
    if (ok)
        ok = readTag(tag);
    if (ok && tag != kBaseRecordTag && tag != kClassRecordTag) {
        setError(kRecordError);
        ok = false;
    }
    if (ok)
        ok = readRecordBody(tag, static_cast<int32_t>(offset), part);
    m_limit = savedLimit;
    if (!seekTo(back)) {
        setError(kStreamError);
        return false;
    }
    return ok;
}

bool FObjectArchive::readClass(ClassPart& part)
{
    for (;;) {
        const int64_t tagOffset = position();
        int32_t tag = 0;
        if (!readTag(tag))
            return false;
        if (tag >= 0) {
            if (part.tag == kBaseRecordTag) {
                // Base records lead only to the object's own class record.
                setError(kRecordError);
                return false;
            }
            part.tag = tag;
            return true;
        }
        if (tag == kBaseRecordTag || tag == kClassRecordTag) {
            if (tagOffset > kMaxOffset) {
                setError(kRecordError);
                return false;
            }
            if (!readRecordBody(tag, static_cast<int32_t>(tagOffset), part))
                return false;
            if (tag == kBaseRecordTag)
                continue;
            break;
        }
        if (part.tag == kBaseRecordTag) {
            setError(kRecordError);
            return false;
        }
        // A known class: only records that lie before this reference exist.
        const int32_t offset = static_cast<int32_t>(static_cast<uint32_t>(tag) & ~kKnownClassBit);
        if (offset >= tagOffset) {
            setError(kRecordError);
            return false;
        }
        auto found = findOffset(m_readState->classes, offset);
        if (found != m_readState->classes.end()) {
            part.tag = tag;
            part.record = found->record;
            part.version = found->version;
            part.creatable = found->creatable;
        } else if (!readRecordAt(offset, part)) {
            return false;
        } else {
            part.tag = tag;
        }
        break;
    }
    int32_t size = 0;
    if (!readTag(size))
        return false;
    part.size = size;
    return true;
}

Orvantide::IPtr<CmObject> FObjectArchive::backReference(int32_t offset, const char* className)
{
    auto found = findOffset(m_readState->objects, offset);
    if (found == m_readState->objects.end()) {
        setError(kRecordError);
        return nullptr;
    }
    if (className && !found->object->isA(className)) {
        setError(kClassError);
        return nullptr;
    }
    return Orvantide::IPtr<CmObject>::share(found->object);
}

Orvantide::IPtr<CmObject> FObjectArchive::readObject(const char* className, bool shared)
{
    if (!m_readState || !m_stream)
        return nullptr;
    ClassPart part;
    if (!readClass(part))
        return nullptr;
    if (part.tag == 0)
        return nullptr;
    if (part.tag > 0)
        return backReference(part.tag, className);

    const int64_t dataStart = m_stream->tell();
    if (part.size < 0 || part.size > m_limit - dataStart) {
        setError(kRecordError);
        return nullptr;
    }
    const int64_t dataEnd = dataStart + part.size;
    if (dataStart - 4 - m_start > kMaxOffset) {
        setError(kRecordError);
        return nullptr;
    }
    auto skip = [&]() -> Orvantide::IPtr<CmObject> {
        if (m_stream->seek(dataEnd, FEndianStream::kSeekSet) != dataEnd)
            setError(kStreamError);
        return nullptr;
    };
    if (!part.record)
        return skip();   // a class of a newer program: skipped without error
    Orvantide::IPtr<CmObject> object = part.creatable ? part.record->createInstance() : nullptr;
    if (!object) {
        setError(kRecordError);
        return skip();
    }
    if (className && !object->isA(className)) {
        setError(kClassError);
        return skip();
    }
    const int32_t offset = static_cast<int32_t>(dataStart - 4 - m_start);
    if (shared) {
        object->addReference();
        insertByOffset(m_readState->objects, ReadObjectEntry{offset, object.get(), 0});
    }

    const int16_t savedVersion = m_version;
    const int64_t savedLimit = m_limit;
    m_version = part.version;
    m_limit = dataEnd;
    const bool ok = object->readObject(*this);
    m_version = savedVersion;
    m_limit = savedLimit;

    if (!ok) {
        if (shared) {
            auto entry = findOffset(m_readState->objects, offset);
            if (entry != m_readState->objects.end()) {
                for (int32_t i = 0; i < entry->retained; ++i)
                    entry->object->releaseReference();
                entry->object->releaseReference();
                m_readState->objects.erase(entry);
            }
        }
        setError(kObjectRefused);
        return skip();
    }
    if (m_stream->tell() != dataEnd && m_stream->seek(dataEnd, FEndianStream::kSeekSet) != dataEnd)
        setError(kStreamError);
    return object;
}

const CmClassInfo* FObjectArchive::readClassOnly()
{
    if (!m_readState || !m_stream)
        return nullptr;
    ClassPart part;
    if (!readClass(part))
        return nullptr;
    if (part.tag >= 0) {
        setError(kRecordError);
        return nullptr;
    }
    if (part.record)
        m_version = part.version;
    return part.record;
}

int16_t FObjectArchive::getClassVersion(const char* className) const
{
    if (!m_readState || !className)
        return 0;
    for (const ReadClassEntry& entry : m_readState->classes) {
        if (entry.record && std::strcmp(entry.record->getName(), className) == 0)
            return entry.version;
    }
    return 0;
}

bool FObjectArchive::retainObject(CmObject* object)
{
    if (!m_readState || !object)
        return false;
    for (ReadObjectEntry& entry : m_readState->objects) {
        if (entry.object == object) {
            ++entry.retained;
            return true;
        }
    }
    return false;
}
