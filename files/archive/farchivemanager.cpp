#include "files/archive/farchivemanager.h"

#include <string>

#include "files/archive/ffileiteratorurlwrapper.h"
#include "files/path/fnpath.h"
#include "files/path/fpath.h"
#include "files/system/ffilesystem.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "foundation/object/fuid.h"

CM_REGISTER_CLASS(ArchiveEntry, 0)
CM_CLASS_WITHOUT_RECORD(FArchiveManager)

namespace {

FArchiveManager* s_instance = nullptr;

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The parts of a content URL text: scheme [0, colon), name [nameStart, nameEnd), rest from nameEnd.
struct UrlParts {
    int32_t colon = -1;
    int32_t nameStart = 0;
    int32_t nameEnd = 0;
};

bool splitUrl(const char* text, UrlParts& parts)
{
    const std::string s(text ? text : "");
    for (size_t i = 0; i < s.size(); ++i) {
        if (isSeparator(s[i]))
            return false;   // a separator before the scheme's colon: no URL
        if (s[i] != ':')
            continue;
        if (i + 2 >= s.size() || !isSeparator(s[i + 1]) || !isSeparator(s[i + 2]))
            return false;
        size_t end = i + 3;
        while (end < s.size() && !isSeparator(s[end]))
            ++end;
        parts.colon = static_cast<int32_t>(i);
        parts.nameStart = static_cast<int32_t>(i + 3);
        parts.nameEnd = static_cast<int32_t>(end);
        return true;
    }
    return false;
}

FString fullText(const FPath& path)
{
    FString text;
    path.getFullPath(text);
    return text;
}

} // namespace

FArchiveManager::FArchiveManager() = default;

FArchiveManager::~FArchiveManager()
{
    for (auto& bucket : m_buckets)
        bucket.clear();
}

FArchiveManager& FArchiveManager::instance()
{
    if (!s_instance)
        s_instance = new FArchiveManager;
    return *s_instance;
}

void FArchiveManager::releaseInstance()
{
    if (s_instance)
        s_instance->release();
    s_instance = nullptr;
}

bool FArchiveManager::isContentUrl(const FPath& path)
{
    const FString text = fullText(path);
    return text.compareN("zyksound:", 9, Orvantide::kCompareByDefault) == 0 ||
           text.compareN("vorlantise:", 11, Orvantide::kCompareByDefault) == 0;
}

bool FArchiveManager::getScheme(const FPath& path, Orvantide::String& scheme)
{
    const FString& folder = path.folderText();
    const char* text = folder.isEmpty() ? path.getName().getText() : folder.getText();
    UrlParts parts;
    if (!splitUrl(text, parts) || parts.colon <= 0)
        return false;
    scheme.assign(text, parts.colon);
    return true;
}

bool FArchiveManager::getArchiveName(const FPath& path, Orvantide::String& name)
{
    const FString text = fullText(path);
    UrlParts parts;
    if (!splitUrl(text.getText(), parts) || parts.nameEnd <= parts.nameStart)
        return false;
    name.assign(text.getText() + parts.nameStart, parts.nameEnd - parts.nameStart);
    name.toUpper();
    return true;
}

bool FArchiveManager::getRootText(const FPath& path, Orvantide::String& text)
{
    FString scheme;
    FString name;
    if (!getScheme(path, scheme) || !getArchiveName(path, name))
        return false;
    text.assignString(scheme);
    text.append("://");
    text.appendString(name);
    return true;
}

Orvantide::IPtr<FPath> FArchiveManager::getInnerPath(const FPath& path)
{
    const FString text = fullText(path);
    UrlParts parts;
    if (!isContentUrl(path) || !splitUrl(text.getText(), parts) || parts.nameEnd <= parts.nameStart)
        return {};
    std::string inner = "/";
    std::string component;
    bool safe = true;
    auto flush = [&]() {
        if (component == "." || component == "..")
            safe = false;
        else if (!component.empty()) {
            if (inner.size() > 1)
                inner += '/';
            inner += component;
        }
        component.clear();
    };
    for (const char* p = text.getText() + parts.nameEnd; *p; ++p) {
        if (isSeparator(*p))
            flush();
        else
            component.push_back(*p);
    }
    flush();
    if (!safe)
        return {};
    if (inner == "/")
        return Orvantide::IPtr<FPath>::adopt(new FPath("/", FPath::kFolder));
    return Orvantide::IPtr<FPath>::adopt(new FPath(inner.c_str(), path.getKind()));
}

bool FArchiveManager::isArchiveRoot(const FPath& path)
{
    const FString text = fullText(path);
    UrlParts parts;
    if (!splitUrl(text.getText(), parts) || parts.nameEnd <= parts.nameStart)
        return false;
    return parts.nameEnd == text.length() || parts.nameEnd + 1 == text.length();
}

int32_t FArchiveManager::bucketOf(const char* name)
{
    uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = (static_cast<uint32_t>(static_cast<unsigned char>(*p)) + h * 64u) % kBuckets;
    return static_cast<int32_t>(h);
}

bool FArchiveManager::registerArchive(FFileSystem* fileSystem, const char* scheme, const FUID& identifier)
{
    if (!fileSystem || !scheme || !*scheme || !identifier.isValid())
        return false;
    char name[FUID::kStringSize];
    identifier.toString(name);
    if (findEntry(name))
        return false;
    m_buckets[bucketOf(name)].push_back(
        Orvantide::IPtr<ArchiveEntry>::adopt(new ArchiveEntry(scheme, name, fileSystem)));
    return true;
}

ArchiveEntry* FArchiveManager::findEntry(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    FString upper(name);
    upper.toUpper();
    FString lower(name);
    for (int32_t i = 0; i < lower.length(); ++i) {
        const char c = lower.getText()[i];
        if (c >= 'A' && c <= 'Z')
            lower.replace(i, 1, std::string(1, static_cast<char>(c - 'A' + 'a')).c_str());
    }
    for (const char* candidate : {name, upper.getText(), lower.getText()}) {
        for (const auto& entry : m_buckets[bucketOf(candidate)])
            if (entry->getName() == candidate)
                return entry.get();
    }
    return nullptr;
}

bool FArchiveManager::isRegistered(const FPath& path) const
{
    FString name;
    return getArchiveName(path, name) && findEntry(name.getText());
}

bool FArchiveManager::isRegisteredUrl(const char* text) const
{
    UrlParts parts;
    if (!text || !splitUrl(text, parts) || parts.nameEnd <= parts.nameStart)
        return false;
    const FString name(text + parts.nameStart, parts.nameEnd - parts.nameStart);
    return findEntry(name.getText()) != nullptr;
}

FFileSystem* FArchiveManager::getFileSystem(const FPath& path) const
{
    if (!isContentUrl(path))
        return nullptr;
    FString name;
    if (!getArchiveName(path, name))
        return nullptr;
    ArchiveEntry* entry = findEntry(name.getText());
    return entry ? entry->getFileSystem() : nullptr;
}

Orvantide::IPtr<FFileIterator> FArchiveManager::newIterator(const FPath& folder) const
{
    FString name;
    if (!getArchiveName(folder, name))
        return {};
    ArchiveEntry* entry = findEntry(name.getText());
    auto inner = getInnerPath(folder);
    if (!entry || !inner)
        return {};
    inner->setKind(FPath::kFolder);
    return Orvantide::IPtr<FFileIterator>::adopt(new FFileIteratorUrlWrapper(*inner, *entry));
}

Orvantide::IPtr<FPath> FArchiveManager::makeRootPath(const char* name) const
{
    ArchiveEntry* entry = findEntry(name);
    if (!entry)
        return {};
    FString folder(entry->getScheme());
    folder.append("://");
    return Orvantide::IPtr<FPath>::adopt(
        new FNPath(entry->getName().getText(), FPath::kFolder, 0, 0, FFileType(), folder.getText()));
}

void FArchiveManager::listRoots(CmContainer& roots) const
{
    for (const auto& bucket : m_buckets)
        for (const auto& entry : bucket)
            if (auto root = makeRootPath(entry->getName().getText()))
                (void)roots.add(root.take());
}

bool FArchiveManager::checkEntry(const char*, const FUID&) const
{
    return false;
}
