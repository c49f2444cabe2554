#include "foundation/archive/findexedobjectarchive.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/freadstream.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "foundation/stream/fstreamcounter.h"

namespace {

constexpr int32_t kCurrentMagic = 0x61526348;
constexpr int32_t kOlderMagic = 0x41726368;
constexpr uint16_t kNullRecord = 0xFFFE;
constexpr uint16_t kBackReference = 0xFFFF;
constexpr uint16_t kStoredSizeBit = 0x8000;
constexpr int32_t kMaxClasses = 0x7FFF;
constexpr int32_t kHeaderSize = 12;
constexpr int32_t kSmallestClassEntry = 10; // empty name, size, version

struct IndexedClassEntry {
    std::string name;
    int32_t firstSize = -1;
    int16_t version = 0;
    const CmClassInfo* record = nullptr;
    bool creatable = false;
};

} // namespace

struct FIndexedObjectArchive::Tables {
    std::vector<IndexedClassEntry> classes;
    // Writing: class records and shared objects to their indices, each object's data size by index
    // (measured in the counting pass), and the number of object entries made in this pass.
    std::unordered_map<const CmClassInfo*, int32_t> classIndex;
    std::unordered_map<const CmObject*, int32_t> objectIndex;
    std::vector<int32_t> sizes;
    int32_t entries = 0;
    // Reading: this run's objects by index (null for one that refused to read), and every object
    // read, each with the one reference the archive holds until it ends.
    std::vector<CmObject*> objects;
    std::vector<CmObject*> held;
    int64_t end = 0;
    FReadStream* window = nullptr;
};

FIndexedObjectArchive::FIndexedObjectArchive(FStream* stream, bool writing)
    : FObjectArchiveBase(stream, writing), m_realStream(stream), m_tables(std::make_unique<Tables>())
{
    if (!m_stream)
        m_error = kStreamError;
}

FIndexedObjectArchive::~FIndexedObjectArchive()
{
    for (CmObject* object : m_tables->held)
        object->releaseReference();
}

bool FIndexedObjectArchive::writeClassOnly(const CmClassInfo* record)
{
    (void)record;
    return false;
}

const CmClassInfo* FIndexedObjectArchive::readClassOnly()
{
    return nullptr;
}

int64_t FIndexedObjectArchive::getBytesLeft() const
{
    if (m_writing || !m_stream)
        return 0;
    if (m_tables->window)
        return m_tables->window->left();
    const int64_t left = m_tables->end - m_stream->tell();
    return left > 0 ? left : 0;
}

// ---------------------------------------------------------------- writing

template <class Body> bool FIndexedObjectArchive::writeTwoPasses(Body body)
{
    if (!m_writing || m_error != kNoError || m_depth != 0)
        return false;
    Tables& tables = *m_tables;
    tables = Tables();
    FStreamCounter counter;
    counter.setSwap(m_realStream->getSwap());
    m_stream = &counter;
    m_counting = true;
    m_depth = 1;
    bool ok = body() && writeHeader(0);
    const int64_t total = counter.getSize();

    m_stream = m_realStream;
    m_counting = false;
    tables.objectIndex.clear();
    tables.entries = 0;
    if (ok && total > std::numeric_limits<int32_t>::max()) {
        setError(kRecordError);
        ok = false;
    }
    ok = ok && writeHeader(static_cast<int32_t>(total)) && body();
    m_depth = 0;
    return ok && m_error == kNoError;
}

bool FIndexedObjectArchive::writeHeader(int32_t totalSize)
{
    const auto& classes = m_tables->classes;
    bool ok = m_stream->writeInt32(kCurrentMagic) && m_stream->writeInt32(totalSize) &&
              m_stream->writeInt32(static_cast<int32_t>(classes.size()));
    for (size_t i = 0; ok && i < classes.size(); ++i)
        ok = m_stream->writeStringWithLength(classes[i].name.c_str()) &&
             m_stream->writeInt32(classes[i].firstSize) && m_stream->writeInt16(classes[i].version);
    if (!ok)
        setError(kStreamError);
    return ok;
}

bool FIndexedObjectArchive::writeObject(CmObject* object, bool shared)
{
    if (m_depth == 0)
        return writeTwoPasses([&] { return writeRecord(object, shared); });
    return writeRecord(object, shared);
}

bool FIndexedObjectArchive::writeString(const Orvantide::String& text)
{
    return writeTwoPasses([&] {
        if (text.writeToStream(*m_stream))
            return true;
        setError(kStreamError);
        return false;
    });
}

bool FIndexedObjectArchive::writeRecord(CmObject* object, bool shared)
{
    if (!m_writing || m_error != kNoError)
        return false;
    Tables& tables = *m_tables;
    auto streamFailed = [&] {
        setError(kStreamError);
        return false;
    };
    if (!object)
        return m_stream->writeInt16(static_cast<int16_t>(kNullRecord)) || streamFailed();
    if (shared) {
        const auto known = tables.objectIndex.find(object);
        if (known != tables.objectIndex.end())
            return (m_stream->writeInt16(static_cast<int16_t>(kBackReference)) &&
                    m_stream->writeInt32(known->second)) ||
                   streamFailed();
    }
    const CmClassInfo* record = object->getClassInfo();
    if (!record) {
        setError(kRecordError);
        return false;
    }
    auto classIt = tables.classIndex.find(record);
    const bool firstOfClass = classIt == tables.classIndex.end();
    if (firstOfClass) {
        if (!m_counting || static_cast<int32_t>(tables.classes.size()) >= kMaxClasses) {
            setError(kRecordError); // the second pass meets only classes the first one listed
            return false;
        }
        IndexedClassEntry entry;
        entry.name = record->getName();
        entry.version = static_cast<int16_t>(record->getClassVersion());
        tables.classes.push_back(entry);
        classIt = tables.classIndex.emplace(record, static_cast<int32_t>(tables.classes.size() - 1)).first;
    }
    const int32_t classIndex = classIt->second;
    const int32_t index = tables.entries++;
    if (shared)
        tables.objectIndex[object] = index;
    if (m_counting)
        tables.sizes.push_back(0);
    else if (index >= static_cast<int32_t>(tables.sizes.size())) {
        setError(kRecordError);
        return false;
    }
    if (!m_stream->writeInt16(static_cast<int16_t>(classIndex)) || !m_stream->writeInt32(tables.sizes[index]))
        return streamFailed();
    const int64_t start = m_stream->tell();
    if (!object->writeObject(*this)) {
        setError(kRecordError);
        return false;
    }
    const int64_t size = m_stream->tell() - start;
    if (m_counting) {
        if (size > std::numeric_limits<int32_t>::max()) {
            setError(kRecordError);
            return false;
        }
        tables.sizes[index] = static_cast<int32_t>(size);
        if (firstOfClass)
            tables.classes[classIndex].firstSize = static_cast<int32_t>(size);
    } else if (size != tables.sizes[index]) {
        setError(kRecordError); // the object wrote differently the second time: the header would lie
        return false;
    }
    return m_error == kNoError;
}

// ---------------------------------------------------------------- reading

bool FIndexedObjectArchive::readHeader(int64_t& end)
{
    const int64_t start = m_stream->tell();
    const int64_t streamEnd = m_stream->seek(0, FEndianStream::kSeekEnd);
    if (start < 0 || m_stream->seek(start, FEndianStream::kSeekSet) != start)
        return false;
    int32_t magic = 0;
    int32_t total = 0;
    int32_t count = 0;
    if (!m_stream->readInt32(magic) || (magic != kCurrentMagic && magic != kOlderMagic) ||
        !m_stream->readInt32(total) || !m_stream->readInt32(count))
        return false;
    if (total < kHeaderSize || (streamEnd >= start && total > streamEnd - start) || count < 0 ||
        count > kMaxClasses || count > (total - kHeaderSize) / kSmallestClassEntry)
        return false;
    end = start + total;
    m_tables->end = end;
    std::vector<IndexedClassEntry> classes;
    classes.reserve(static_cast<size_t>(count));
    const CmClassDictionary* dictionary = CmClassDictionary::instance();
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        if (!m_stream->readInt32(length) || length < 0 || length > getBytesLeft())
            return false;
        IndexedClassEntry entry;
        if (length > 0 && length <= FObjectArchiveBase::kMaxClassName) {
            char name[FObjectArchiveBase::kMaxClassName];
            if (m_stream->read(name, length) != length || name[length - 1] != 0)
                return false;
            entry.name = name;
        } else if (length > 0 && m_stream->seek(length, FEndianStream::kSeekCurrent) < 0) {
            return false;
        }
        if (!m_stream->readInt32(entry.firstSize) || !m_stream->readInt16(entry.version))
            return false;
        if (!entry.name.empty() && dictionary) {
            entry.record = dictionary->findClass(entry.name.c_str());
            entry.creatable = entry.record && entry.record->getCreator() &&
                              FPersistentClasses::contains(entry.name.c_str());
        }
        classes.push_back(std::move(entry));
    }
    if (m_stream->tell() > end)
        return false;
    // The older header is read over: its classes cannot be matched, so every record is refused.
    m_tables->classes = magic == kCurrentMagic ? std::move(classes) : std::vector<IndexedClassEntry>();
    m_tables->objects.clear();
    return true;
}

void FIndexedObjectArchive::finishTopRead(int64_t end)
{
    const int64_t here = m_stream->tell();
    if (here >= 0 && here < end && m_stream->seek(end, FEndianStream::kSeekSet) != end)
        setError(kStreamError);
}

Orvantide::IPtr<CmObject> FIndexedObjectArchive::readObject(const char* className, bool shared)
{
    (void)shared; // every object of this format is entered for later references
    if (m_writing || m_error != kNoError)
        return nullptr;
    if (m_depth != 0)
        return readRecord(className);
    int64_t end = 0;
    if (!readHeader(end)) {
        setError(kIndexedRecordError);
        return nullptr;
    }
    m_depth = 1;
    Orvantide::IPtr<CmObject> object = readRecord(className);
    m_depth = 0;
    finishTopRead(end);
    return object;
}

bool FIndexedObjectArchive::readString(Orvantide::String& text)
{
    if (m_writing || m_error != kNoError || m_depth != 0)
        return false;
    int64_t end = 0;
    if (!readHeader(end)) {
        setError(kIndexedRecordError);
        return false;
    }
    FReadStream window(m_stream, end - m_stream->tell());
    const bool ok = text.readFromStream(window);
    (void)window.skipRest();
    finishTopRead(end);
    if (!ok)
        setError(kRecordError);
    return ok;
}

Orvantide::IPtr<CmObject> FIndexedObjectArchive::readRecord(const char* className)
{
    Tables& tables = *m_tables;
    auto malformed = [&]() -> Orvantide::IPtr<CmObject> {
        setError(kIndexedRecordError);
        return nullptr;
    };
    int16_t stored = 0;
    if (getBytesLeft() < 2 || !m_stream->readInt16(stored))
        return malformed();
    const auto header = static_cast<uint16_t>(stored);
    if (header == kNullRecord)
        return nullptr;
    if (header == kBackReference) {
        int32_t index = 0;
        if (getBytesLeft() < 4 || !m_stream->readInt32(index) || index < 0 ||
            index >= static_cast<int32_t>(tables.objects.size()) || !tables.objects[index])
            return malformed();
        CmObject* object = tables.objects[index];
        if (className && !object->isA(className)) {
            setError(kClassError);
            return nullptr;
        }
        return Orvantide::IPtr<CmObject>::share(object);
    }
    const int32_t classIndex = header & ~kStoredSizeBit;
    if (classIndex >= static_cast<int32_t>(tables.classes.size()))
        return malformed();
    const IndexedClassEntry& entry = tables.classes[classIndex];
    int32_t size = entry.firstSize;
    if (!(header & kStoredSizeBit) && (getBytesLeft() < 4 || !m_stream->readInt32(size)))
        return malformed();
    if (size < 0 || size > getBytesLeft())
        return malformed();

    FReadStream window(m_stream, size);
    auto skip = [&]() -> Orvantide::IPtr<CmObject> {
        if (!window.skipRest())
            setError(kStreamError);
        return nullptr;
    };
    Orvantide::IPtr<CmObject> object = entry.creatable ? entry.record->createInstance() : nullptr;
    if (!object)
        return skip(); // a class this program cannot make from a file: read as null
    if (className && !object->isA(className)) {
        setError(kClassError);
        return skip();
    }
    const auto index = tables.objects.size();
    tables.objects.push_back(object.get());
    object->addReference(); // the archive's own, until it ends
    tables.held.push_back(object.get());

    FStream* savedStream = m_stream;
    FReadStream* savedWindow = tables.window;
    const int16_t savedVersion = m_version;
    m_stream = &window;
    tables.window = &window;
    m_version = entry.version;
    const bool ok = object->readObject(*this);
    m_stream = savedStream;
    tables.window = savedWindow;
    m_version = savedVersion;

    if (!ok) {
        tables.objects[index] = nullptr; // later references to it are malformed
        tables.held.erase(std::find(tables.held.begin(), tables.held.end(), object.get()));
        object->releaseReference(); // the archive's own
        setError(kObjectRefused);
        return skip();
    }
    (void)skip();
    return object;
}
