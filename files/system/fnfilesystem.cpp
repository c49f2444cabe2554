#include "files/system/fnfilesystem.h"

#include <cerrno>
#include <vector>

#include "files/path/fcontenturl.h"
#include "files/path/fnpath.h"
#include "files/system/farchivehooks.h"
#include "files/system/fnfileiterator.h"
#include "files/system/fnfolderwalker.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/fstring.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/file.h"

CM_REGISTER_CLASS(FNFileSystem, 0)

namespace {

const FNFileSystem* s_global = nullptr;

// A content URL of a registered archive: the file system that serves it and the path inside it.
// `inner` stays null for a path the archive cannot hold (such a path reaches nothing).
struct ArchiveTarget {
    FFileSystem* fileSystem = nullptr;
    Orvantide::IPtr<FPath> inner;
};

// Content URLs are never disk paths: `found` tells whether the path is one, registered or not.
bool archiveTarget(const FPath& path, ArchiveTarget& target)
{
    if (!FContentUrl::isContentUrl(path))
        return false;
    const FArchiveHooks* hooks = fArchiveHooks();
    target.fileSystem = hooks ? hooks->getFileSystem(path) : nullptr;
    if (target.fileSystem)
        target.inner = FContentUrl::getInnerPath(path);
    return true;
}

const FNPath* nativeOf(const FPath& path)
{
    return castTo<FNPath>(const_cast<FPath*>(&path));
}

FNPath* nativeOf(FPath& path)
{
    return castTo<FNPath>(&path);
}

// Adds a new reference to a container as its ownership mode wants it; a plain container, which
// would leave the copy to nobody, gets nothing.
bool addCopy(CmContainer& results, const FPath& path)
{
    if (results.ownership() == CmContainer::kPlain)
        return false;
    CmObject* copy = path.clone();
    if (!copy || !results.add(copy)) {
        if (copy)
            copy->releaseReference();
        return false;
    }
    if (results.ownership() == CmContainer::kCounted)
        copy->releaseReference();
    return true;
}

} // namespace

FNFileSystem& FNFileSystem::global()
{
    static FNFileSystem s_instance;
    s_global = &s_instance;
    return s_instance;
}

FNFileSystem::~FNFileSystem()
{
    // The archive registry lives as long as the global file system that consults it.
    if (this == s_global) {
        s_global = nullptr;
        if (const FArchiveHooks* hooks = fArchiveHooks())
            hooks->releaseRegistry();
    }
}

FNPath& FNFileSystem::globalDefaultPath()
{
    if (!m_globalDefaultPath)
        m_globalDefaultPath = Orvantide::IPtr<FNPath>::adopt(new FNPath(FPath::kFolder));
    return *m_globalDefaultPath;
}

namespace {

constexpr const char* kGlobalDefaultKey = "Global Default";

// Keeps the folder of the last file dialog across runs, through the stored defaults.
struct GlobalDefaultPathSaver {
    GlobalDefaultPathSaver()
    {
        registerDefaultsSaver([] { FNFileSystem::global().globalDefaultPath().storeDefaultPath(kGlobalDefaultKey); });
        registerDefaultsLoader([] { (void)FNFileSystem::global().globalDefaultPath().loadDefaultPath(kGlobalDefaultKey); });
    }
} s_globalDefaultPathSaver;

} // namespace

bool FNFileSystem::systemText(const FPath& path, std::string& text)
{
    const FNPath* native = nativeOf(path);
    if (!native || FContentUrl::isContentUrl(path))
        return false;
    text = native->getSystemText();
    return !text.empty();
}

Orvantide::IPtr<FStream> FNFileSystem::createFile(const FPath& path, uint32_t mode, int32_t* error)
{
    if (error)
        *error = 0;
    std::string text;
    if (!systemText(path, text) || path.isFolder()) {
        if (error)
            *error = EINVAL;
        return {};
    }
    auto stream = Orvantide::IPtr<FFileStream>::adopt(new FFileStream(mode & ~kExclusive));
    const auto how = (mode & kExclusive) ? platform::OpenMode::CreateNew : platform::OpenMode::Create;
    bool opened = stream->open(text, how);
    if (!opened && (mode & kWrite) && (mode & kRetryWritable) && setWritable(path, true))
        opened = stream->open(text, how);
    if (!opened) {
        if (error)
            *error = stream->lastError();
        return {};
    }
    stream->setPathObject(path.clone());
    stream->getPathObject()->releaseReference();   // the stream holds the one reference
    stream->setFileType(path.fileTypeRecord());
    if ((mode & kWrite) && (mode & kDirect))
        stream->setSectorSize(static_cast<uint32_t>(stream->getBlockSize()));
    return Orvantide::IPtr<FStream>::adopt(stream.take());
}

Orvantide::IPtr<FStream> FNFileSystem::openFile(const FPath& path, uint32_t mode, int32_t* error)
{
    if (error)
        *error = 0;
    ArchiveTarget archive;
    if (archiveTarget(path, archive)) {
        // Archive entries are read-only and have no sectors to align to.
        if (!archive.inner || (mode & kDirect) || path.isFolder()) {
            if (error)
                *error = archive.inner ? EINVAL : ENOENT;
            return {};
        }
        return archive.fileSystem->openFile(*archive.inner, kInternalRead, error);
    }
    std::string text;
    if (!systemText(path, text) || path.isFolder()) {
        if (error)
            *error = EINVAL;
        return {};
    }
    auto stream = Orvantide::IPtr<FFileStream>::adopt(new FFileStream(mode));
    const bool writing = (mode & (kWrite | kShareWrite)) != 0;
    const auto how = writing ? platform::OpenMode::ReadWrite : platform::OpenMode::Read;
    bool opened = stream->open(text, how);
    if (!opened && writing && (mode & kRetryWritable) && setWritable(path, true))
        opened = stream->open(text, how);
    if (!opened) {
        if (error)
            *error = stream->lastError();
        return {};
    }
    stream->setPathObject(path.clone());
    stream->getPathObject()->releaseReference();
    stream->setFileType(path.fileTypeRecord());
    if (mode & kSequential)
        stream->adviseSequential();
    if (!writing && (mode & kDirect))
        stream->setSectorSize(static_cast<uint32_t>(stream->getBlockSize()));
    return Orvantide::IPtr<FStream>::adopt(stream.take());
}

bool FNFileSystem::closeStream(FStream& stream)
{
    auto* file = castTo<FFileStream>(&stream);
    if (!file || !file->isOpen())
        return true;
    const bool ok = file->close();
    if (file->isOpenedForWriting()) {
        if (auto* path = castTo<FPath>(file->getPathObject()))
            notifyChange(kChangeWritten, *path, nullptr);
    }
    return ok;
}

bool FNFileSystem::removeFile(const FPath& path)
{
    std::string text;
    if (!systemText(path, text) || platform::entryType(text) == platform::EntryType::Folder)
        return false;
    bool removed = platform::removeEntry(text);
    if (!removed && platform::entryType(text) != platform::EntryType::Missing && setWritable(path, true))
        removed = platform::removeEntry(text);
    if (removed)
        notifyChange(kChangeRemoved, path, nullptr);
    return removed;
}

bool FNFileSystem::fileExists(const FPath& path)
{
    ArchiveTarget archive;
    if (archiveTarget(path, archive))
        return archive.inner && archive.fileSystem->fileExists(*archive.inner);
    std::string text;
    return systemText(path, text) && platform::entryType(text) != platform::EntryType::Missing;
}

bool FNFileSystem::folderExists(FPath& path)
{
    ArchiveTarget archive;
    if (archiveTarget(path, archive)) {
        if (!archive.inner)
            return false;
        archive.inner->setKind(FPath::kFolder);
        if (!archive.fileSystem->fileExists(*archive.inner))
            return false;
        path.setKind(FPath::kFolder);
        return true;
    }
    std::string text;
    if (!systemText(path, text) || platform::targetType(text) != platform::EntryType::Folder)
        return false;
    path.setKind(FPath::kFolder);
    return true;
}

bool FNFileSystem::renameEntry(FPath& path, const char* newName)
{
    FNPath* native = nativeOf(path);
    if (!native || !newName || !*newName || FContentUrl::isContentUrl(path))
        return false;
    const FNPath old(*native);
    FNPath target(newName, FPath::kFile);
    if (!target.isAbsolute()) {
        target = old;
        target.setName(newName);
    }
    if (!platform::renameNoReplace(old.getSystemText(), target.getSystemText()))
        return false;
    const int16_t kind = native->getKind();
    target.setFileType(old.fileTypeRecord());
    *native = target;
    native->setKind(kind);
    notifyChange(kChangeRenamed, *native, &old);
    return true;
}

bool FNFileSystem::moveFile(FPath& source, const FPath& destination, bool adopt)
{
    FNPath* from = nativeOf(source);
    const FNPath* to = nativeOf(destination);
    if (!from || !to || FContentUrl::isContentUrl(source) || FContentUrl::isContentUrl(destination) ||
        !fileExists(source) || fileExists(destination))
        return false;
    const std::string fromText = from->getSystemText();
    const std::string toText = to->getSystemText();
    int error = 0;
    if (!platform::renameNoReplace(fromText, toText, &error)) {
        // Another file system: copy, then remove the original.
        if (error != EXDEV || platform::entryType(fromText) != platform::EntryType::File ||
            !platform::copyFileData(fromText, toText))
            return false;
        if (!platform::removeEntry(fromText)) {
            (void)platform::removeEntry(toText);
            return false;
        }
    }
    if (adopt) {
        const int16_t kind = from->getKind();
        *from = *to;
        from->setKind(kind);
    }
    return true;
}

Orvantide::IPtr<FPath> FNFileSystem::copyFile(const FPath& source, const FPath& destination, UProgressHook* progress,
                                              uint32_t openFlags)
{
    const FNPath* to = nativeOf(destination);
    if (!to || source.isFolder() || FContentUrl::isContentUrl(destination))
        return {};
    // The source may be an archive entry: that archive reads it, this file system writes the copy.
    ArchiveTarget archive;
    FFileSystem* reader = this;
    const FPath* from = &source;
    if (archiveTarget(source, archive)) {
        if (!archive.inner)
            return {};
        reader = archive.fileSystem;
        from = archive.inner.get();
        openFlags &= ~kDirect;
    } else if (!nativeOf(source) ||
               platform::targetType(nativeOf(source)->getSystemText()) == platform::EntryType::Folder) {
        return {};
    }
    const std::string toText = to->getSystemText();
    if (platform::targetType(toText) == platform::EntryType::Folder) {
        FNPath inside(*to);
        inside.setKind(FPath::kFolder);
        inside.descend(source.getName().getText(), FPath::kFile);
        inside.setFileType(source.fileTypeRecord());
        return reader->copyBetween(*from, *this, inside, progress, openFlags, false);
    }
    if (destination.isFolder())
        return {};
    return reader->copyBetween(*from, *this, destination, progress, openFlags, false);
}

bool FNFileSystem::createFolder(FPath& path)
{
    FNPath* native = nativeOf(path);
    if (!native || native->folderText().isEmpty() || FContentUrl::isContentUrl(path))
        return false;
    if (!native->isFolder()) {
        FNPath parent(*native);
        return parent.ascend() && createFolder(parent);
    }
    const std::string text = native->getSystemText();
    if (platform::targetType(text) == platform::EntryType::Folder)
        return true;
    if (native->isRoot())
        return false;
    FNPath parent(*native);
    if (parent.ascend() && !parent.isRoot() && !createFolder(parent))
        return false;
    int error = 0;
    if (!platform::makeFolder(text, &error) &&
        !(error == EEXIST && platform::targetType(text) == platform::EntryType::Folder))
        return false;
    native->setKind(FPath::kFolder);
    notifyChange(kChangeWritten, *native, nullptr);
    return true;
}

namespace {

// Removes what is inside a folder, never following a link: links are unlinked like files.
bool removeContents(const std::string& folder)
{
    platform::FolderReader reader;
    if (!reader.open(folder))
        return false;
    platform::FolderEntry entry;
    std::vector<platform::FolderEntry> entries;
    while (reader.next(entry))
        entries.push_back(entry);
    if (reader.lastError() != 0)
        return false;
    reader.close();
    for (const platform::FolderEntry& e : entries) {
        const std::string path = platform::joinPath(folder, e.name);
        if (e.type == platform::EntryType::Folder) {
            if (!removeContents(path) || !platform::removeFolder(path))
                return false;
        } else if (!platform::removeEntry(path)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool FNFileSystem::removeFolder(const FPath& path, bool recursive)
{
    std::string text;
    if (!systemText(path, text) || platform::entryType(text) != platform::EntryType::Folder)
        return false;
    if (recursive && !removeContents(text))
        return false;
    if (!platform::removeFolder(text))
        return false;
    notifyChange(kChangeRemoved, path, nullptr);
    return true;
}

bool FNFileSystem::getFileTimes(const FPath& path, int64_t* modified, int64_t* created)
{
    ArchiveTarget archive;
    if (archiveTarget(path, archive))
        return archive.inner && archive.fileSystem->getFileTimes(*archive.inner, modified, created);
    std::string text;
    int64_t m = 0;
    int64_t c = 0;
    if (!systemText(path, text) || !platform::fileTimes(text, m, c))
        return false;
    if (modified)
        *modified = m;
    if (created)
        *created = c;
    return true;
}

int64_t FNFileSystem::getStreamSize(FStream& stream)
{
    auto* file = castTo<FFileStream>(&stream);
    if (!file)
        return 0;
    const int64_t size = file->getSize();
    return size > 0 ? size : 0;
}

int64_t FNFileSystem::getFileSize(const FPath& path)
{
    ArchiveTarget archive;
    if (archiveTarget(path, archive))
        return archive.inner ? archive.fileSystem->getFileSize(*archive.inner) : 0;
    std::string text;
    if (!systemText(path, text))
        return 0;
    const int64_t size = platform::fileSize(text);
    return size > 0 ? size : 0;
}

bool FNFileSystem::makeValidFileName(Orvantide::String& name, char replacement)
{
    bool changed = false;
    if (name.length() > 260) {
        (void)name.resize(260);
        changed = true;
    }
    const char substitute = replacement ? replacement : '_';
    FString text(name.getText());
    static const char kForbidden[] = "\\*?/:<>|\"";
    bool replaced = false;
    std::string bytes = text.getText() ? text.getText() : "";
    for (char& c : bytes) {
        for (const char* f = kForbidden; *f; ++f) {
            if (c == *f) {
                c = substitute;
                replaced = true;
            }
        }
    }
    if (replaced)
        name.assign(bytes.c_str());
    return changed || replaced;
}

Orvantide::IPtr<FFileIterator> FNFileSystem::newIterator(const FPath& folder, int32_t flags)
{
    if (FContentUrl::isContentUrl(folder)) {
        const FArchiveHooks* hooks = fArchiveHooks();
        return hooks ? hooks->newIterator(folder) : nullptr;
    }
    if (!nativeOf(folder))
        return {};
    return Orvantide::IPtr<FFileIterator>::adopt(new FNFileIterator(folder, flags));
}

int64_t FNFileSystem::countEntries(const FPath& folder, bool countFolders, bool recursive, int64_t* totalSize)
{
    Orvantide::IPtr<FFileIterator> iterator = newIterator(folder, 1);
    if (!iterator)
        return 0;
    iterator->reset();
    int64_t count = 0;
    while (FPath* entry = iterator->next()) {
        if (entry->isFolder()) {
            if (countFolders)
                ++count;
            if (recursive)
                count += countEntries(*entry, countFolders, recursive, totalSize);
        } else {
            ++count;
            // A link's size would be its target's: links are never followed.
            if (totalSize && !entry->isShortcut())
                *totalSize += getFileSize(*entry);
        }
    }
    return count;
}

bool FNFileSystem::mirrorFolderTree(const FPath& source, const FPath& destination)
{
    const FNPath* from = nativeOf(source);
    const FNPath* to = nativeOf(destination);
    if (!from || !to)
        return false;
    const bool destinationInside = to->isInside(*from);
    FNFolderWalker walker(from);
    while (FNPath* entry = walker.next()) {
        if (!entry->isFolder())
            continue;
        if (destinationInside && (entry->isSamePath(*to) || entry->isInside(*to)))
            continue;
        std::vector<FString> names;
        FNPath up(*entry);
        while (!up.isSamePath(*from)) {
            names.push_back(up.getName());
            if (!up.ascend() || up.getName().isEmpty())
                return false;
        }
        FNPath target(*to);
        target.setKind(FPath::kFolder);
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            target.descend(it->getText(), FPath::kFolder);
        if (!createFolder(target))
            return false;
    }
    return true;
}

bool FNFileSystem::copyFolderContents(const FPath& source, const FPath& destination, int32_t depth)
{
    const FNPath* to = nativeOf(destination);
    Orvantide::IPtr<FFileIterator> iterator = newIterator(source, 1);
    if (!to || !iterator)
        return false;
    bool ok = true;
    while (FPath* entry = iterator->next()) {
        const auto* native = castTo<FNPath>(entry);
        // A copy into its own subfolder must not copy the copy.
        if (!native || native->isSamePath(*to))
            continue;
        if (entry->isFolder()) {
            if (depth <= 0 && depth != -1)
                continue;
            FNPath folder(entry->getName().getText(), *to, FPath::kFolder);
            if (!createFolder(folder) || !copyFolderContents(*entry, folder, depth == -1 ? -1 : depth - 1))
                ok = false;
        } else if (entry->getKind() == FPath::kFile) {
            FNPath file(entry->getName().getText(), *to, FPath::kFile);
            if (!copyFile(*entry, file, nullptr, 0))
                ok = false;
        }
    }
    return ok;
}

bool FNFileSystem::removeEmptyFolders(const FPath& folder)
{
    Orvantide::IPtr<FFileIterator> iterator = newIterator(folder, 1);
    if (!iterator)
        return false;
    bool onlyEmpty = true;
    while (FPath* entry = iterator->next()) {
        if (entry->isFolder()) {
            const FNPath sub(*castTo<FNPath>(entry));
            if (removeEmptyFolders(sub))
                (void)removeFolder(sub, false);
            else
                onlyEmpty = false;
        } else {
            onlyEmpty = false;
        }
    }
    return onlyEmpty;
}

bool FNFileSystem::isFolderEmpty(const FPath& folder)
{
    if (!nativeOf(folder))
        return false;
    FNFileIterator iterator(folder, 0);
    return iterator.current() == nullptr;
}

bool FNFileSystem::findFiles(const char* name, const FPath& folder, CmContainer& results)
{
    Orvantide::IPtr<FFileIterator> iterator = newIterator(folder, 1);
    if (!iterator || !name)
        return false;
    bool found = false;
    std::vector<FNPath> subfolders;
    while (FPath* entry = iterator->next()) {
        if (entry->getName().compare(name, Orvantide::kCompareByDefault) == 0)
            found = addCopy(results, *entry) || found;
        if (entry->isFolder())
            subfolders.emplace_back(*castTo<FNPath>(entry));
    }
    iterator = {};
    for (const FNPath& sub : subfolders)
        found = findFiles(name, sub, results) || found;
    return found;
}

bool FNFileSystem::getFileSizeText(const FPath& path, Orvantide::String& text, int32_t largestUnit)
{
    const int64_t size = getFileSize(path);
    if (size == 0)
        return false;
    double value = static_cast<double>(size);
    int32_t unit = 1;
    if (largestUnit != 1) {
        while (value > 1024.0 && unit < largestUnit && unit < 4) {
            value /= 1024.0;
            ++unit;
        }
    }
    const char* name = "Bytes";
    switch (unit) {
    case 2: name = "KB"; break;
    case 3: name = "MB"; break;
    case 4: name = "GB"; break;
    default: value /= 1000.0; break;
    }
    text.printf("%.3f %s", value, translateText(name));
    return true;
}

bool FNFileSystem::setWritable(const FPath& path, bool writable)
{
    std::string text;
    if (!systemText(path, text) || platform::entryType(text) == platform::EntryType::Missing)
        return false;
    if (platform::isWritable(text) == writable)
        return false;
    if (platform::setWritable(text, writable))
        return true;
    if (!writable || path.isRoot())
        return false;
    FNPath parent(*nativeOf(path));
    if (!parent.ascend())
        return false;
    (void)setWritable(parent, true);
    return platform::setWritable(text, writable);
}

bool FNFileSystem::isHiddenFile(const FPath& path)
{
    return nativeOf(path) && path.getName().getText() && path.getName().getText()[0] == '.';
}

bool FNFileSystem::isAbsolutePath(const FPath& path)
{
    const FNPath* native = nativeOf(path);
    return native && native->isAbsolute();
}

bool FNFileSystem::isRootPathText(const char* text)
{
    return FNPath().isRootText(text);
}

void FNFileSystem::getSystemErrorText(int32_t errnoCode, Orvantide::String& text)
{
    if (errnoCode == 0)
        text.assign(translateText("No error occurred."));
    else
        text.assign(platform::errorText(errnoCode).c_str());
}
