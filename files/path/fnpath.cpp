#include "files/path/fnpath.h"

#include <cstring>
#include <vector>

#include "files/path/ffiletyperegistry.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/settings/fsettingsfile.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/text/ulanguageinfo.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "foundation/archive/fpersistentclasses.h"

CM_REGISTER_CLASS(FNPath, 0)
CM_REGISTER_PERSISTENT(FNPath)

namespace {

constexpr char kSep = FPath::kSeparator;

// Longest entry name the file system takes (NAME_MAX).
constexpr int32_t kMaxNameLength = 255;
// Stops makeUniqueName from walking a folder that answers "occupied" for ever.
constexpr int32_t kMaxUniqueCounter = 99999;

// Lead bytes of the double-byte code pages, by language index (Japanese, Chinese, Korean).
bool isLeadByte(int32_t language, uint8_t byte)
{
    switch (language) {
    case 3:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 9:
        return byte >= 0x81 && byte <= 0xFC;
    case 17:
        return byte >= 0x81 && byte <= 0xBF;
    default:
        return false;
    }
}

bool endsWithSeparator(const FString& text)
{
    return !text.isEmpty() && text.getText()[text.length() - 1] == kSep;
}

// A drive letter gives way to the root, and a share's double separator to a single one.
void mapStoredRoot(Orvantide::String& text)
{
    const char* t = text.getText();
    const bool letter = (t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z');
    if (letter && t[1] == ':') {
        if (t[2] == kSep)
            text.remove(0, 2);
        else
            text.replace(0, 2, "/");
        return;
    }
    while (text.length() > 1 && text.getText()[0] == kSep && text.getText()[1] == kSep)
        text.remove(0, 1);
}

bool entryExists(const std::string& systemText)
{
    return platform::fileExists(systemText) || platform::folderExists(systemText);
}

bool pathExists(const FNPath& path)
{
    const std::string text = path.getSystemText();
    return path.isFolder() ? platform::folderExists(text) : entryExists(text);
}

FString fromSystemText(const std::string& text)
{
    return FString(text.c_str(), static_cast<int32_t>(text.size()));
}

bool isAscii(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (static_cast<uint8_t>(text[i]) >= 0x80)
            return false;
    return true;
}

// The components of a folder or full text, without empty ones.
std::vector<FString> components(const FString& text)
{
    std::vector<FString> parts;
    int32_t start = 0;
    const int32_t n = text.length();
    for (int32_t i = 0; i <= n; ++i) {
        if (i == n || text.getText()[i] == kSep) {
            if (i > start)
                parts.push_back(text.substring(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Sanitising of names: characters that other systems refuse in names become the replacement.
bool sanitiseName(FString& name, char replacement)
{
    bool changed = false;
    if (name.length() > kMaxNameLength) {
        name.remove(kMaxNameLength);
        changed = true;
    }
    const char substitute = replacement ? replacement : '_';
    for (const char c : {'\\', '*', '?', '/', ':', '<', '>', '|', '"'}) {
        if (name.findChar(c) >= 0) {
            name.replaceChar(c, substitute);
            changed = true;
        }
    }
    return changed;
}

// Sanitising of folders: the separator stays; the characters Windows refuses get substitutes.
bool sanitiseFolder(FString& folder, char replacement)
{
    static const char kFrom[] = {'?', '*', '"', '<', '>', '|', '\\'};
    static const char kTo[] = {'S', 'x', '_', '_', '_', '_', '_'};
    bool changed = false;
    for (size_t i = 0; i < sizeof(kFrom); ++i) {
        if (folder.findChar(kFrom[i]) >= 0) {
            folder.replaceChar(kFrom[i], replacement ? replacement : kTo[i]);
            changed = true;
        }
    }
    return changed;
}

} // namespace

// --- construction

FNPath::FNPath(int16_t kind)
{
    m_kind = kind;
}

FNPath::FNPath(const char* fullText, int16_t kind)
{
    m_kind = kind;
    FNPath::setNativeText(fullText);
}

FNPath::FNPath(const char* name, const FPath& folder, int16_t kind)
{
    m_name = name;
    m_kind = kind;
    m_folder = folder.folderText();
    if (!folder.getName().isEmpty()) {
        if (!m_folder.isEmpty() && !endsWithSeparator(m_folder))
            m_folder.appendChars(kSep);
        m_folder.appendString(folder.getName());
        m_folder.appendChars(kSep);
    }
}

FNPath::FNPath(const char* name, int16_t kind, uint16_t attributeBits, int32_t entrySize, const FFileType& type,
               const char* folder)
    : m_entrySize(entrySize)
{
    m_name = name;
    m_kind = kind;
    m_attributeBits = attributeBits;
    m_fileType = type;
    m_folder = folder;
}

FNPath::FNPath(const FNPath& other) : FPath(other), m_entrySize(other.m_entrySize) {}

FNPath& FNPath::operator=(const FNPath& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_kind = other.m_kind;
        m_fileType = other.m_fileType;
        m_folder = other.m_folder;
    }
    return *this;
}

bool FNPath::constructInLocation(const char* name, int32_t location, int16_t kind, const char* subFolder, bool create)
{
    m_name = name;
    m_kind = kind;
    m_attributeBits = 0;
    m_entrySize = -1;
    return setLocation(location, subFolder, create);
}

bool FNPath::constructRelative(const FPath& base, const FPath& target)
{
    *this = FNPath();
    m_attributeBits = 0;
    m_entrySize = -1;
    return makeRelative(base, target);
}

// --- texts

void FNPath::mapStoredText(Orvantide::String& text, int32_t language)
{
    if (language < 0)
        language = ULanguageInfo::getSystemLanguage();
    const bool doubleByte = ULanguageInfo::isDoubleByteLanguage(language);
    const int32_t n = text.length();
    std::vector<char> bytes(text.getText(), text.getText() + n);
    bool changed = false;
    for (int32_t i = 0; i < n; ++i) {
        if (doubleByte && isLeadByte(language, static_cast<uint8_t>(bytes[i])) && i + 1 < n) {
            ++i; // the second byte of the character may be 0x5C, which is no separator
            continue;
        }
        if (bytes[i] == '\\') {
            bytes[i] = kSep;
            changed = true;
        }
    }
    if (changed)
        text.assign(bytes.data(), n);
    mapStoredRoot(text);
}

void FNPath::setNativeText(const char* text)
{
    FString t(text);
    mapStoredText(t);
    if (t.length() >= 2 && t.getText()[0] == '.' && t.getText()[1] == kSep)
        t.remove(0, 2);
    splitText(t);
}

void FNPath::splitText(FString t)
{
    if (t.length() > 1 && endsWithSeparator(t))
        t.remove(t.length() - 1);
    if (isRootText(t.getText())) {
        m_folder = t;
        m_kind = kFolder;
        m_name = "";
        return;
    }
    const int32_t last = t.findLastChar(kSep);
    if (last < 0) {
        m_name = t;
        return;
    }
    m_name = t.substring(last + 1);
    m_folder = t.substring(0, last + 1);
}

void FNPath::setFullPath(const char* text, int16_t kind)
{
    m_kind = kind;
    setNativeText(text);
}

bool FNPath::getFullPath(Orvantide::String& out) const
{
    out = m_folder;
    out.appendString(m_name);
    return true;
}

bool FNPath::isRootText(const char* text) const
{
    return text == nullptr || text[0] == 0 || (text[0] == kSep && text[1] == 0);
}

bool FNPath::isAbsolute() const
{
    return !m_folder.isEmpty() && m_folder.getText()[0] == kSep;
}

void FNPath::getNativeText(char* buffer) const
{
    const int32_t folderLength = m_folder.length();
    const int32_t nameLength = m_name.length();
    if (folderLength + nameLength >= kNativeTextSize) {
        buffer[0] = 0;
        return;
    }
    std::memcpy(buffer, m_folder.getText(), static_cast<size_t>(folderLength));
    std::memcpy(buffer + folderLength, m_name.getText(), static_cast<size_t>(nameLength) + 1);
}

std::string FNPath::getSystemText() const
{
    std::string text(m_folder.getText(), static_cast<size_t>(m_folder.length()));
    text.append(m_name.getText(), static_cast<size_t>(m_name.length()));
    return text;
}

std::string FNPath::systemTextOf(const FPath& path)
{
    const auto* native = castTo<FNPath>(const_cast<FPath*>(&path));
    return native ? native->getSystemText() : std::string();
}

void FNPath::setSystemText(const std::string& text, int16_t kind)
{
    m_kind = kind;
    splitText(fromSystemText(text));
}

bool FNPath::toCodePage(const FString& text, FString& out)
{
    out = "";
    if (isAscii(text.getText(), text.length())) {
        out = text;
        return true;
    }
    const std::string_view bytes(text.getText(), static_cast<size_t>(text.length()));
    std::string ansi;
    std::string back;
    if (!platform::utf8ToAnsi(bytes, ansi) || !platform::ansiToUtf8(ansi, back) || back != bytes)
        return false;
    out.assign(ansi.c_str(), static_cast<int32_t>(ansi.size()));
    return true;
}

FString FNPath::fromCodePage(const char* text)
{
    const FString ansi(text ? text : "");
    if (isAscii(ansi.getText(), ansi.length()))
        return ansi;
    std::string bytes;
    if (!platform::ansiToUtf8(std::string_view(ansi.getText(), static_cast<size_t>(ansi.length())), bytes))
        return FString();
    return fromSystemText(bytes);
}

bool FNPath::makeValidName(char replacement)
{
    sanitiseName(m_name, replacement);
    sanitiseFolder(m_folder, replacement);
    return true;
}

// --- file types

void FNPath::appendTypeExtension(bool replace)
{
    const char* extension = m_fileType.getDosExtension();
    if (extension == nullptr)
        return; // nothing to append; "name." helps no one
    if (m_fileType.isKnown() && extensionStart(true) >= 0)
        return;
    if (replace) {
        const int32_t start = extensionStart(false);
        if (start > 0)
            m_name.remove(start - 1);
    }
    const int32_t limit = kMaxNameLength - 1 - static_cast<int32_t>(std::strlen(extension));
    if (limit >= 0 && m_name.length() > limit)
        m_name.remove(limit);
    m_name.appendChars('.');
    m_name.append(extension);
}

void FNPath::determineFileType(bool readContent)
{
    m_fileType.clear();
    if (isFolder())
        return;
    FString extension;
    const int32_t start = extensionStart(false);
    if (start >= 0)
        extension = m_name.substring(start);
    if (!extension.isEmpty()) {
        if (const FFileType* found = findFileType(extension.getText())) {
            m_fileType = *found;
            return;
        }
    }
    if (readContent) {
        FFileStream stream;
        if (stream.open(getSystemText(), platform::OpenMode::Read)) {
            const FFileType* detected = detectFileType(stream);
            (void)stream.close();
            if (detected) {
                m_fileType = *detected;
                return;
            }
        }
    }
    if (extension.isEmpty())
        extension = "???";
    extension.toLower();
    m_fileType.setDosExtension(extension.getText());
    m_fileType.setUnixExtension(extension.getText());
}

// --- locations

FString FNPath::locationFolder(int32_t location)
{
    std::string folder;
    switch (location) {
    case kSettingsLocation:
        folder = userSettingsFolder();
        break;
    case kTemporaryLocation:
        folder = platform::tempFolder();
        break;
    case kProgramLocation:
        folder = platform::programFolder();
        break;
    case kSystemLocation:
        folder = "/usr/lib";
        break;
    default:
        return FString();
    }
    FString text = fromSystemText(folder);
    if (!text.isEmpty() && !endsWithSeparator(text))
        text.appendChars(kSep);
    return text;
}

bool FNPath::setLocation(int32_t location, const char* subFolder, bool create)
{
    if (location >= kSettingsLocation && location <= kSystemLocation) {
        const FString folder = locationFolder(location);
        if (folder.isEmpty())
            return false;
        m_folder = folder;
    }
    FNPath folderPath(m_folder.getText(), kFolder);
    std::string system = folderPath.getSystemText();
    if (!platform::folderExists(system) && !(create && platform::makeFolders(system)))
        return false;
    if (subFolder != nullptr && subFolder[0] != 0) {
        FString sub(subFolder);
        mapStoredText(sub);
        while (!sub.isEmpty() && sub.getText()[0] == kSep)
            sub.remove(0, 1);
        if (!endsWithSeparator(m_folder))
            m_folder.appendChars(kSep);
        m_folder.appendString(sub);
        if (create) {
            folderPath = FNPath(m_folder.getText(), kFolder);
            system = folderPath.getSystemText();
            if (!platform::folderExists(system) && !platform::makeFolders(system))
                return false;
        }
    }
    if (!endsWithSeparator(m_folder))
        m_folder.appendChars(kSep);
    return true;
}

// --- unique names

bool FNPath::makeUniqueName()
{
    if (m_name.isEmpty())
        m_name = fromCodePage(translateText("Untitled"));
    if (!pathExists(*this))
        return true;

    FString extension;
    const bool hasExtension = !isFolder() && getExtension(extension);
    FString base;
    getNameWithoutExtension(base, false);
    if (base.isEmpty())
        base = "file";

    int64_t counter = 1;
    int32_t digits = 0;
    while (digits < base.length()) {
        const char c = base.getText()[base.length() - 1 - digits];
        if (c < '0' || c > '9')
            break;
        ++digits;
    }
    if (digits > 0 && digits < base.length() && base.getText()[base.length() - 1 - digits] == '-') {
        const int64_t number = base.substring(base.length() - digits).toInt64();
        base.remove(base.length() - digits - 1);
        counter = number < kMaxUniqueCounter ? number + 1 : kMaxUniqueCounter;
    }

    const int32_t baseLimit = hasExtension ? kMaxNameLength - 4 - extension.length() : kMaxNameLength - 3;
    auto candidate = [&](int64_t n) {
        FString name = base;
        const int32_t limit = n > 100 ? baseLimit - 2 : baseLimit;
        if (limit >= 0 && name.length() > limit)
            name.remove(limit);
        FString number;
        number.printf("-%02d", static_cast<int32_t>(n));
        name.appendString(number);
        if (hasExtension) {
            name.appendChars('.');
            name.appendString(extension);
        }
        return name;
    };

    bool listed = isFolder(); // folders count up one by one from the start
    const FString originalName = m_name;
    for (; counter <= kMaxUniqueCounter; ++counter) {
        m_name = candidate(counter);
        if (!pathExists(*this))
            return true;
        if (listed)
            continue;
        listed = true;
        // One look at the folder finds the highest number in use: "base-NN" with any extension.
        std::vector<std::string> names;
        FNPath folder(m_folder.getText(), kFolder);
        if (!platform::listFolder(folder.getSystemText(), names))
            continue;
        int64_t highest = 0;
        for (const std::string& entry : names) {
            const FNPath other(fromSystemText(entry).getText(), folder, kFile);
            FString stem;
            other.getNameWithoutExtension(stem, false);
            if (stem.length() <= base.length() + 1 ||
                stem.compareN(base.getText(), base.length(), Orvantide::kCompareIgnoreCase) != 0 ||
                stem.getText()[base.length()] != '-')
                continue;
            const FString tail = stem.substring(base.length() + 1);
            bool allDigits = tail.length() <= 9;
            for (int32_t i = 0; allDigits && i < tail.length(); ++i)
                allDigits = tail.getText()[i] >= '0' && tail.getText()[i] <= '9';
            if (allDigits && tail.toInt64() + 1 > highest)
                highest = tail.toInt64() + 1;
        }
        if (highest > counter + 1)
            counter = highest - 1; // the loop's step lands on it
    }
    m_name = originalName;
    return false;
}

// --- relative paths

bool FNPath::makeRelative(const FPath& base, const FPath& target)
{
    if (!base.isFolder() || !target.isAbsolute())
        return false;
    const FFileType targetType = target.fileTypeRecord();
    if (base.getName() == target.getName() && base.folderText() == target.folderText()) {
        m_name = ".";
        m_folder = "";
        m_kind = target.getKind();
        m_fileType = targetType;
        return true;
    }
    FString baseText;
    base.getFullPath(baseText);
    const std::vector<FString> baseParts = components(baseText);
    const std::vector<FString> targetParts = components(target.folderText());
    size_t common = 0;
    while (common < baseParts.size() && common < targetParts.size() && baseParts[common] == targetParts[common])
        ++common;
    if (common == 0) {
        // Nothing shared but the root: a relative path would only climb to it, so keep it absolute.
        m_name = target.getName();
        m_folder = target.folderText();
    } else {
        FString folder;
        for (size_t i = common; i < baseParts.size(); ++i)
            folder.append("../");
        for (size_t i = common; i < targetParts.size(); ++i) {
            folder.appendString(targetParts[i]);
            folder.appendChars(kSep);
        }
        m_name = target.getName();
        m_folder = folder;
    }
    m_kind = target.getKind();
    m_fileType = targetType;
    return true;
}

bool FNPath::makeRelativeTo(const FPath& base)
{
    if (!isAbsolute())
        return false;
    const FNPath target(*this);
    return makeRelative(base, target);
}

Orvantide::IPtr<FNPath> FNPath::resolveRelative(const FPath& base) const
{
    if (isAbsolute())
        return {};
    auto result = Orvantide::IPtr<FNPath>::adopt(new FNPath(base.getName().getText(), base.getKind(), 0, -1,
                                                            m_fileType, base.folderText().getText()));
    const std::vector<FString> parts = components(m_folder);
    size_t i = 0;
    for (; i < parts.size() && parts[i] == ".."; ++i)
        result->ascend();
    if (m_name == "..") {
        result->ascend();
        return result;
    }
    if (m_name == ".")
        return result;
    for (; i < parts.size(); ++i) {
        if (parts[i] != ".")
            result->descend(parts[i].getText(), kFolder);
    }
    result->descend(m_name.getText(), m_kind);
    result->m_fileType = m_fileType;
    return result;
}

bool FNPath::makeAbsolute(const FPath& base)
{
    const Orvantide::IPtr<FNPath> resolved = resolveRelative(base);
    if (!resolved)
        return false;
    *this = *resolved;
    return true;
}

int32_t FNPath::countParentSteps() const
{
    int32_t steps = 0;
    const char* p = m_folder.getText();
    while (p[0] == '.' && p[1] == '.' && (p[2] == kSep || p[2] == 0)) {
        ++steps;
        p += p[2] == 0 ? 2 : 3;
    }
    return steps;
}

// --- comparison

bool FNPath::isEqual(const CmObject* other) const
{
    const FNPath* path = castTo<FNPath>(const_cast<CmObject*>(other));
    return path != nullptr && isSamePath(*path);
}

int32_t FNPath::compare(const CmObject* other) const
{
    const FNPath* path = castTo<FNPath>(const_cast<CmObject*>(other));
    if (path == nullptr)
        return -1;
    const int32_t folders = m_folder.compareString(path->m_folder, Orvantide::kCompareCaseSensitive);
    return folders != 0 ? folders : m_name.compareString(path->m_name, Orvantide::kCompareCaseSensitive);
}

bool FNPath::isSamePath(const FPath& other) const
{
    return m_name == other.getName() && m_folder == other.folderText();
}

// --- storage

void FNPath::completeFolder()
{
    if (!m_folder.isEmpty() && !m_name.isEmpty() && !endsWithSeparator(m_folder))
        m_folder.appendChars(kSep);
}

bool FNPath::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (stream == nullptr)
        return false;
    // A name outside the code page cannot go into the older format: a reader would convert it to
    // another name, and so to another file.
    FString name;
    FString folder;
    const bool codePage = toCodePage(m_name, name) && toCodePage(m_folder, folder);
    const int32_t format = codePage ? 2 : 3;
    const bool written = (codePage ? name : m_name).writeToStream(*stream) && m_fileType.writeObject(archive) &&
                         stream->writeInt32(format) && stream->writeInt16(m_kind) &&
                         (codePage ? folder : m_folder).writeToStream(*stream);
    return written && stream->isValid();
}

bool FNPath::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (stream == nullptr)
        return false;
    FString name;
    FFileType type;
    int32_t format = 0;
    int16_t kind = 0;
    FString folder;
    if (!name.readFromStream(*stream) || !type.readObject(archive) || !stream->readInt32(format) ||
        !stream->readInt16(kind))
        return false;
    switch (format) {
    case 0: {
        int16_t a = 0;
        int32_t b = 0;
        int16_t c = 0;
        uint8_t skipped[32];
        if (!stream->readInt16(a) || !stream->readInt32(b) || !stream->readInt16(c) ||
            stream->read(skipped, sizeof(skipped)) != static_cast<int64_t>(sizeof(skipped)))
            return false;
        break;
    }
    case 1:
        if (!folder.readFromStream(*stream))
            return false;
        mapStoredText(folder);
        break;
    case 2:
        if (!folder.readFromStream(*stream))
            return false;
        mapStoredRoot(folder);
        break;
    case 3:
        if (!folder.readFromStream(*stream))
            return false;
        break;
    default:
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    if (format != 3) {
        name = fromCodePage(name.getText());
        folder = fromCodePage(folder.getText());
    }
    m_name = name;
    m_fileType = type;
    m_kind = kind;
    m_folder = folder;
    completeFolder();
    return true;
}

bool FNPath::storeAttributes(FAttributes& attributes)
{
    FString name;
    FString folder;
    if (toCodePage(m_name, name) && toCodePage(m_folder, folder)) {
        attributes.setString("Name", name);
        if (!folder.isEmpty())
            attributes.setString("Path", folder);
    } else {
        attributes.setString("Name", m_name);
        if (!m_folder.isEmpty())
            attributes.setString("Path", m_folder);
        attributes.setInt64("PathType", kSystemBytesPathType);
    }
    if (m_kind != kFile)
        attributes.setInt64("Type", m_kind);
    if (!isFolder() && m_fileType.isKnown() && !attributes.storeObject("FileType", &m_fileType))
        return false;
    return true;
}

bool FNPath::restoreAttributes(FAttributes& attributes)
{
    FString name;
    if (!attributes.getString("Name", name))
        return true;
    FString folder;
    if (!attributes.getString("Path", folder))
        folder = "";
    int64_t kind = 0;
    if (!attributes.getInt64("Type", kind))
        kind = 0;
    int64_t pathType = 1;
    if (!attributes.getInt64("PathType", pathType))
        pathType = 1;
    if (pathType == 1)
        mapStoredText(folder);
    else if (pathType != kSystemBytesPathType)
        mapStoredRoot(folder);
    if (pathType != kSystemBytesPathType) {
        name = fromCodePage(name.getText());
        folder = fromCodePage(folder.getText());
    }
    m_name = name;
    m_folder = folder;
    m_kind = static_cast<int16_t>(kind);
    if (!isFolder())
        (void)attributes.restoreObject("FileType", &m_fileType);
    completeFolder();
    return true;
}

void FNPath::storeDefaultPath(const char* key) const
{
    if (!key || !*key)
        return;
    Orvantide::String full;
    FString text;
    if (!getFullPath(full) || !toCodePage(full, text))
        return;
    if (FDefaults* set = FDefaultPool::global().getDefaults(kDefaultPathsSet, 0, true))
        set->setString(key, text.getText());
}

bool FNPath::loadDefaultPath(const char* key)
{
    if (!key || !*key)
        return false;
    FDefaults* set = FDefaultPool::global().getDefaults(kDefaultPathsSet, 0, false);
    const char* text = set ? set->getString(key) : nullptr;
    if (!text)
        return false;
    const uint16_t bits = getAttributeBits();
    // Mapped while still in the code page, whose lead bytes the mapping knows.
    FString stored(text);
    mapStoredText(stored);
    setFullPath(fromCodePage(stored.getText()).getText(), getKind());
    setAttributeBits(bits);
    return true;
}
