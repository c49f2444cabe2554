#include "project/mversionrecord.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ulanguageinfo.h"

CM_REGISTER_CLASS(PAppVersion, 2)
CM_REGISTER_PERSISTENT(PAppVersion)
// A plain second record rather than an alias: files name the record "PAppVersion".
static CmClassInfo s_appVersionAliasInfo(PAppVersion::kAliasName, CmObject::ownClassInfo(), &cmCreate<PAppVersion>,
                                         static_cast<uint16_t>(sizeof(PAppVersion)), 2);
static FPersistentClassEntry s_appVersionAliasPersistent(PAppVersion::kAliasName);

namespace storedtext {

bool write(FObjectArchiveBase& archive, const std::string& text)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeStringWithLength(text.c_str());
}

bool read(FObjectArchiveBase& archive, std::string& text)
{
    FStream* stream = archive.getStream();
    int32_t length = 0;
    if (!stream || !stream->readInt32(length) || length < 0)
        return false;
    if (length == 0) {
        text.clear();
        return true;
    }
    if (length > archive.getBytesLeft())
        return false;
    std::vector<char> buffer(static_cast<size_t>(length));
    if (stream->read(buffer.data(), length) != length || buffer.back() != 0)
        return false;
    text.assign(buffer.data());
    return true;
}

} // namespace storedtext

namespace {

constexpr int32_t kJapanese = 3;

std::string textOf(const FAttributes& attributes, const char* key)
{
    const char* text = attributes.getText(key);
    return text ? text : "";
}

} // namespace

PAppVersion::PAppVersion(const char* application, const char* version, int32_t internalNumber)
    : m_application(application ? application : ""),
      m_version(version ? version : ""),
      m_buildDate(buildDateText(__DATE__)),
      m_internalNumber(internalNumber),
      m_platform("WIN32")
{
    const int32_t language = ULanguageInfo::getLanguage();
    m_language = ULanguageInfo::getCode(language);
    m_encoding = language == kJapanese ? "Shift-JIS" : "ASCII";
}

std::string PAppVersion::buildDateText(const char* compilerDate)
{
    char month[4] = {};
    int day = 0;
    int year = 0;
    if (!compilerDate || std::sscanf(compilerDate, "%3s %d %d", month, &day, &year) != 3)
        return compilerDate ? compilerDate : "";
    char text[32];
    std::snprintf(text, sizeof(text), "%s %d %d", month, day, year);
    return text;
}

bool PAppVersion::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    return stream && storedtext::write(archive, m_application) && storedtext::write(archive, m_version) &&
           storedtext::write(archive, m_buildDate) && stream->writeInt32(m_internalNumber) &&
           storedtext::write(archive, m_platform) && storedtext::write(archive, m_flavour) &&
           storedtext::write(archive, m_encoding) && storedtext::write(archive, m_language);
}

bool PAppVersion::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    const int16_t version = archive.getVersion();
    PAppVersion read;
    bool ok = stream && storedtext::read(archive, read.m_application) && storedtext::read(archive, read.m_version) &&
              storedtext::read(archive, read.m_buildDate) && stream->readInt32(read.m_internalNumber);
    if (ok && version >= 1)
        ok = storedtext::read(archive, read.m_platform);
    if (ok && version >= 2)
        ok = storedtext::read(archive, read.m_flavour) && storedtext::read(archive, read.m_encoding) &&
             storedtext::read(archive, read.m_language);
    if (!ok) {
        // The record stays as it was; the archive carries the failure.
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    *this = read;
    return true;
}

bool PAppVersion::storeAttributes(FAttributes& attributes)
{
    attributes.setText("Application", m_application.c_str());
    attributes.setText("Version", m_version.c_str());
    attributes.setText("BuildDate", m_buildDate.c_str());
    attributes.setInt64("InternalNumber", m_internalNumber);
    attributes.setText("Platform", m_platform.c_str());
    if (!m_flavour.empty())
        attributes.setText("Flavour", m_flavour.c_str());
    attributes.setText("Encoding", m_encoding.c_str());
    attributes.setText("Language", m_language.c_str());
    return true;
}

bool PAppVersion::restoreAttributes(FAttributes& attributes)
{
    const char* application = attributes.getText("Application");
    const char* version = attributes.getText("Version");
    if (!application || !version)
        return false;
    m_application = application;
    m_version = version;
    if (attributes.contains("BuildDate"))
        m_buildDate = textOf(attributes, "BuildDate");
    int32_t number = 0;
    if (attributes.getInt32("InternalNumber", number))
        m_internalNumber = number;
    if (attributes.contains("Platform"))
        m_platform = textOf(attributes, "Platform");
    m_flavour = textOf(attributes, "Flavour");
    m_encoding = textOf(attributes, "Encoding");
    m_language = textOf(attributes, "Language");
    return true;
}
