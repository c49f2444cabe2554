#include "files/system/fvfilesystem.h"

#include <mutex>
#include <string>
#include <vector>

#include "files/path/fnpath.h"
#include "files/system/ffileiterator.h"
#include "files/system/fnfilesystem.h"
#include "files/system/fvfileiterator.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(FVfsHandler, 0)
CM_REGISTER_CLASS(FVFileSystem, 0)

namespace {

struct HandlerList {
    std::mutex lock;
    std::vector<Orvantide::IPtr<FVfsHandler>> handlers;
};

HandlerList& handlerList()
{
    static HandlerList* s_list = new HandlerList;   // lives to the end of the program
    return *s_list;
}

// The components of a virtual path; false for "." or "..", which would leave the mount point.
bool components(const FPath& path, std::vector<std::string>& parts)
{
    FString text;
    path.getFullPath(text);
    std::string part;
    auto flush = [&]() {
        if (part == "." || part == "..")
            return false;
        if (!part.empty())
            parts.push_back(part);
        part.clear();
        return true;
    };
    for (const char* p = text.getText(); *p; ++p) {
        if (*p == '/' || *p == '\\') {
            if (!flush())
                return false;
        } else
            part.push_back(*p);
    }
    return flush();
}

bool isPlainName(const char* name)
{
    if (!name || !*name || std::string(name) == "." || std::string(name) == "..")
        return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\')
            return false;
    return true;
}

} // namespace

void registerVfsHandler(const FFileType* fileType, FVfsCreator creator)
{
    if (!fileType || !creator)
        return;
    HandlerList& list = handlerList();
    std::lock_guard<std::mutex> guard(list.lock);
    list.handlers.push_back(Orvantide::IPtr<FVfsHandler>::adopt(new FVfsHandler(fileType, creator)));
}

FVFileSystem::FVFileSystem(FFileSystem* fileSystem, bool readOnly)
    : m_underlying(Orvantide::IPtr<FFileSystem>::share(fileSystem)), m_access(readOnly ? kReadOnly : kReadWrite)
{
}

FVFileSystem::FVFileSystem(const FPath& path, bool readOnly) : m_access(readOnly ? kReadOnly : kReadWrite)
{
    m_mountPath = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(path.clone()));
    const auto* native = castTo<FNPath>(const_cast<FPath*>(&path));
    if (native && native->isFolder()) {
        m_underlying = Orvantide::IPtr<FFileSystem>::share(&FNFileSystem::global());
        m_basePath = Orvantide::IPtr<FNPath>::adopt(new FNPath(*native));
        return;
    }
    const FFileType& type = m_mountPath->getFileType();
    std::vector<Orvantide::IPtr<FVfsHandler>> handlers;
    {
        HandlerList& list = handlerList();
        std::lock_guard<std::mutex> guard(list.lock);
        handlers = list.handlers;
    }
    for (const auto& handler : handlers) {
        if (!handler->getFileType()->isSameType(type))
            continue;
        if (Orvantide::IPtr<FFileSystem> mounted = handler->getCreator()(path)) {
            m_underlying = std::move(mounted);
            return;
        }
    }
}

FVFileSystem::FVFileSystem(const FVFileSystem& other)
    : FFileSystem(other), m_mountPath(other.m_mountPath), m_underlying(other.m_underlying),
      m_basePath(other.m_basePath), m_access(other.m_access)
{
}

void FVFileSystem::setChangesAllowed(bool allowed)
{
    m_access = allowed ? static_cast<uint8_t>(m_access | kChangesAllowed)
                       : static_cast<uint8_t>(m_access & ~kChangesAllowed);
}

Orvantide::IPtr<FPath> FVFileSystem::mapPath(const FPath& path) const
{
    std::vector<std::string> parts;
    if (!components(path, parts))
        return {};
    if (!m_basePath)
        return Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(path.clone()));
    if (parts.empty())
        return Orvantide::IPtr<FPath>::share(m_basePath.get());
    auto mapped = Orvantide::IPtr<FNPath>::adopt(new FNPath(*m_basePath));
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        mapped->descend(parts[i].c_str(), last && !path.isFolder() ? FPath::kFile : FPath::kFolder);
    }
    return Orvantide::IPtr<FPath>::adopt(mapped.take());
}

Orvantide::IPtr<FPath> FVFileSystem::unmapPath(const FPath& path) const
{
    if (!m_basePath)
        return Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(path.clone()));
    FString base;
    m_basePath->getFullPath(base);
    FString folder(path.folderText());
    const int32_t at = base.isEmpty() ? -1 : folder.findString(base, -1, Orvantide::kCompareByDefault);
    if (at >= 0)
        folder.replace(at, base.length(), "");
    if (folder.isEmpty() || folder.getText()[0] != '/')
        folder.insertAt(0, "/");
    return Orvantide::IPtr<FPath>::adopt(
        new FPath(path.getName().getText(), folder.getText(), path.isFolder() ? FPath::kFolder : FPath::kFile));
}

Orvantide::IPtr<FStream> FVFileSystem::createFile(const FPath& path, uint32_t mode, int32_t* error)
{
    if (!changesAllowed())
        return {};
    auto mapped = mapPath(path);
    return mapped ? m_underlying->createFile(*mapped, mode, error) : Orvantide::IPtr<FStream>{};
}

Orvantide::IPtr<FStream> FVFileSystem::openFile(const FPath& path, uint32_t mode, int32_t* error)
{
    if (!m_underlying)
        return {};
    auto mapped = mapPath(path);
    return mapped ? m_underlying->openFile(*mapped, mode, error) : Orvantide::IPtr<FStream>{};
}

bool FVFileSystem::closeStream(FStream& stream)
{
    return m_underlying && m_underlying->closeStream(stream);
}

bool FVFileSystem::removeFile(const FPath& path)
{
    if (!changesAllowed())
        return false;
    auto mapped = mapPath(path);
    return mapped && m_underlying->removeFile(*mapped);
}

bool FVFileSystem::fileExists(const FPath& path)
{
    if (!m_underlying)
        return false;
    auto mapped = mapPath(path);
    return mapped && m_underlying->fileExists(*mapped);
}

bool FVFileSystem::renameEntry(FPath& path, const char* newName)
{
    if (!changesAllowed() || !isPlainName(newName))
        return false;
    auto mapped = mapPath(path);
    if (!mapped)
        return false;
    auto target = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(mapped->clone()));
    if (!m_underlying->renameEntry(*target, newName))
        return false;
    path.setName(newName);
    return true;
}

bool FVFileSystem::moveFile(FPath& source, const FPath& destination, bool adopt)
{
    if (!changesAllowed())
        return false;
    auto from = mapPath(source);
    auto to = mapPath(destination);
    if (!from || !to)
        return false;
    auto moving = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(from->clone()));
    if (!m_underlying->moveFile(*moving, *to, false))
        return false;
    if (adopt) {
        source.setFolder(destination.folderText().getText());
        source.setName(destination.getName().getText());
    }
    return true;
}

Orvantide::IPtr<FPath> FVFileSystem::copyFile(const FPath& source, const FPath& destination, UProgressHook* progress,
                                              uint32_t openFlags)
{
    if (!m_underlying)
        return {};
    auto from = mapPath(source);
    auto to = mapPath(destination);
    if (!from || !to || !m_underlying->copyFile(*from, *to, progress, openFlags))
        return {};
    return Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(destination.clone()));
}

bool FVFileSystem::createFolder(FPath& path)
{
    if (!changesAllowed())
        return false;
    auto mapped = mapPath(path);
    if (!mapped)
        return false;
    auto folder = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(mapped->clone()));
    if (!m_underlying->createFolder(*folder))
        return false;
    path.setKind(FPath::kFolder);
    return true;
}

bool FVFileSystem::removeFolder(const FPath& path, bool recursive)
{
    if (!changesAllowed())
        return false;
    auto mapped = mapPath(path);
    return mapped && m_underlying->removeFolder(*mapped, recursive);
}

bool FVFileSystem::getFileTimes(const FPath& path, int64_t* modified, int64_t* created)
{
    if (!m_underlying)
        return false;
    auto mapped = mapPath(path);
    return mapped && m_underlying->getFileTimes(*mapped, modified, created);
}

int64_t FVFileSystem::getStreamSize(FStream& stream)
{
    return m_underlying ? m_underlying->getStreamSize(stream) : 0;
}

int64_t FVFileSystem::getFileSize(const FPath& path)
{
    if (!m_underlying)
        return 0;
    auto mapped = mapPath(path);
    return mapped ? m_underlying->getFileSize(*mapped) : 0;
}

bool FVFileSystem::makeValidFileName(Orvantide::String& name, char replacement)
{
    return m_underlying && m_underlying->makeValidFileName(name, replacement);
}

Orvantide::IPtr<FFileIterator> FVFileSystem::newIterator(const FPath& folder, int32_t flags)
{
    if (!fileExists(folder))
        return {};
    return Orvantide::IPtr<FFileIterator>::adopt(new FVFileIterator(*this, folder, flags));
}

int64_t FVFileSystem::countEntries(const FPath& folder, bool countFolders, bool recursive, int64_t* totalSize)
{
    auto iterator = newIterator(folder, 0);
    if (!iterator)
        return 0;
    int64_t count = 0;
    while (FPath* entry = iterator->next()) {
        if (entry->isFolder()) {
            if (countFolders)
                ++count;
            if (recursive) {
                auto inner = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(entry->clone()));
                count += countEntries(*inner, countFolders, recursive, totalSize);
            }
        } else {
            ++count;
            if (totalSize)
                *totalSize += getFileSize(*entry);
        }
    }
    return count;
}

namespace {

bool copyTree(FFileSystem& source, const FPath& folder, FFileSystem& destination, UProgressHook* progress,
              int32_t depth)
{
    auto iterator = source.newIterator(folder, 1);
    if (!iterator)
        return true;
    if (depth > 64)
        return false;
    while (FPath* found = iterator->next()) {
        auto entry = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(found->clone()));
        if (entry->isFolder()) {
            auto made = Orvantide::IPtr<FPath>::adopt(static_cast<FPath*>(entry->clone()));
            if (!destination.fileExists(*made) && !destination.createFolder(*made))
                return false;
            if (!copyTree(source, *entry, destination, progress, depth + 1))
                return false;
            continue;
        }
        if (!source.copyBetween(*entry, destination, *entry, progress, 0, true))
            return false;
    }
    return true;
}

} // namespace

bool FVFileSystem::copyAllEntries(FFileSystem& source, const FPath& folder, FFileSystem& destination,
                                  UProgressHook* progress)
{
    if (progress)
        progress->begin();
    const bool ok = copyTree(source, folder, destination, progress, 0);
    if (progress)
        progress->end();
    return ok;
}
