#include "files/archive/ffilearchive.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "files/archive/ffilearchiveiterator.h"
#include "files/archive/ffilearchivenode.h"
#include "files/archive/fstreamproxy.h"
#include "files/archive/ufilearchivelocalhook.h"
#include "files/path/fnpath.h"
#include "files/system/fnfilesystem.h"
#include "foundation/dialog/uprogresshook.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/ffilestream.h"

CM_REGISTER_CLASS(FFileArchive, 0)

namespace {

// A window on an archive file opened for this entry alone; the file is closed with the stream.
class FFileArchiveSubStream : public FStreamProxy {
    CM_DECLARE_CLASS(FFileArchiveSubStream, FStreamProxy)
public:
    FFileArchiveSubStream(FFileArchive& archive, FStream* file, int64_t start, int64_t length)
        : FStreamProxy(file, start, length), m_archive(&archive)
    {
        m_archive->entryOpened();
    }
    ~FFileArchiveSubStream() override
    {
        if (getSource())
            (void)FNFileSystem::global().closeStream(*getSource());
        m_archive->entryClosed();
    }

private:
    FFileArchive* m_archive;
};

// Components of a path's full text, split at either separator, empty ones skipped. False when a
// component is no safe entry name.
bool splitComponents(const FPath& path, std::vector<FString>& components)
{
    FString text;
    path.getFullPath(text);
    const char* p = text.getText();
    std::string part;
    auto flush = [&]() {
        if (part.empty())
            return true;
        if (!isSafeEntryName(part.c_str()))
            return false;
        components.emplace_back(part.c_str());
        part.clear();
        return true;
    };
    for (; *p; ++p) {
        if (*p == '/' || *p == '\\') {
            if (!flush())
                return false;
        } else
            part.push_back(*p);
    }
    return flush();
}

// The foundation's string hash: h = (character + h * 64) mod n.
uint32_t stringHash(const char* text, uint32_t modulus)
{
    uint32_t h = 0;
    for (const char* p = text; *p; ++p)
        h = (static_cast<uint32_t>(static_cast<unsigned char>(*p)) + h * 64u) % modulus;
    return h;
}

} // namespace

CM_CLASS_WITHOUT_RECORD(FFileArchiveSubStream)

FFileArchive::FFileArchive() = default;

FFileArchive::FFileArchive(const FNPath* archivePath)
{
    if (archivePath)
        m_archivePath = Orvantide::IPtr<FNPath>::adopt(new FNPath(*archivePath));
}

FFileArchive::FFileArchive(FStream* stream) : m_stream(Orvantide::IPtr<FStream>::share(stream)) {}

FFileArchive::~FFileArchive()
{
    FFileArchive::close();
    if (m_cacheFolder && (m_flags & kPersistentCache) == 0)
        (void)FNFileSystem::global().removeFolder(*m_cacheFolder, true);
}

void FFileArchive::setRoot(FFileArchiveNode* root)
{
    m_root = Orvantide::IPtr<FFileArchiveNode>::adopt(root);
}

void FFileArchive::setStream(Orvantide::IPtr<FStream> stream, bool ownStream)
{
    m_stream = std::move(stream);
    m_streamFromPath = ownStream;
}

void FFileArchive::setExtra(CmObject* extra)
{
    m_extra = Orvantide::IPtr<CmObject>::share(extra);
}

// --- tree

FFileArchiveNode* FFileArchive::findNode(const FPath& path) const
{
    if (!m_root)
        return nullptr;
    std::vector<FString> components;
    if (!splitComponents(path, components))
        return nullptr;
    FFileArchiveNode* node = m_root.get();
    for (const FString& name : components) {
        node = node->findChild(name.getText());
        if (!node)
            return nullptr;
    }
    return node;
}

FFileArchiveNode* FFileArchive::makeNodes(const FPath& path)
{
    if (!m_root)
        return nullptr;
    std::vector<FString> components;
    if (!splitComponents(path, components))
        return nullptr;
    for (FString& name : components) {
        name.trim();
        if (!isSafeEntryName(name.getText()))
            return nullptr;
    }
    if (components.empty())
        return path.isFolder() ? m_root.get() : nullptr;
    const size_t folders = path.isFolder() ? components.size() : components.size() - 1;
    FFileArchiveNode* node = m_root.get();
    for (size_t i = 0; i < folders; ++i) {
        FFileArchiveNode* child = node->findChildFolder(components[i].getText());
        if (!child) {
            child = createNode(true);
            if (!child)
                return nullptr;
            child->setName(components[i].getText());
            if (!node->addChild(child)) {
                child->release();
                return nullptr;
            }
        }
        node = child;
    }
    if (path.isFolder())
        return node;
    FFileArchiveNode* file = createNode(false);
    if (!file)
        return nullptr;
    file->setName(components.back().getText());
    if (!node->addChild(file)) {
        file->release();
        return nullptr;
    }
    return file;
}

FNPath* FFileArchive::getCacheFolder()
{
    if (m_cacheFolder)
        return m_cacheFolder.get();
    FNPath base(FPath::kFolder);
    if (!base.constructInLocation("File Archive", FNPath::kTemporaryLocation, FPath::kFolder, "~Cache", true))
        return nullptr;
    if (!FNFileSystem::global().fileExists(base) && !FNFileSystem::global().createFolder(base))
        return nullptr;
    FString name("Archive");
    if (m_archivePath)
        name = m_archivePath->getName();
    if (m_flags & kPersistentCache) {
        FString full;
        if (m_archivePath)
            m_archivePath->getFullPath(full);
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "(%04X)", static_cast<unsigned>(stringHash(full.getText(), 65535)));
        name.insertAt(0, prefix);
    }
    auto folder = Orvantide::IPtr<FNPath>::adopt(new FNPath(name.getText(), base, FPath::kFolder));
    if ((m_flags & kPersistentCache) == 0 && !folder->makeUniqueName())
        return nullptr;
    if (!FNFileSystem::global().fileExists(*folder) && !FNFileSystem::global().createFolder(*folder))
        return nullptr;
    m_cacheFolder = folder;
    return m_cacheFolder.get();
}

Orvantide::IPtr<FNPath> FFileArchive::getRealPath(const FPath& path, FFileArchiveNode* node)
{
    if (node && node->getRealFile())
        return Orvantide::IPtr<FNPath>::share(node->getRealFile());
    // An existing entry is cached under its own names, whatever case the caller used.
    FPath canonical;
    if (node && node != m_root.get())
        node->getPath(canonical);
    std::vector<FString> components;
    if (!splitComponents(node && node != m_root.get() ? canonical : path, components) || components.empty())
        return {};
    FNPath* cache = getCacheFolder();
    if (!cache)
        return {};
    auto real = Orvantide::IPtr<FNPath>::adopt(new FNPath(*cache));
    for (size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        real->descend(components[i].getText(), last && !path.isFolder() ? FPath::kFile : FPath::kFolder);
    }
    FString text;
    real->getFullPath(text);
    if (text.length() > kMaxRealPath)
        return {};
    return real;
}

// --- file system

Orvantide::IPtr<FStream> FFileArchive::createFile(const FPath& path, uint32_t mode, int32_t* error)
{
    if (!path.isFile() || !m_root)
        return {};
    FFileArchiveNode* node = findNode(path);
    if (!node)
        node = makeNodes(path);
    if (!node || node->isFolder())
        return {};
    auto real = getRealPath(path, node);
    if (!real)
        return {};
    FNPath parent(*real);
    if (!parent.ascend() || (!FNFileSystem::global().fileExists(parent) && !FNFileSystem::global().createFolder(parent)))
        return {};
    auto stream = FNFileSystem::global().createFile(*real, mode, error);
    if (stream)   // a new file makes a removed entry visible again
        node->setState((node->getState() | FFileArchiveNode::kRedirected) & ~FFileArchiveNode::kRemoved);
    return stream;
}

Orvantide::IPtr<FStream> FFileArchive::openFile(const FPath& path, uint32_t mode, int32_t* error)
{
    if (!path.isFile() || !m_stream || !m_root)
        return {};
    FFileArchiveNode* node = findNode(path);
    if (!node) {
        if ((m_flags & kPersistentCache) == 0)
            return {};
        auto real = getRealPath(path, nullptr);
        if (!real || !FNFileSystem::global().fileExists(*real))
            return {};
        node = makeNodes(path);
        if (!node)
            return {};
        node->setState(node->getState() | FFileArchiveNode::kRedirected);
        return FNFileSystem::global().openFile(*real, mode, error);
    }
    if (node->isRemoved() || node->isFolder())
        return {};
    if ((mode & kWrite) && !node->isRedirected()) {
        auto real = getRealPath(path, node);
        if (!real)
            return {};
        FNPath parent(*real);
        if (!parent.ascend() || (!FNFileSystem::global().fileExists(parent) && !FNFileSystem::global().createFolder(parent)))
            return {};
        if (!copyBetween(path, FNFileSystem::global(), *real, nullptr, 0, true))
            return {};
        node->setState(node->getState() | FFileArchiveNode::kRedirected);
    }
    if (node->isRedirected()) {
        auto real = getRealPath(path, node);
        if (!real)
            return {};
        return FNFileSystem::global().openFile(*real, node->getRealFile() ? mode | kShareRead : mode, error);
    }
    if (node->getOffset() < 0 || node->getSize() < 0)
        return {};
    return openEntryStream(*node);
}

Orvantide::IPtr<FStream> FFileArchive::openEntryStream(FFileArchiveNode& node)
{
    if ((m_flags & kOwnHandles) && m_archivePath) {
        auto file = FNFileSystem::global().openFile(*m_archivePath, kInternalRead, nullptr);
        if (!file)
            return {};
        return Orvantide::IPtr<FStream>::adopt(
            new FFileArchiveSubStream(*this, file.get(), node.getOffset(), node.getSize()));
    }
    if (!m_stream)
        return {};
    return Orvantide::IPtr<FStream>::adopt(new FStreamProxy(m_stream.get(), node.getOffset(), node.getSize()));
}

bool FFileArchive::closeStream(FStream& stream)
{
    if (castTo<FFileStream>(&stream))
        return FNFileSystem::global().closeStream(stream);
    return true;   // windows and unpacking streams hold nothing to flush
}

bool FFileArchive::removeFile(const FPath& path)
{
    FFileArchiveNode* node = findNode(path);
    if (!node || node == m_root.get())
        return false;
    if (node->isRedirected()) {
        if (auto real = getRealPath(path, node); real && FNFileSystem::global().fileExists(*real))
            (void)FNFileSystem::global().removeFile(*real);
    }
    node->setState(node->getState() | FFileArchiveNode::kRemoved);
    return true;
}

bool FFileArchive::fileExists(const FPath& path)
{
    FFileArchiveNode* node = findNode(path);
    return node && !node->isRemoved();
}

bool FFileArchive::renameEntry(FPath& path, const char* newName)
{
    FFileArchiveNode* node = findNode(path);
    if (!node || node == m_root.get() || node->isRemoved() || !isSafeEntryName(newName))
        return false;
    FFileArchiveNode* twin = node->getParent()->findChild(newName);
    if (twin && twin != node && !twin->isRemoved())
        return false;
    if (node->isRedirected() && !node->getRealFile()) {
        // The cached copy is found by the entry's name: pin it before the name changes.
        auto real = getRealPath(path, node);
        if (!real)
            return false;
        node->setRealFile(real.get());
    }
    node->setName(newName);
    path.setName(newName);
    return true;
}

bool FFileArchive::getFileTimes(const FPath& path, int64_t* modified, int64_t* created)
{
    FFileArchiveNode* node = findNode(path);
    if (!node)
        return false;
    if (node->isRedirected()) {
        auto real = getRealPath(path, node);
        return real && FNFileSystem::global().getFileTimes(*real, modified, created);
    }
    return m_archivePath && FNFileSystem::global().getFileTimes(*m_archivePath, modified, created);
}

int64_t FFileArchive::getStreamSize(FStream& stream)
{
    if (castTo<FFileStream>(&stream))
        return FNFileSystem::global().getStreamSize(stream);
    if (auto* proxy = castTo<FStreamProxy>(&stream))
        return proxy->getLength();
    return 0;
}

int64_t FFileArchive::getFileSize(const FPath& path)
{
    FFileArchiveNode* node = findNode(path);
    if (!node || node->isRemoved())
        return 0;
    if (node->isRedirected()) {
        auto real = getRealPath(path, node);
        return real ? FNFileSystem::global().getFileSize(*real) : 0;
    }
    return node->isFolder() ? 0 : node->getSize();
}

Orvantide::IPtr<FFileIterator> FFileArchive::newIterator(const FPath& folder, int32_t)
{
    FFileArchiveNode* node = findNode(folder);
    if (!node || !node->isFolder() || node->isRemoved())
        return {};
    return Orvantide::IPtr<FFileIterator>::adopt(new FFileArchiveIterator(node));
}

// --- archive operations

bool FFileArchive::build(const FPath&, uint32_t, UProgressHook*, const char*)
{
    return false;
}

bool FFileArchive::open()
{
    close();
    if (!m_archivePath)
        return false;
    auto stream = FNFileSystem::global().openFile(*m_archivePath, kInternalRead, nullptr);
    if (!stream)
        return false;
    setStream(std::move(stream), true);
    return true;
}

bool FFileArchive::rewrite(uint32_t, const FNPath*, UProgressHook*)
{
    return false;
}

void FFileArchive::close()
{
    if (m_stream && m_streamFromPath) {
        (void)FNFileSystem::global().closeStream(*m_stream);
        m_stream = {};
        m_streamFromPath = false;
    }
    m_root = {};
    m_extra = {};
}

namespace {

// Walks a real folder, handing each file with its components below the top to the visitor.
template <class Visit>
void walkLoose(const FNPath& folder, std::vector<FString>& components, Visit& visit, int32_t depth)
{
    if (depth > 64)
        return;
    auto iterator = FNFileSystem::global().newIterator(folder, 0);
    if (!iterator)
        return;
    while (FPath* entry = iterator->next()) {
        auto* path = castTo<FNPath>(entry);
        if (!path || !isSafeEntryName(path->getName().getText()))
            continue;
        components.emplace_back(path->getName());
        if (path->isFolder())
            walkLoose(*path, components, visit, depth + 1);
        else if (path->isFile())
            visit(*path, components);
        components.pop_back();
    }
}

} // namespace

bool FFileArchive::adoptLooseFiles(bool create)
{
    if (!m_archivePath || !m_root)
        return false;
    FString base;
    m_archivePath->getNameWithoutExtension(base, false);
    if (base.isEmpty())
        return false;
    FNPath folder(*m_archivePath);
    folder.setName(base.getText());
    folder.setKind(FPath::kFolder);
    if (!FNFileSystem::global().folderExists(folder))
        return false;
    std::vector<FString> components;
    auto visit = [&](const FNPath& file, const std::vector<FString>& parts) {
        FString inner;
        for (const FString& part : parts) {
            inner.append("/");
            inner.appendString(part);
        }
        FPath entry(inner.getText(), FPath::kFile);
        FFileArchiveNode* node = findNode(entry);
        if (!node && create)
            node = makeNodes(entry);
        if (!node || node->isFolder())
            return;
        auto real = Orvantide::IPtr<FNPath>::adopt(new FNPath(file));
        node->setRealFile(real.get());
        node->setState(node->getState() | FFileArchiveNode::kRedirected);
    };
    walkLoose(folder, components, visit, 0);
    return true;
}

bool FFileArchive::extractFile(const FPath& entry, const FPath& targetFolder, UProgressHook* progress)
{
    if (!castTo<FNPath>(const_cast<FPath*>(&targetFolder)) || !isSafeEntryName(entry.getName().getText()))
        return false;
    FNPath target(entry.getName().getText(), targetFolder, FPath::kFile);
    return static_cast<bool>(copyBetween(entry, FNFileSystem::global(), target, progress, 0, true));
}

bool FFileArchive::extractChildren(FFileArchiveNode& folder, const FNPath& target, UProgressHook* progress,
                                   bool& cancelled)
{
    bool ok = true;
    FString name;
    FPath entry;
    for (FFileArchiveNode* child = folder.firstChild(); child && !cancelled; child = child->nextSibling()) {
        if (child->isRemoved())
            continue;
        child->getName(name);
        if (!isSafeEntryName(name.getText())) {
            ok = false;
            continue;
        }
        if (child->isFolder()) {
            FNPath sub(name.getText(), target, FPath::kFolder);
            if ((!FNFileSystem::global().fileExists(sub) && !FNFileSystem::global().createFolder(sub)) ||
                !extractChildren(*child, sub, progress, cancelled))
                ok = false;
            continue;
        }
        if (progress)
            progress->setText(name.getText());
        child->getPath(entry);
        UFileArchiveLocalHook local(progress);
        if (!extractFile(entry, target, progress ? &local : nullptr)) {
            if (progress && progress->isCanceled())
                cancelled = true;
            else
                ok = false;
        }
    }
    return ok && !cancelled;
}

void FFileArchive::beginByteProgress(UProgressHook& progress, int64_t total)
{
    int64_t divisor = 1;
    while (total / divisor >= (int64_t{1} << 31))
        divisor *= 10;
    progress.setScale(divisor);
    progress.setMinimum(0);
    progress.setMaximum(static_cast<int32_t>(total / divisor));
    progress.setText("");
    progress.begin();
}

bool FFileArchive::extractFolder(const FPath& folder, const FPath& targetFolder, UProgressHook* progress)
{
    const auto* base = castTo<FNPath>(const_cast<FPath*>(&targetFolder));
    FFileArchiveNode* node = findNode(folder);
    if (!base || !node || !node->isFolder())
        return false;
    FNPath target(*base);
    FString name;
    node->getName(name);
    if (!name.isEmpty()) {
        if (!isSafeEntryName(name.getText()))
            return false;
        target = FNPath(name.getText(), *base, FPath::kFolder);
    }
    if (!FNFileSystem::global().fileExists(target) && !FNFileSystem::global().createFolder(target))
        return false;
    if (progress) {
        int64_t total = 0;
        (void)node->countEntries(false, true, &total);
        beginByteProgress(*progress, total);
    }
    bool cancelled = false;
    const bool ok = extractChildren(*node, target, progress, cancelled);
    if (progress)
        progress->end();
    return ok;
}

bool FFileArchive::extractAll(const FPath& targetFolder, UProgressHook* progress)
{
    return extractFolder(FPath("/", FPath::kFolder), targetFolder, progress);
}

bool FFileArchive::redirect(const FPath& path, FNPath* realPath)
{
    FFileArchiveNode* node = findNode(path);
    if (!node)
        node = makeNodes(path);
    if (!node || node == m_root.get())
        return false;
    node->setState(node->getState() | FFileArchiveNode::kRedirected);
    node->setRealFile(realPath);
    return true;
}

FFileArchiveNode* FFileArchive::createNode(bool)
{
    return nullptr;
}

namespace {

void dumpNode(const FFileArchiveNode& node, int32_t depth, std::string& out)
{
    FString name;
    node.getName(name);
    out.append(static_cast<size_t>(depth), '\t');
    char line[512];
    if (node.isFolder()) {
        std::snprintf(line, sizeof line, "<%s>\n", name.isEmpty() ? "root" : name.getText());
        out += line;
        for (FFileArchiveNode* child = node.firstChild(); child; child = child->nextSibling())
            dumpNode(*child, depth + 1, out);
    } else {
        std::snprintf(line, sizeof line, "\"%s\" size = %" PRId64 " Bytes, offset = %" PRId64 "\n", name.getText(),
                      node.getSize(), node.getOffset());
        out += line;
    }
}

} // namespace

void FFileArchive::dump(std::string& out) const
{
    if (m_root)
        dumpNode(*m_root, 0, out);
}
