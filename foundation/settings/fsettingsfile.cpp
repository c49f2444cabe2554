#include "foundation/settings/fsettingsfile.h"

#include "foundation/dialog/ialerthandler.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/stream/ffilestream.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/file.h"
#include "platform/folders.h"

namespace {

const FFileType& settingsFileType()
{
    static const FFileType s_type("Orvantide XML File", "TEXT", "xml", "xml", nullptr, nullptr);
    return s_type;
}

bool isUsableName(const char* fileName)
{
    return fileName && *fileName;
}

std::string fileNameWithExtension(const char* fileName, const char* suffix = "")
{
    return std::string(fileName) + suffix + "." + settingsFileType().getUnixExtension();
}

// Releases the reference it was given.
class Held {
public:
    explicit Held(CmObject* object) : m_object(object) {}
    ~Held() { m_object->releaseReference(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    CmObject* m_object;
};

// In the user settings folder, else in the program folder, where the program ships its defaults.
FFileStream* openSettingsFileForReading(const char* fileName)
{
    if (!isUsableName(fileName))
        return nullptr;
    const std::string name = fileNameWithExtension(fileName);
    auto* stream = new FFileStream;
    if (stream->open(platform::joinPath(userSettingsFolder(), name), platform::OpenMode::Read) ||
        stream->open(platform::joinPath(platform::programFolder(), name), platform::OpenMode::Read)) {
        stream->setFileType(settingsFileType());
        return stream;
    }
    stream->releaseReference();
    return nullptr;
}

// Without anyone to answer (no alert handler) nothing is replaced.
bool askToReplace(const std::string& name)
{
    const std::string question = std::string(translateText("Do you want to replace ")) + name + "?";
    const char* buttons[] = {translateText("Replace"), translateText("Cancel")};
    return runQuestionAlert(question.c_str(), buttons, 2) == 0;
}

template <class Write> bool saveSettings(const char* fileName, bool ask, Write write)
{
    if (!isUsableName(fileName))
        return false;
    const std::string folder = userSettingsFolder();
    const std::string name = fileNameWithExtension(fileName);
    const std::string target = platform::joinPath(folder, name);
    const std::string old = platform::joinPath(folder, fileNameWithExtension(fileName, "_old"));
    const std::string temporary = target + ".tmp";

    const bool exists = platform::fileExists(target);
    if (ask && exists && !askToReplace(name))
        return false;
    if (!platform::folderExists(folder) && !platform::makeFolders(folder))
        return false;

    // The new content is complete and on the device before the previous file is touched.
    auto* stream = new FFileStream;
    Held hold(stream);
    if (!stream->open(temporary, platform::OpenMode::Create))
        return false;
    stream->setFileType(settingsFileType());
    bool ok = false;
    {
        FAttributesXmlArchive archive(stream, true);
        ok = write(archive);
    }
    ok = ok && stream->sync();
    ok = stream->close() && ok;
    if (!ok) {
        (void)platform::removeFile(temporary);
        return false;
    }

    // The previous file stays as "_old" until the new one is in place; a failed rename only drops
    // that protection, since the final rename replaces the target in one step anyway.
    bool keptOld = false;
    if (exists) {
        if (platform::fileExists(old))
            (void)platform::removeFile(old);
        keptOld = platform::renameFile(target, old);
    }
    if (!platform::renameFile(temporary, target) || !platform::syncFolder(folder)) {
        (void)platform::removeFile(temporary);
        if (keptOld)
            (void)platform::renameFile(old, target);
        return false;
    }
    if (keptOld)
        (void)platform::removeFile(old);
    return true;
}

} // namespace

std::string userSettingsFolder()
{
    return platform::joinPath(platform::joinPath(platform::configHome(), FApplicationIdentity::companyName()),
                              FApplicationIdentity::productName());
}

std::string settingsFilePath(const char* fileName)
{
    return platform::joinPath(userSettingsFolder(), fileNameWithExtension(fileName ? fileName : ""));
}

bool restoreObjectFromXml(FStream& stream, const char* rootName, CmObject* object)
{
    if (!object)
        return false;
    auto* attributes = new FAttributes;
    Held hold(attributes);
    FAttributesXmlArchive archive(&stream, false);
    // A document that failed to read is not handed on: the object keeps what it has.
    return archive.readAttributes(rootName, *attributes) && object->restoreAttributes(*attributes);
}

bool loadSettingsFile(const char* fileName, const char* rootName, CmObject* object)
{
    FFileStream* stream = openSettingsFileForReading(fileName);
    if (!stream)
        return false;
    Held hold(stream);
    const bool ok = restoreObjectFromXml(*stream, rootName, object);
    (void)stream->close();
    return ok;
}

bool loadSettingsAttributes(const char* fileName, const char* rootName, FAttributes& attributes)
{
    FFileStream* stream = openSettingsFileForReading(fileName);
    if (!stream)
        return false;
    Held hold(stream);
    bool ok = false;
    {
        FAttributesXmlArchive archive(stream, false);
        ok = archive.readAttributes(rootName, attributes);
    }
    (void)stream->close();
    return ok;
}

bool saveSettingsFile(const char* fileName, const char* rootName, CmObject* object, bool ask)
{
    if (!object)
        return false;
    auto* attributes = new FAttributes;
    Held hold(attributes);
    // Stored before anything is asked or written: an object that refuses leaves the file alone.
    if (!object->storeAttributes(*attributes))
        return false;
    return saveSettings(fileName, ask, [&](FAttributesXmlArchive& archive) {
        return archive.writeAttributes(rootName, *attributes);
    });
}

bool saveSettingsAttributes(const char* fileName, const char* rootName, const FAttributes& attributes,
                            bool ask)
{
    return saveSettings(fileName, ask, [&](FAttributesXmlArchive& archive) {
        return archive.writeAttributes(rootName, attributes);
    });
}

bool settingsFileExists(const char* fileName)
{
    return isUsableName(fileName) && platform::fileExists(settingsFilePath(fileName));
}

bool deleteSettingsFile(const char* fileName)
{
    return isUsableName(fileName) && platform::removeFile(settingsFilePath(fileName));
}
