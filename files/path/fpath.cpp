#include "files/path/fpath.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"

CM_REGISTER_CLASS(FPath, 0)

namespace {

void setFolderText(FString& folder, const char* text)
{
    folder = text;
    if (!folder.isEmpty() && folder.getText()[folder.length() - 1] != FPath::kSeparator)
        folder.appendChars(FPath::kSeparator);
}

} // namespace

FPath::FPath(const char* name, const char* folder, int16_t kind) : m_name(name), m_kind(kind)
{
    setFolderText(m_folder, folder);
}

FPath::FPath(const char* name, const FPath& parent, int16_t kind) : m_name(name), m_kind(kind), m_folder(parent.m_folder)
{
    if (parent.isFolder() && !parent.m_name.isEmpty()) {
        m_folder.appendString(parent.m_name);
        m_folder.appendChars(kSeparator);
    }
}

FPath::FPath(const char* fullText, int16_t kind)
{
    FPath::setFullPath(fullText, kind);
}

FPath::FPath(const FPath& other)
    : CmObject(other), m_name(other.m_name), m_fileType(other.m_fileType), m_attributeBits(other.m_attributeBits),
      m_kind(other.m_kind), m_folder(other.m_folder)
{
}

FPath& FPath::operator=(const FPath& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_fileType = other.m_fileType;
        m_attributeBits = other.m_attributeBits;
        m_kind = other.m_kind;
        m_folder = other.m_folder;
    }
    return *this;
}

void FPath::setName(const char* name)
{
    m_name = name;
}

int32_t FPath::extensionStart(bool typeChecked) const
{
    const int32_t dot = m_name.findLastChar('.');
    if (dot < 0)
        return -1;
    const FString after = m_name.substring(dot + 1);
    if (typeChecked && m_fileType.isKnown()) {
        const char* dos = m_fileType.getDosExtension();
        const char* unix = m_fileType.getUnixExtension();
        const bool matches = (dos && after.compare(dos, Orvantide::kCompareIgnoreCase) == 0) ||
                             (unix && after.compare(unix, Orvantide::kCompareIgnoreCase) == 0);
        return matches ? dot + 1 : -1;
    }
    return after.findChar(' ') >= 0 ? -1 : dot + 1;
}

bool FPath::getExtension(Orvantide::String& extension) const
{
    const int32_t start = extensionStart(true);
    if (start < 0 || start >= m_name.length())
        return false;
    extension = m_name.substring(start);
    return true;
}

bool FPath::getNameWithoutExtension(Orvantide::String& out, bool typeChecked) const
{
    out = m_name;
    const int32_t start = extensionStart(typeChecked);
    if (start > 0)
        out.remove(start - 1);
    return true;
}

void FPath::descend(const char* name, int16_t kind)
{
    if (!m_folder.isEmpty() && m_folder.getText()[m_folder.length() - 1] != kSeparator)
        m_folder.appendChars(kSeparator);
    if (!m_name.isEmpty()) {
        m_folder.appendString(m_name);
        m_folder.appendChars(kSeparator);
    }
    m_name = name;
    m_kind = kind;
}

bool FPath::ascend()
{
    m_kind = kFolder;
    if (isRootText(m_folder.getText())) {
        if (m_name.isEmpty())
            return false;
        m_name = "";
        if (m_folder.length() > 0 && m_folder.getText()[0] != kSeparator &&
            m_folder.getText()[m_folder.length() - 1] == kSeparator)
            m_folder.remove(m_folder.length() - 1);
        return true;
    }
    if (m_folder.isEmpty())
        return false;
    FString folder = m_folder;
    while (folder.length() > 1 && folder.getText()[folder.length() - 1] == kSeparator)
        folder.remove(folder.length() - 1);
    const int32_t last = folder.findLastChar(kSeparator);
    if (last < 0) {
        // A relative folder of one component: it becomes the name, so the full text stays whole.
        m_name = folder;
        m_folder = "";
        return true;
    }
    m_name = folder.substring(last + 1);
    m_folder = folder.substring(0, last + 1);
    return true;
}

bool FPath::isRoot() const
{
    FString text;
    getFullPath(text);
    return isRootText(text.getText());
}

bool FPath::isAbsolute() const
{
    return m_folder.isEmpty() || m_folder.getText()[0] == kSeparator;
}

bool FPath::isInside(const FPath& folder) const
{
    if (!folder.isFolder() || folder.isCaseSensitive() != isCaseSensitive())
        return false;
    FString own;
    FString outer;
    getFullPath(own);
    folder.getFullPath(outer);
    const int32_t n = outer.length();
    if (n == 0 || n > own.length())
        return false;
    const int32_t mode = isCaseSensitive() ? Orvantide::kCompareCaseSensitive : Orvantide::kCompareIgnoreCase;
    if (own.compareN(outer.getText(), n, mode) != 0)
        return false;
    // "/Audio" holds "/Audio/x" but not "/AudioBackup".
    return n == own.length() || outer.getText()[n - 1] == kSeparator || own.getText()[n] == kSeparator;
}

bool FPath::getFolder(Orvantide::String& out) const
{
    out = m_folder;
    return true;
}

void FPath::setFolder(const char* folder)
{
    setFolderText(m_folder, folder);
}

bool FPath::getFullPath(Orvantide::String& out) const
{
    out = m_folder;
    out.appendString(m_name);
    return true;
}

void FPath::setFullPath(const char* text, int16_t kind)
{
    m_kind = kind;
    FString full(text);
    if (isRootText(full.getText())) {
        m_folder = full;
        m_kind = kFolder;
        return;
    }
    if (full.length() > 1 && full.getText()[full.length() - 1] == kSeparator)
        full.remove(full.length() - 1);
    const int32_t last = full.findLastChar(kSeparator);
    if (last < 0) {
        // A bare name: keeping it in the folder would glue it to the old name.
        m_name = full;
        m_folder = "";
        return;
    }
    FString name = full.substring(last + 1);
    while (!name.isEmpty() && name.getText()[0] == kSeparator)
        name.remove(0, 1);
    m_name = name;
    m_folder = full.substring(0, last + 1);
}

bool FPath::isRootText(const char* text) const
{
    return text != nullptr && text[0] == kSeparator && text[1] == 0;
}

const FFileType& FPath::getFileType()
{
    if (isFolder()) {
        if (m_fileType.getDescription() == nullptr)
            m_fileType.setDescription(translateText("Directory"));
    } else if (!m_fileType.isKnown()) {
        determineFileType(true);
    }
    return m_fileType;
}

bool FPath::isEqual(const CmObject* other) const
{
    const FPath* path = castTo<FPath>(const_cast<CmObject*>(other));
    return path != nullptr && m_name.compareString(path->m_name, Orvantide::kCompareByDefault) == 0 &&
           m_folder.compareString(path->m_folder, Orvantide::kCompareByDefault) == 0;
}

uint32_t FPath::hashBytes(uint32_t h, const FString& text, uint32_t modulus)
{
    for (const char* p = text.getText(); *p; ++p) {
        const int8_t c = static_cast<int8_t>(*p);
        h = (h * 64u + static_cast<uint32_t>(static_cast<int32_t>(c))) % modulus;
    }
    return h;
}

int32_t FPath::hashCode(int32_t n) const
{
    if (n <= 0)
        return 0;
    const uint32_t modulus = static_cast<uint32_t>(n);
    return static_cast<int32_t>(hashBytes(hashBytes(0, m_folder, modulus), m_name, modulus));
}

bool FPath::readObject(FObjectArchiveBase& archive)
{
    (void)archive;
    return false;
}

bool FPath::writeObject(FObjectArchiveBase& archive)
{
    (void)archive;
    return false;
}
