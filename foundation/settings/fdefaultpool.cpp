#include "foundation/settings/fdefaultpool.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/funknown.h"
#include "foundation/object/cmiterator.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/settings/fsettingsfile.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/file.h"
#include "platform/settings.h"

CM_REGISTER_CLASS(FDefaultPool, 1)

const Orvantide::TUID IDefaults::iid = {0x00, 0x0B, 0x96, 0x14, 0x54, 0xA1, 0xD5, 0x11,
                                        0xBE, 0xCC, 0x00, 0xA0, 0xC9, 0xA6, 0x36, 0xBC};
const Orvantide::TUID IDefaults::iid2 = {0x7E, 0x4E, 0x53, 0x6A, 0x5C, 0xFB, 0x4C, 0x42,
                                         0x8F, 0xA8, 0x60, 0x35, 0x6C, 0xAA, 0x9C, 0x13};
const Orvantide::TUID IDefaultsStorage::classIid = {0xCD, 0x3E, 0xF5, 0x16, 0xCC, 0xF4, 0x5A, 0x45,
                                                    0xB7, 0x65, 0xDA, 0x9F, 0x70, 0xE5, 0x3E, 0x53};

namespace {

constexpr const char* kEntries = "Entries";
constexpr const char* kAutoSavers = "AutoSavers";
// Longer names do not fit the registry's enumeration buffer; such values and keys were never read.
constexpr size_t kMaxRegistryName = 127;
// Key paths come from a file the user may edit: nesting is bounded so that recursion stays shallow.
constexpr int32_t kMaxRegistryDepth = 32;
constexpr int32_t kMaxSetAside = 1000;

std::vector<FDefaultsHook>& loaders()
{
    static std::vector<FDefaultsHook> s_loaders;
    return s_loaders;
}

std::vector<FDefaultsHook>& savers()
{
    static std::vector<FDefaultsHook> s_savers;
    return s_savers;
}

// The count is read again after each call: a hook may register further hooks.
void runHooks(std::vector<FDefaultsHook>& hooks)
{
    for (size_t i = 0; i < hooks.size(); ++i) {
        const FDefaultsHook hook = hooks[i];
        hook();
    }
}


// A decimal integer as "%ld" reads it: leading blanks, a sign, digits, anything after ignored.
// Values outside 32 bits are refused rather than wrapped.
bool scanDecimal(const std::string& text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t magnitude = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > int64_t(INT32_MAX) + 1)
            return false;
    }
    const int64_t result = negative ? -magnitude : magnitude;
    if (digits == 0 || result > INT32_MAX)
        return false;
    value = static_cast<int32_t>(result);
    return true;
}

// A memory stream over bytes the caller keeps alive and unchanged.
FMemoryStream* streamOver(const std::vector<uint8_t>& bytes)
{
    auto* stream = new FMemoryStream;
    stream->constructOnMemory(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    return stream;
}

// One value record of the registry form: name, 32-bit kind, then the value by kind (0 int32,
// 1 object, 2 double, 3 CmString). Only objects are taken: null for other kinds and for records
// that do not read cleanly.
Orvantide::IPtr<CmObject> readValueRecord(const std::vector<uint8_t>& bytes)
{
    FMemoryStream* stream = streamOver(bytes);
    const auto holdStream = Orvantide::IPtr<CmObject>::adopt(stream);
    FObjectArchive archive(stream, false);
    FString name;
    int32_t kind = -1;
    if (!name.readFromStream(*stream) || !stream->readInt32(kind))
        return nullptr;
    Orvantide::IPtr<CmObject> object;
    switch (kind) {
    case 0: {
        int32_t number = 0;
        (void)stream->readInt32(number);
        break;
    }
    case 1:
        object = archive.readObject("CmObject");
        break;
    case 2: {
        double number = 0.0;
        (void)stream->readDouble(number);
        break;
    }
    case 3:
        object = archive.readObject("CmString");
        break;
    default:
        return nullptr;
    }
    if (kind != 1 || archive.getError() != FObjectArchiveBase::kNoError)
        return nullptr;
    return object;
}

Orvantide::FUnknown* createGlobalDefaults()
{
    return static_cast<IDefaults*>(&FDefaultPool::global());
}

Orvantide::FUnknown* createDefaultsStorage()
{
    return static_cast<IDefaultsStorage*>(new FDefaultPool);
}

void registerDefaultsHostClasses()
{
    (void)registerHostClass(FUID(IDefaults::iid), &createGlobalDefaults);
    (void)registerHostClass(FUID(IDefaults::iid2), &createGlobalDefaults);
    (void)registerHostClass(FUID(IDefaultsStorage::classIid), &createDefaultsStorage);
}

const int32_t s_hostClassesQueued = registerStartupFunction(0, &registerDefaultsHostClasses);

} // namespace

void registerDefaultsLoader(FDefaultsHook function)
{
    if (function)
        loaders().push_back(function);
}

void registerDefaultsSaver(FDefaultsHook function)
{
    if (function)
        savers().push_back(function);
}

FDefaultPool::FDefaultPool()
{
    (void)s_hostClassesQueued;
    m_sets.setOwnership(CmContainer::kOwned);
    m_autoSavers.setOwnership(CmContainer::kPlain);
}

FDefaultPool::FDefaultPool(GlobalTag) : FDefaultPool()
{
    m_global = true;
}

FDefaultPool::~FDefaultPool()
{
    if (m_pendingAutoSavers)
        m_pendingAutoSavers->releaseReference();
}

FDefaultPool& FDefaultPool::global()
{
    static FDefaultPool s_pool{GlobalTag{}};
    return s_pool;
}

// ---- sets ----

FDefaults* FDefaultPool::getDefaults(const char* name, int32_t version, bool create)
{
    if (m_disabled || !name || !*name)
        return nullptr;
    const std::unique_ptr<CmIterator> it = m_sets.newIterator();
    for (CmObject* element = it->current(); element; element = it->current()) {
        auto* set = static_cast<FDefaults*>(element);
        if (set->getName().compare(name, Orvantide::kCompareByDefault) == 0) {
            if (set->getVersion() == version)
                return set;
            // Another layout: its owner starts again from factory values.
            (void)m_sets.removeAtIterator(*it);
            break;
        }
        (void)it->next();
    }
    if (!create)
        return nullptr;
    auto* set = new FDefaults(name, version);
    (void)m_sets.append(set);
    return set;
}

void FDefaultPool::removeDefaults(const char* name, int32_t version)
{
    if (!name || !*name)
        return;
    const std::unique_ptr<CmIterator> it = m_sets.newIterator();
    for (CmObject* element = it->current(); element; element = it->current()) {
        auto* set = static_cast<FDefaults*>(element);
        if (set->getName().compare(name, Orvantide::kCompareByDefault) == 0 && set->getVersion() == version) {
            (void)m_sets.removeAtIterator(*it);
            return;
        }
        (void)it->next();
    }
}

void FDefaultPool::removeAllSets()
{
    m_sets.removeAll();
}

bool FDefaultPool::setObject(const char* setName, const char* attribute, Orvantide::IPtr<CmObject> object,
                             int32_t version)
{
    FDefaults* set = getDefaults(setName, version, true);
    return set && set->setObject(attribute, std::move(object));
}

CmObject* FDefaultPool::getObject(const char* setName, const char* attribute, const char* className,
                                  int32_t version)
{
    FDefaults* set = getDefaults(setName, version, true);
    return set ? set->getObject(attribute, className) : nullptr;
}

bool FDefaultPool::setInt64(const char* setName, const char* attribute, int64_t value)
{
    FDefaults* set = getDefaults(setName, 0, true);
    return set && set->setInt64(attribute, value);
}

bool FDefaultPool::tryGetInt64(const char* setName, const char* attribute, int64_t& value)
{
    FDefaults* set = getDefaults(setName, 0, true);
    return set && set->tryGetInt64(attribute, value);
}

// ---- IDefaults ----

bool FDefaultPool::setInt(const char* setName, const char* attribute, int32_t value)
{
    FDefaults* set = getDefaults(setName, 0, true);
    return set && set->setInt(attribute, value);
}

bool FDefaultPool::tryGetInt(const char* setName, const char* attribute, int32_t& value)
{
    FDefaults* set = getDefaults(setName, 0, true);
    return set && set->tryGetInt(attribute, value);
}

bool FDefaultPool::setFloat(const char* setName, const char* attribute, double value)
{
    FDefaults* set = getDefaults(setName, 0, true);
    return set && set->setFloat(attribute, value);
}

bool FDefaultPool::tryGetFloat(const char* setName, const char* attribute, double& value)
{
    FDefaults* set = getDefaults(setName, 0, true);
    return set && set->tryGetFloat(attribute, value);
}

bool FDefaultPool::setString(const char* setName, const char* attribute, const char* text)
{
    FDefaults* set = getDefaults(setName, 0, true);
    return set && set->setString(attribute, text);
}

const char* FDefaultPool::getString(const char* setName, const char* attribute)
{
    FDefaults* set = getDefaults(setName, 0, true);
    return set ? set->getString(attribute) : nullptr;
}

bool FDefaultPool::setObject(const char* setName, const char* attribute, Orvantide::FUnknown* object)
{
    FDefaults* set = getDefaults(setName, 0, true);
    if (!set)
        return false;
    void* behind = nullptr;
    if (object && object->queryInterface(CmObject::cmObjectIid, &behind) == Orvantide::kResultOk && behind)
        return set->setObject(attribute, Orvantide::IPtr<CmObject>::adopt(static_cast<CmObject*>(behind)));
    (void)set->setInterface(attribute, object);
    return false;
}

Orvantide::FUnknown* FDefaultPool::getObject(const char* setName, const char* attribute)
{
    FDefaults* set = getDefaults(setName, 0, true);
    return set ? set->getUnknown(attribute) : nullptr;
}

// ---- auto-savers and hooks ----

void FDefaultPool::addAutoSaver(CmObject* object)
{
    if (object)
        (void)m_autoSavers.append(object);
}

bool FDefaultPool::finishLoading()
{
    if (m_registryVersion >= 0)
        restoreAutoSaversFromRegistry();
    if (m_pendingAutoSavers) {
        const std::unique_ptr<CmIterator> it = m_autoSavers.newIterator();
        while (CmObject* saver = it->next()) {
            if (FAttributes* state = m_pendingAutoSavers->getAttributes(saver->getClassName()))
                (void)saver->restoreAttributes(*state);
        }
        m_pendingAutoSavers->releaseReference();
        m_pendingAutoSavers = nullptr;
    }
    runHooks(loaders());
    m_loaded = true;
    return true;
}

void FDefaultPool::restoreAutoSaversFromRegistry()
{
    platform::Settings& store = platform::Settings::user();
    const std::string key = makeDefaultsKeyPath(m_registryVersion) + "\\" + kAutoSavers;
    const std::unique_ptr<CmIterator> it = m_autoSavers.newIterator();
    while (CmObject* saver = it->next()) {
        std::vector<uint8_t> bytes;
        if (!store.getBytes(key, saver->getClassName(), bytes) || bytes.empty())
            continue;
        FMemoryStream* stream = streamOver(bytes);
        const auto hold = Orvantide::IPtr<CmObject>::adopt(stream);
        FObjectArchive archive(stream, false);
        (void)saver->readObject(archive);
    }
}

// ---- the settings file ----

bool FDefaultPool::load()
{
    if (loadSettingsFile(kFileName, kRootName, this)) {
        m_fileUnreadable = false;
        return true;
    }
    // Remembered so that the first save keeps the user's file instead of overwriting it.
    m_fileUnreadable = settingsFileExists(kFileName);
    return false;
}

bool FDefaultPool::moveUnreadableFileAside()
{
    if (!m_fileUnreadable)
        return true;
    const std::string path = settingsFilePath(kFileName);
    if (!platform::fileExists(path)) {
        m_fileUnreadable = false;
        return true;
    }
    const std::string folder = platform::parentFolder(path);
    for (int32_t n = 1; n <= kMaxSetAside; ++n) {
        const std::string aside =
            platform::joinPath(folder, std::string(kFileName) + ".unreadable-" + std::to_string(n) + ".xml");
        int error = 0;
        if (platform::renameNoReplace(path, aside, &error)) {
            m_fileUnreadable = false;
            m_setAsidePath = aside;
            const std::string message = std::string(translateText("The settings file could not be read:")) +
                                        "\n" + path + "\n" + translateText("It has been kept as:") + "\n" +
                                        aside + "\n" + translateText("The settings are saved anew.");
            showMessageBox(translateText("Settings"), message.c_str(), IAlertHandler::Icon::Warning);
            return true;
        }
        if (error != EEXIST)
            break;
    }
    const std::string message = std::string(translateText("The settings file could not be read:")) + "\n" +
                                path + "\n" +
                                translateText("It could not be moved aside, so the settings were not saved.");
    showMessageBox(translateText("Settings"), message.c_str(), IAlertHandler::Icon::Error);
    return false;
}

bool FDefaultPool::save(bool runSavers)
{
    // After shutdown the sets are gone: writing now would replace the file with an empty one.
    if (!m_loaded || m_disabled)
        return false;
    if (runSavers)
        runHooks(savers());
    if (!moveUnreadableFileAside())
        return false;
    return saveSettingsFile(kFileName, kRootName, this, false);
}

void FDefaultPool::shutdown()
{
    removeAllSets();
    m_autoSavers.removeAll();
    m_disabled = true;
}

// ---- IDefaultsStorage ----

bool FDefaultPool::load(const char* fileName, const char* rootName)
{
    return loadSettingsFile(fileName, rootName, this);
}

bool FDefaultPool::save(const char* fileName, const char* rootName)
{
    return saveSettingsFile(fileName, rootName, this, false);
}

// ---- archive ----

bool FDefaultPool::storeAttributes(FAttributes& attributes)
{
    const std::unique_ptr<CmIterator> sets = m_sets.newIterator();
    while (CmObject* element = sets->next()) {
        auto* set = static_cast<FDefaults*>(element);
        if (!set->isEmpty())
            (void)attributes.addObjectToSubList(kEntries, set);
    }
    if (m_autoSavers.count() > 0) {
        auto all = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        const std::unique_ptr<CmIterator> it = m_autoSavers.newIterator();
        while (CmObject* saver = it->next()) {
            auto state = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
            if (saver->storeAttributes(*state))
                all->setObject(saver->getClassName(), std::move(state));
        }
        attributes.setObject(kAutoSavers, std::move(all));
    }
    return true;
}

bool FDefaultPool::restoreAttributes(FAttributes& attributes)
{
    removeAllSets();
    for (;;) {
        auto* set = new FDefaults;
        if (!attributes.restoreNextFromSubList(kEntries, set)) {
            set->releaseReference();
            break;
        }
        (void)m_sets.append(set);
    }
    if (m_pendingAutoSavers)
        m_pendingAutoSavers->releaseReference();
    m_pendingAutoSavers = attributes.getAttributes(kAutoSavers);
    if (m_pendingAutoSavers)
        m_pendingAutoSavers->addReference();
    return true;
}

// ---- the registry form ----

std::string FDefaultPool::makeDefaultsKeyPath(int32_t version)
{
    std::string key = FApplicationIdentity::settingsKey() + "\\Defaults";
    if (version > 0)
        key += "(" + std::to_string(version) + ")";
    return key;
}

bool FDefaultPool::loadFromRegistry(int32_t version)
{
    platform::Settings& store = platform::Settings::user();
    const std::string key = makeDefaultsKeyPath(version);
    std::string text;
    int32_t stored = 0;
    if (!store.getText(key, "", text) || !scanDecimal(text, stored) || stored != version)
        return false;
    m_registryVersion = version;
    for (const std::string& name : store.subKeys(key)) {
        if (name.size() > kMaxRegistryName || Orvantide::String(name.c_str()).compare(kAutoSavers, Orvantide::kCompareByDefault) == 0)
            continue;
        readRegistryDefaults(key, name, 0);
    }
    return true;
}

void FDefaultPool::readRegistryDefaults(const std::string& baseKey, const std::string& relativeName, int32_t depth)
{
    platform::Settings& store = platform::Settings::user();
    const std::string key = baseKey + "\\" + relativeName;
    int32_t version = 0;
    std::string text;
    if (store.getText(key, "", text))
        (void)scanDecimal(text, version);

    FDefaults* set = nullptr;
    for (const std::string& name : store.valueNames(key)) {
        platform::Settings::Value value;
        if (name.empty() || name.size() > kMaxRegistryName || !store.getValue(key, name, value))
            continue;
        if (value.kind == platform::Settings::Kind::Text) {
            if (!set && !(set = getDefaults(relativeName.c_str(), version, true)))
                return;
            (void)set->setString(name.c_str(), value.text.c_str());
        } else if (value.kind == platform::Settings::Kind::Bytes && !value.bytes.empty()) {
            Orvantide::IPtr<CmObject> object = readValueRecord(value.bytes);
            if (!object)
                continue;
            if (!set && !(set = getDefaults(relativeName.c_str(), version, true)))
                return;
            (void)set->setObject(name.c_str(), std::move(object));
        }
    }

    if (depth >= kMaxRegistryDepth)
        return;
    for (const std::string& sub : store.subKeys(key)) {
        if (sub.size() <= kMaxRegistryName)
            readRegistryDefaults(baseKey, relativeName + "\\" + sub, depth + 1);
    }
}

// ---- reference counting ----

Orvantide::tresult FDefaultPool::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* defaults = static_cast<IDefaults*>(this);
    if (Orvantide::offerInterface(iid, obj, this,
                                  {{IDefaults::iid, defaults},
                                   {IDefaults::iid2, defaults},
                                   {IDefaultsStorage::classIid, static_cast<IDefaultsStorage*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

uint32_t FDefaultPool::addRef()
{
    return static_cast<uint32_t>(addReference());
}

uint32_t FDefaultPool::release()
{
    return static_cast<uint32_t>(releaseReference());
}

int32_t FDefaultPool::addReference()
{
    return m_global ? 1 : CmObject::addReference();
}

int32_t FDefaultPool::releaseReference()
{
    return m_global ? 1 : CmObject::releaseReference();
}
