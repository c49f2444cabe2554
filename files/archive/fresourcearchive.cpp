#include "files/archive/fresourcearchive.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "files/archive/fcompressionstream.h"
#include "files/archive/fresourceentry.h"
#include "files/archive/fstreamproxy.h"
#include "files/archive/ufilearchivelocalhook.h"
#include "files/path/ffiletyperegistry.h"
#include "files/path/fnpath.h"
#include "files/system/ffileiterator.h"
#include "files/system/fnfilesystem.h"
#include "files/system/fvfilesystem.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/util/icompressor.h"
#include "foundation/util/pzlibengine.h"
#include "platform/file.h"

CM_REGISTER_CLASS(FResourceArchive, 0)

namespace {

constexpr int32_t kBlockSize = 65536;
constexpr int32_t kEstimateBytes = 8192;
constexpr float kQuality = 0.5f;

uint32_t codeOf(const char* four)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(four[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(four[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(four[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(four[3])) << 24;
}

const char* const kCodes[] = {"ORFF", "ORF2", "ORF3"};

int32_t versionOfCode(uint32_t code)
{
    for (int32_t v = 0; v < 3; ++v)
        if (codeOf(kCodes[v]) == code)
            return v + 1;
    return 0;
}

// The engines a file may name. A file's identifier never reaches the general class registry, so a
// crafted file cannot make an object of any other class.
struct EngineRecord {
    const FUID& (*id)();
    FCompressionEngine* (*make)();
};

FCompressionEngine* makeZlib()
{
    return new PZlibEngine;
}

const EngineRecord kEngines[] = {
    {&PZlibEngine::engineID, &makeZlib},
};

const EngineRecord* findEngine(const FUID* id)
{
    for (const EngineRecord& record : kEngines)
        if (!id || record.id() == *id)
            return &record;
    return nullptr;
}

const FFileType* detectResourceFile(const uint8_t* bytes, int32_t count)
{
    if (count < FResourceArchive::kHeaderSize ||
        std::memcmp(bytes, FResourceArchive::kHeader, FResourceArchive::kHeaderSize) != 0)
        return nullptr;
    return &FResourceArchive::fileType();
}

Orvantide::IPtr<FFileSystem> mountResourceFile(const FPath& path)
{
    const auto* native = castTo<FNPath>(const_cast<FPath*>(&path));
    if (!native)
        return nullptr;
    auto archive = Orvantide::IPtr<FResourceArchive>::adopt(new FResourceArchive(native));
    if (!archive->open())
        return nullptr;
    return archive;
}

[[maybe_unused]] const int32_t s_registration = registerStartupFunction(0, &FResourceArchive::registerFileType);

} // namespace

const FFileType& FResourceArchive::fileType()
{
    static const FFileType s_type("Orvantide Resource File", "ORFF", "orf", "orf", nullptr, nullptr);
    return s_type;
}

void FResourceArchive::registerFileType()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        ::registerFileType(&fileType());
        ::registerFileTypeDetector(&detectResourceFile);
        registerVfsHandler(&fileType(), &mountResourceFile);
    });
}

bool FResourceArchive::isRegisteredEngine(const FUID& id)
{
    return findEngine(&id) != nullptr;
}

FResourceArchive::FResourceArchive() = default;

FResourceArchive::FResourceArchive(const FNPath* archivePath) : FFileArchive(archivePath) {}

FResourceArchive::FResourceArchive(FStream* stream) : FFileArchive(stream) {}

FResourceArchive::~FResourceArchive()
{
    FResourceArchive::close();
}

bool FResourceArchive::fail(Error error)
{
    m_lastError = error;
    return false;
}

FFileArchiveNode* FResourceArchive::createNode(bool folder)
{
    return new FResourceEntry(folder ? FResourceEntry::kFolder : FResourceEntry::kFile);
}

bool FResourceArchive::setEngine(const char* engineClassId)
{
    m_engine = {};
    const EngineRecord* record = nullptr;
    if (engineClassId) {
        FUID id;
        if (!id.fromString(engineClassId))
            return false;
        record = findEngine(&id);
    } else
        record = findEngine(nullptr);
    if (!record)
        return false;
    m_engine = Orvantide::IPtr<FCompressionEngine>::adopt(record->make());
    return static_cast<bool>(m_engine);
}

void FResourceArchive::close()
{
    m_engine = {};
    FFileArchive::close();
}

// --- reading

bool FResourceArchive::open()
{
    m_lastError = kErrorNone;
    m_readVersion = 0;
    // Without a path the archive reads the stream it was made over.
    const bool opened = getArchivePath() ? FFileArchive::open() : (close(), getStream() != nullptr);
    if (!opened)
        return fail(kErrorOpen);
    FStream& stream = *getStream();
    stream.setSwap(0);

    char header[kHeaderSize];
    stream.rewind();
    if (stream.read(header, kHeaderSize) != kHeaderSize || std::memcmp(header, kHeader, kHeaderSize) != 0) {
        close();
        return fail(kErrorHeader);
    }

    const int64_t fileSize = stream.seek(0, FEndianStream::kSeekEnd);
    uint32_t code = 0;
    if (fileSize < kHeaderSize + 16 || stream.seek(fileSize - 4, FEndianStream::kSeekSet) < 0 ||
        !stream.readUInt32(code)) {
        close();
        return fail(kErrorFooter);
    }
    const int32_t version = versionOfCode(code);
    const int32_t footerSize = version == 1 ? 16 : 48;
    if (version == 0 || fileSize < kHeaderSize + footerSize ||
        stream.seek(fileSize - footerSize, FEndianStream::kSeekSet) < 0) {
        close();
        return fail(kErrorFooter);
    }
    char engineId[FUID::kStringSize] = {};
    if (version >= 2 && stream.read(engineId, 32) != 32) {
        close();
        return fail(kErrorFooter);
    }
    int32_t directorySize = 0;
    int32_t entryCount = 0;
    int32_t storedFooterSize = 0;
    if (!stream.readInt32(directorySize) || !stream.readInt32(entryCount) || !stream.readInt32(storedFooterSize) ||
        storedFooterSize != footerSize || directorySize < 0 || entryCount < 0 ||
        directorySize > fileSize - footerSize - kHeaderSize) {
        close();
        return fail(kErrorFooter);
    }
    const bool wide = version == 3;
    const int32_t smallestRecord = wide ? 21 : 13;
    if (entryCount > directorySize / smallestRecord) {
        close();
        return fail(kErrorDirectory);
    }

    bool namesEngine = false;
    for (int32_t i = 0; i < 32; ++i)
        namesEngine = namesEngine || engineId[i] != 0;
    if (version >= 2 && namesEngine && !setEngine(engineId)) {
        close();
        if (m_showErrors)
            runWarningAlert(translateText("Resource File Error: Compression not supported!"));
        return fail(kErrorEngine);
    }

    const int64_t directoryStart = fileSize - footerSize - directorySize;
    std::vector<uint8_t> directory(static_cast<size_t>(directorySize));
    if (stream.seek(directoryStart, FEndianStream::kSeekSet) != directoryStart ||
        (directorySize > 0 && stream.read(directory.data(), directorySize) != directorySize)) {
        close();
        return fail(kErrorDirectory);
    }
    if (!readDirectory(directory.data(), directorySize, entryCount, wide, directoryStart)) {
        const Error error = m_lastError;
        close();
        return fail(error);
    }
    m_readVersion = version;
    return true;
}

bool FResourceArchive::readDirectory(const uint8_t* data, int64_t size, int32_t count, bool wide, int64_t dataEnd)
{
    auto* root = new FResourceEntry(FResourceEntry::kFolder);
    setRoot(root);
    // The folders being filled; the records are read in a loop so that depth costs no stack.
    std::vector<FResourceEntry*> stack{root};
    int64_t position = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto entry = Orvantide::IPtr<FResourceEntry>::adopt(new FResourceEntry);
        const int32_t used = entry->read(data + position, size - position, wide);
        if (used == 0)
            return fail(kErrorDirectory);
        position += used;
        const int32_t kind = entry->getKind();
        const char* name = entry->name().getText();
        if (kind == FResourceEntry::kFolder && std::strcmp(name, "..") == 0) {
            if (stack.size() == 1)
                return fail(kErrorDirectory);   // a terminator where no folder is open
            stack.pop_back();
            continue;
        }
        if (!isSafeEntryName(name))
            return fail(kErrorUnsafeName);
        if (kind == FResourceEntry::kFolder) {
            if (static_cast<int32_t>(stack.size()) > kMaxDepth)
                return fail(kErrorDirectory);
            entry->setOffset(0);
            entry->setSize(0);
            entry->setUnpackedSize(0);
        } else if (kind == FResourceEntry::kFile || kind == (FResourceEntry::kFile | FResourceEntry::kPacked)) {
            const int64_t offset = entry->getOffset();
            const int64_t stored = entry->getSize();
            if (offset < kHeaderSize || stored < 0 || offset > dataEnd - stored || entry->getUnpackedSize() < 0)
                return fail(kErrorDirectory);
            if (entry->isPacked() && !m_engine)
                return fail(kErrorEngine);
        } else
            return fail(kErrorDirectory);
        FResourceEntry* raw = entry.get();
        if (!stack.back()->addChild(entry.take()))
            return fail(kErrorDirectory);
        if (raw->isFolder())
            stack.push_back(raw);
    }
    return true;
}

Orvantide::IPtr<FStream> FResourceArchive::openFile(const FPath& path, uint32_t mode, int32_t* error)
{
    auto* entry = static_cast<FResourceEntry*>(castTo<FResourceEntry>(findNode(path)));
    if (!entry || !entry->isPacked() || entry->isRedirected() || entry->isRemoved() || (mode & kWrite))
        return FFileArchive::openFile(path, mode, error);
    if (!path.isFile() || entry->getOffset() < 0 || entry->getSize() <= 0 || !m_engine)
        return {};
    auto window = openEntryStream(*entry);
    if (!window)
        return {};
    auto stream = Orvantide::IPtr<FCompressionStream>::adopt(
        new FCompressionStream(window.get(), m_engine.get(), entry->getUnpackedSize()));
    if (!stream->start())
        return {};
    return Orvantide::IPtr<FStream>::adopt(stream.take());
}

int64_t FResourceArchive::getStreamSize(FStream& stream)
{
    if (auto* packed = castTo<FCompressionStream>(&stream); packed && castTo<FStreamProxy>(packed->getSource()))
        return packed->getUnpackedSize();
    return FFileArchive::getStreamSize(stream);
}

// --- writing

bool FResourceArchive::create(uint32_t flags, const char* engineClassId)
{
    close();
    m_lastError = kErrorNone;
    if ((flags & kUseEngine) && !setEngine(engineClassId))
        return fail(kErrorEngine);
    FNPath* path = getArchivePath();
    if (!path)
        return fail(kErrorOpen);
    auto stream = FNFileSystem::global().createFile(*path, kRead | kWrite | kShareRead, nullptr);
    if (!stream)
        return fail(kErrorOpen);
    stream->setSwap(0);
    if (stream->write(kHeader, kHeaderSize) != kHeaderSize) {
        (void)FNFileSystem::global().closeStream(*stream);
        return fail(kErrorWrite);
    }
    setStream(std::move(stream), true);
    setRoot(new FResourceEntry(FResourceEntry::kFolder));
    return true;
}

double FResourceArchive::estimate(FStream& source)
{
    if (!m_engine)
        return 1.0;
    source.rewind();
    std::vector<uint8_t> sample(kEstimateBytes);
    const int64_t got = source.read(sample.data(), kEstimateBytes);
    source.rewind();
    if (got <= 0)
        return 1.0;
    auto compressor = m_engine->createCompressor();
    auto packed = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    if (!compressor || !compressor->open(*packed, kQuality) ||
        !compressor->write(sample.data(), static_cast<int32_t>(got)) || !compressor->finish())
        return 1.0;
    return static_cast<double>(packed->getSize()) / static_cast<double>(got);
}

bool FResourceArchive::writeEntryData(FStream& source, FResourceEntry& entry, UProgressHook* progress)
{
    FStream* out = getStream();
    if (!out)
        return fail(kErrorWrite);
    if (m_listener)
        m_listener->entryWriting(entry);
    const bool pack = m_engine && (entry.getState() & FFileArchiveNode::kNeverPack) == 0 && estimate(source) < 1.0;
    source.rewind();
    const int64_t offset = out->tell();
    if (offset < kHeaderSize)
        return fail(kErrorWrite);
    entry.setOffset(offset);
    const int64_t scale = progress ? progress->getScale() : 1;

    std::vector<uint8_t> block(kBlockSize);
    std::unique_ptr<ICompressor> compressor;
    if (pack) {
        compressor = m_engine->createCompressor();
        if (!compressor || !compressor->open(*out, kQuality))
            return fail(kErrorWrite);
    }
    int64_t copied = 0;
    bool ok = true;
    for (;;) {
        const int64_t got = source.read(block.data(), kBlockSize);
        if (got < 0) {
            ok = fail(kErrorSource);
            break;
        }
        if (got == 0)
            break;
        const bool written = pack ? compressor->write(block.data(), static_cast<int32_t>(got))
                                  : out->write(block.data(), got) == got;
        if (!written) {
            ok = fail(kErrorWrite);
            break;
        }
        copied += got;
        if (progress) {
            progress->setProgress(static_cast<int32_t>(copied / scale));
            if (progress->isCanceled()) {
                ok = fail(kErrorCancelled);
                break;
            }
        }
    }
    if (pack && ok && !compressor->finish())
        ok = fail(kErrorWrite);
    const int64_t stored = out->tell() - offset;
    entry.setSize(stored);
    entry.setUnpackedSize(copied);
    int32_t kind = entry.getKind() & ~FResourceEntry::kPacked;
    if (pack)
        kind |= FResourceEntry::kPacked;
    entry.setKind(kind);
    return ok && out->isValid();
}

bool FResourceArchive::addFolder(FResourceEntry& entry, const FPath& folder, uint32_t flags, UProgressHook* progress,
                                 bool& cancelled)
{
    auto iterator = FNFileSystem::global().newIterator(folder, 0);
    if (!iterator)
        return fail(kErrorSource);
    bool ok = true;
    while (FPath* item = iterator->next()) {
        if (cancelled)
            break;
        const char* name = item->getName().getText();
        if (!isSafeEntryName(name) || item->getName().length() > FResourceEntry::kMaxNameLength)
            continue;   // a name the format cannot hold or that no reader would accept
        if (item->isFolder()) {
            if ((flags & kIncludeSubFolders) == 0 || (m_listener && !m_listener->acceptItem(*item)))
                continue;
            if (entry.depth() >= kMaxDepth)
                continue;
            auto child = Orvantide::IPtr<FResourceEntry>::adopt(new FResourceEntry(FResourceEntry::kFolder));
            child->setName(name);
            // The child joins the tree first so that depth counts it.
            FResourceEntry* raw = child.get();
            if (!entry.addChild(child.take()))
                continue;
            if (!addFolder(*raw, *item, flags, progress, cancelled))
                ok = false;
            if ((flags & kSkipEmptyFolders) && raw->countEntries(false, true, nullptr) == 0)
                (void)entry.removeChild(raw);
            continue;
        }
        if (!item->isFile() || (m_listener && !m_listener->acceptItem(*item)))
            continue;
        auto source = FNFileSystem::global().openFile(*item, kInternalRead, nullptr);
        if (!source) {
            ok = fail(kErrorSource);
            continue;
        }
        auto child = Orvantide::IPtr<FResourceEntry>::adopt(new FResourceEntry(FResourceEntry::kFile));
        child->setName(name);
        if (progress)
            progress->setText(name);
        UFileArchiveLocalHook local(progress);
        const bool written = writeEntryData(*source, *child, progress ? &local : nullptr);
        (void)FNFileSystem::global().closeStream(*source);
        if (!written) {
            if (progress && progress->isCanceled()) {
                cancelled = true;
                return fail(kErrorCancelled);
            }
            ok = false;
            continue;
        }
        // Empty files are entries too: a folder packed and unpacked keeps every file it held.
        (void)entry.addChild(child.take());
    }
    return ok;
}

bool FResourceArchive::writeEntries(const FFileArchiveNode& folder, FStream& out, bool wide, int32_t& count) const
{
    for (FFileArchiveNode* node = folder.firstChild(); node; node = node->nextSibling()) {
        auto* entry = castTo<FResourceEntry>(node);
        if (!entry || entry->isRemoved())
            continue;
        if (!entry->write(out, wide))
            return false;
        ++count;
        if (entry->isFolder()) {
            if (!writeEntries(*entry, out, wide, count))
                return false;
            FResourceEntry terminator(FResourceEntry::kFolder);
            terminator.setName("..");
            if (!terminator.write(out, wide))
                return false;
            ++count;
        }
    }
    return true;
}

bool FResourceArchive::writeDirectory()
{
    FStream* out = getStream();
    if (!out || !getRoot())
        return fail(kErrorWrite);
    const int32_t version = m_version >= 3 ? m_version : (m_engine ? 2 : 1);
    auto block = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    block->setSwap(0);
    int32_t count = 0;
    if (!writeEntries(*getRoot(), *block, version == 3, count))
        return fail(kErrorWrite);
    const int64_t directorySize = block->getSize();
    if (directorySize > INT32_MAX - 48)
        return fail(kErrorWrite);
    const int32_t footerSize = version == 1 ? 16 : 48;
    bool ok = true;
    if (version >= 2) {
        char id[FUID::kStringSize] = {};
        if (m_engine) {
            FUID uid;
            m_engine->getEngineID(uid);
            uid.toString(id);
        }
        ok = block->write(id, 32) == 32;
    }
    ok = ok && block->writeInt32(static_cast<int32_t>(directorySize)) && block->writeInt32(count) &&
         block->writeInt32(footerSize) && block->writeUInt32(codeOf(kCodes[version - 1]));
    if (!ok || !block->isValid())
        return fail(kErrorWrite);
    if (out->write(block->getData(), block->getSize()) != block->getSize() || !out->isValid())
        return fail(kErrorWrite);
    return true;
}

bool FResourceArchive::finishWriting()
{
    auto stream = takeStream();
    if (!stream)
        return fail(kErrorWrite);
    bool ok = stream->isValid();
    if (auto* file = castTo<FFileStream>(stream.get()))
        ok = file->sync() && ok;
    ok = FNFileSystem::global().closeStream(*stream) && ok;
    return ok || fail(kErrorWrite);
}

bool FResourceArchive::build(const FPath& folder, uint32_t flags, UProgressHook* progress, const char* engineClassId)
{
    if (!create(flags, engineClassId))
        return false;
    if (progress) {
        int64_t total = 0;
        (void)FNFileSystem::global().countEntries(folder, false, (flags & kIncludeSubFolders) != 0, &total);
        beginByteProgress(*progress, total);
    }
    bool cancelled = false;
    auto* root = static_cast<FResourceEntry*>(getRoot());
    bool ok = addFolder(*root, folder, flags, progress, cancelled);
    if (progress)
        progress->end();
    const Error error = m_lastError;
    ok = !cancelled && ok && writeDirectory();
    ok = finishWriting() && ok;
    if (!ok) {
        close();
        if (FNPath* path = getArchivePath())
            (void)FNFileSystem::global().removeFile(*path);   // half a file is no archive
        return fail(error != kErrorNone ? error : kErrorWrite);
    }
    return open();
}

bool FResourceArchive::copyEntries(FFileArchiveNode& from, FResourceEntry& to, FResourceArchive& target,
                                   UProgressHook* progress, bool& stopped)
{
    bool ok = true;
    FString name;
    FPath path;
    for (FFileArchiveNode* node = from.firstChild(); node && !stopped; node = node->nextSibling()) {
        if (node->isRemoved())
            continue;
        node->getName(name);
        auto child = Orvantide::IPtr<FResourceEntry>::adopt(
            new FResourceEntry(node->isFolder() ? FResourceEntry::kFolder : FResourceEntry::kFile));
        child->setName(name.getText());
        child->setState(node->getState() & FFileArchiveNode::kNeverPack);
        if (node->isFolder()) {
            FResourceEntry* raw = child.get();
            (void)to.addChild(child.take());
            ok = copyEntries(*node, *raw, target, progress, stopped) && ok;
            continue;
        }
        node->getPath(path);
        auto source = openFile(path, kInternalRead, nullptr);
        if (!source) {
            ok = false;
            m_lastError = kErrorSource;
            if (!m_listener || !m_listener->continueAfterFailure(path))
                stopped = true;
            continue;
        }
        if (progress) {
            FString text(translateText("Adding File: %s..."));
            (void)text.replaceText("%s", name.getText());
            progress->setText(text.getText());
        }
        UFileArchiveLocalHook local(progress);
        const bool written = target.writeEntryData(*source, *child, progress ? &local : nullptr);
        // A packed entry that stopped early is as bad as a short copy.
        const bool readWell = source->isValid() || !castTo<FCompressionStream>(source.get());
        (void)closeStream(*source);
        if (!written || !readWell) {
            m_lastError = written ? kErrorSource : target.getLastError();
            ok = false;
            stopped = true;
            continue;
        }
        (void)to.addChild(child.take());
    }
    return ok;
}

bool FResourceArchive::rewrite(uint32_t flags, const FNPath* target, UProgressHook* progress)
{
    m_lastError = kErrorNone;
    FNPath* archivePath = getArchivePath();
    if (!archivePath || !getStream() || !getRoot())
        return fail(kErrorOpen);
    if ((flags & kUseEngine) && !m_engine && !setEngine(nullptr))
        return fail(kErrorEngine);
    FString tempName("~");
    tempName.appendString(archivePath->getName());
    FNPath temp(*archivePath);
    temp.setName(tempName.getText());
    const FNPath& destination = target ? *target : temp;

    char engineId[FUID::kStringSize] = {};
    if (m_engine) {
        FUID uid;
        m_engine->getEngineID(uid);
        uid.toString(engineId);
    }
    auto out = Orvantide::IPtr<FResourceArchive>::adopt(new FResourceArchive(&destination));
    out->setListener(m_listener);
    if (!out->create(m_engine ? kUseEngine : 0, m_engine ? engineId : nullptr))
        return fail(out->getLastError());

    bool stopped = false;
    if (progress)
        progress->begin();
    bool ok = copyEntries(*getRoot(), *static_cast<FResourceEntry*>(out->getRoot()), *out, progress, stopped);
    if (progress)
        progress->end();
    ok = ok && out->writeDirectory();
    if (!ok && m_lastError == kErrorNone)
        m_lastError = out->getLastError();
    ok = out->finishWriting() && ok;
    out->close();
    out = {};
    if (!ok) {
        // The copy is incomplete: drop it and keep the old file exactly as it was.
        (void)FNFileSystem::global().removeFile(destination);
        return fail(m_lastError != kErrorNone ? m_lastError : kErrorWrite);
    }
    if (target)
        return true;

    // The new file is complete and synced; replacing by rename leaves either the old or the new file.
    close();
    const std::string from = temp.getSystemText();
    const std::string to = archivePath->getSystemText();
    if (!platform::renameFile(from, to)) {
        (void)FNFileSystem::global().removeFile(temp);
        (void)open();
        return fail(kErrorWrite);
    }
    (void)platform::syncFolder(platform::parentFolder(to));
    return open();
}
