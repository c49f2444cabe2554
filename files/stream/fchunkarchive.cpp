#include "files/stream/fchunkarchive.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <unistd.h>

#include "files/path/fnpath.h"
#include "files/stream/fbufferedstream.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/ffilestream.h"

namespace {

// A read-only view of one chunk's data: positions count from the data's start and nothing past its
// end can be read, so an object archive stays inside its chunk.
class FChunkWindow : public FStream {
    CM_DECLARE_CLASS(FChunkWindow, FStream)
public:
    FChunkWindow() = default;
    FChunkWindow(FStream* source, int64_t start, int64_t length) : m_source(source), m_start(start), m_length(length)
    {
        m_swap = source->getSwap();
    }
    FChunkWindow(const FChunkWindow&) = delete;
    FChunkWindow& operator=(const FChunkWindow&) = delete;

    int64_t read(void* buffer, int64_t count) override
    {
        if (!m_source || count <= 0 || m_position >= m_length)
            return 0;
        const int64_t n = std::min(count, m_length - m_position);
        if (m_source->seek(m_start + m_position, kSeekSet) != m_start + m_position)
            return 0;
        const int64_t got = m_source->read(buffer, n);
        if (got > 0)
            m_position += got;
        return got > 0 ? got : 0;
    }
    int64_t write(const void*, int64_t) override { return 0; }
    int64_t seek(int64_t offset, int32_t mode) override
    {
        const int64_t base = mode == kSeekSet ? 0 : mode == kSeekCurrent ? m_position : m_length;
        if (mode < kSeekSet || mode > kSeekEnd || base + offset < 0)
            return -1;
        m_position = base + offset;
        return m_position;
    }
    int64_t tell() override { return m_position; }
    using FStream::read;
    using FStream::seek;
    using FStream::tell;
    using FStream::write;
    void rewind() override { m_position = 0; }
    bool isValid() const override { return m_source && m_source->isValid(); }

private:
    FStream* m_source = nullptr;
    int64_t m_start = 0;
    int64_t m_length = 0;
    int64_t m_position = 0;
};

CM_CLASS_WITHOUT_RECORD(FChunkWindow)

bool readText(FStream& stream, uint32_t length, FString& text)
{
    std::string bytes(length, '\0');
    if (length > 0 && stream.read(bytes.data(), length) != static_cast<int64_t>(length))
        return false;
    text.assign(bytes.c_str(), static_cast<int32_t>(length));
    return true;
}

bool writeText(FStream& stream, const FString& text)
{
    const int32_t length = text.length();
    return stream.writeInt32(length) && (length == 0 || stream.write(text.getText(), length) == length);
}

} // namespace

FChunkArchive::FChunkArchive(FStream* stream) : FRiffFile(stream) {}

FChunkArchive::~FChunkArchive()
{
    clearEntries();
}

void FChunkArchive::clearEntries()
{
    m_entries.clear();
}

bool FChunkArchive::addObject(const char* name, CmObject* object)
{
    if (!object)
        return false;
    FChunkArchiveEntry entry;
    entry.name.assign(name);
    entry.className.assign(object->getClassName());
    entry.object = Orvantide::IPtr<CmObject>::share(object);
    m_entries.push_back(std::move(entry));
    return true;
}

bool FChunkArchive::writeRootEntry(const FChunkArchiveEntry& entry)
{
    return writeText(*m_stream, entry.name) && writeText(*m_stream, entry.className);
}

bool FChunkArchive::write(int32_t formType)
{
    if (!m_stream)
        return false;
    try {
        if (!beginForm(formType, 0))
            return false;
        for (const FChunkArchiveEntry& entry : m_entries) {
            if (!beginChunk(kRoot, 0) || !writeRootEntry(entry) || !endChunk())
                return false;
            if (!beginChunk(kArch, 0))
                return false;
            bool written = false;
            {
                FObjectArchive archive(m_stream, true);
                written = archive.writeObject(entry.object.get(), true) && archive.getError() == 0;
            }
            if (!written || !endChunk())
                return false;
        }
        return endForm() && m_stream->isValid();
    } catch (...) {
        // An object that throws while writing itself fails the write, as any other failure.
        return false;
    }
}

bool FChunkArchive::readRootEntry(uint32_t length, FChunkArchiveEntry& entry)
{
    uint32_t nameLength = 0;
    uint32_t classLength = 0;
    if (length < 8 || !m_stream->readUInt32(nameLength) || nameLength > length - 8 ||
        !readText(*m_stream, nameLength, entry.name) || !m_stream->readUInt32(classLength) ||
        classLength != length - 8 - nameLength)
        return false;
    return readText(*m_stream, classLength, entry.className);
}

bool FChunkArchive::readIndex(int32_t formType)
{
    clearEntries();
    if (!m_stream)
        return false;
    const int64_t fileLength = m_stream->seek(0, FEndianStream::kSeekEnd);
    if (fileLength < 12 || fileLength > static_cast<int64_t>(kMaxLength))
        return false;
    int32_t type = 0;
    uint32_t formSize = 0;
    if (!readFormHeader(type, formSize) || type != formType)
        return false;
    // A form size of 0 is only true of an archive without entries; a longer file was cut off
    // before its size was written and is damaged.
    if (formSize == 0)
        return fileLength == 12;
    if (formSize > fileLength - 12)
        return false;

    int64_t position = 12;
    const int64_t end = 12 + static_cast<int64_t>(formSize);
    std::vector<FChunkArchiveEntry> entries;
    while (position < end) {
        int32_t identifier = 0;
        uint32_t length = 0;
        if (end - position < 8 || !readChunkHeader(identifier, length) || length > end - position - 8)
            return false;
        const int64_t dataEnd = position + 8 + length;
        if (identifier == kRoot) {
            FChunkArchiveEntry entry;
            if (!readRootEntry(length, entry))
                return false;
            // Every entry's archive follows its "ROOT" directly.
            int32_t archId = 0;
            uint32_t archLength = 0;
            if (end - dataEnd < 8 || !readChunkHeader(archId, archLength) || archId != kArch ||
                archLength > end - dataEnd - 8)
                return false;
            entry.archOffset = static_cast<uint32_t>(dataEnd);
            entry.archLength = archLength;
            entries.push_back(std::move(entry));
            position = dataEnd + 8 + archLength;
        } else {
            position = dataEnd;
        }
        if (m_stream->seek(position, FEndianStream::kSeekSet) != position)
            return false;
    }
    m_entries = std::move(entries);
    return true;
}

int32_t FChunkArchive::findEntry(const char* name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name.compare(name, Orvantide::kCompareByDefault) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

Orvantide::IPtr<CmObject> FChunkArchive::readObject(const char* name)
{
    const int32_t index = findEntry(name);
    if (index < 0 || !m_stream)
        return {};
    FChunkArchiveEntry& entry = m_entries[static_cast<size_t>(index)];
    if (entry.object)
        return entry.object;
    int32_t identifier = 0;
    uint32_t length = 0;
    if (m_stream->seek(entry.archOffset, FEndianStream::kSeekSet) != entry.archOffset ||
        !readChunkHeader(identifier, length) || identifier != kArch || length != entry.archLength)
        return {};
    auto window = Orvantide::IPtr<FChunkWindow>::adopt(new FChunkWindow(m_stream, entry.archOffset + 8, length));
    {
        FObjectArchive archive(window.get(), false);
        entry.object = archive.readObject(entry.className.getText(), true);
    }
    return entry.object;
}

bool FChunkArchive::saveToFile(const FPath& target, int32_t formType, const FPath* backup)
{
    const auto* native = castTo<FNPath>(const_cast<FPath*>(&target));
    if (!native)
        return false;
    const std::string targetText = native->getSystemText();
    std::string backupText;
    if (backup) {
        const auto* nativeBackup = castTo<FNPath>(const_cast<FPath*>(backup));
        if (!nativeBackup)
            return false;
        backupText = nativeBackup->getSystemText();
    }
    const std::string folder = platform::parentFolder(targetText);

    // A new file beside the target, never one that exists.
    static std::atomic<uint32_t> s_counter{0};
    auto file = Orvantide::IPtr<FFileStream>::adopt(new FFileStream(FFileStream::kModeRead | FFileStream::kModeWrite));
    std::string temporary;
    bool opened = false;
    for (int attempt = 0; attempt < 100 && !opened; ++attempt) {
        temporary = targetText + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++);
        opened = file->open(temporary, platform::OpenMode::CreateNew);
        if (!opened && file->lastError() != EEXIST)
            return false;
    }
    if (!opened)
        return false;

    bool ok = false;
    {
        auto buffered = Orvantide::IPtr<FBufferedStream>::adopt(new FBufferedStream(file.get(), 65536, true));
        FStream* saved = m_stream;
        m_stream = buffered.get();
        ok = buffered->hasBuffer() && write(formType) && buffered->flushBlock();
        m_stream = saved;
    }   // cuts the file to its logical size
    ok = ok && file->isValid() && !file->hasError() && file->sync();
    ok = file->close() && ok;
    if (ok && !backupText.empty() && platform::entryType(targetText) == platform::EntryType::File) {
        (void)platform::removeEntry(backupText);
        ok = platform::copyFileData(targetText, backupText);
    }
    if (!ok || !platform::renameFile(temporary, targetText)) {
        (void)platform::removeEntry(temporary);
        return false;
    }
    return platform::syncFolder(folder.empty() ? std::string(".") : folder);
}
