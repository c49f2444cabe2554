#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/settings/fsettingsfile.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/tests/objectref.h"
#include "foundation/text/cmdate.h"
#include "platform/file.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"

namespace defaults_test {

namespace {

// The user's settings store is fixed at its first use, so the whole program runs in one private
// configuration folder, set before any test starts.
const TempFolder& configFolder()
{
    static TempFolder s_folder;
    return s_folder;
}

const bool s_configSet = ::setenv("XDG_CONFIG_HOME", configFolder().path().c_str(), 1) == 0;

// A program-wide object that saves its whole state with the defaults.
class MixerState : public CmObject {
    CM_DECLARE_CLASS(MixerState, CmObject)
public:
    MixerState() = default;
    MixerState(const MixerState&) = default;

    bool storeAttributes(FAttributes& a) override
    {
        if (refuse)
            return false;
        a.setInt64("channels", channels);
        return true;
    }
    bool restoreAttributes(FAttributes& a) override
    {
        ++restored;
        return a.getInt32("channels", channels);
    }
    bool writeObject(FObjectArchiveBase& archive) override
    {
        return archive.getStream()->writeInt32(channels);
    }
    bool readObject(FObjectArchiveBase& archive) override
    {
        ++restored;
        return archive.getStream()->readInt32(channels);
    }

    int32_t channels = 0;
    int32_t restored = 0;
    bool refuse = false;
};

class MeterState : public MixerState {
    CM_DECLARE_CLASS(MeterState, MixerState)
public:
    MeterState() = default;
    MeterState(const MeterState&) = default;
};

// Answers as an interface that is no CmObject.
class PlainUnknown : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++count); }
    uint32_t release() override { return static_cast<uint32_t>(--count); }
    int count = 1;
};

} // namespace

CM_CLASS_WITHOUT_RECORD(MixerState)
CM_CLASS_WITHOUT_RECORD(MeterState)

namespace {

struct AlertLog : IAlertHandler {
    void runWarningAlert(const char* message) override { messages.push_back(message); }
    void showMessageBox(const char*, const char* message, Icon) override { messages.push_back(message); }
    int32_t runQuestionAlert(const char* message, const char* const*, int32_t) override
    {
        messages.push_back(message);
        return -1;
    }
    std::vector<std::string> messages;
};

std::string contents(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(platform::readWholeFile(path, text, 1 << 24)) << path;
    return text;
}

void writeFile(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(platform::makeFolders(platform::parentFolder(path)));
    ASSERT_TRUE(platform::writeFileReplacing(path, text.data(), static_cast<int64_t>(text.size())));
}

// A value record of the registry form: name, kind, then the value by kind.
std::vector<uint8_t> valueRecord(const char* name, int32_t kind, CmObject* object, int32_t number = 0)
{
    Ref<FMemoryStream> stream(new FMemoryStream);
    {
        FObjectArchive archive(stream.object, true);
        EXPECT_TRUE(FString(name).writeToStream(*stream));
        EXPECT_TRUE(stream->writeInt32(kind));
        if (kind == 0)
            EXPECT_TRUE(stream->writeInt32(number));
        else if (kind == 2)
            EXPECT_TRUE(stream->writeDouble(number));
        else
            EXPECT_TRUE(archive.writeObject(object));
    }
    const uint8_t* data = stream->getData();
    return std::vector<uint8_t>(data, data + stream->getSize());
}

std::vector<uint8_t> savedState(MixerState& state)
{
    Ref<FMemoryStream> stream(new FMemoryStream);
    {
        FObjectArchive archive(stream.object, true);
        EXPECT_TRUE(state.writeObject(archive));
    }
    const uint8_t* data = stream->getData();
    return std::vector<uint8_t>(data, data + stream->getSize());
}

class Defaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousAlerts = getAlertHandler();
        ASSERT_TRUE(s_configSet);
        clearStore();
    }
    void TearDown() override
    {
        setAlertHandler(m_previousAlerts);
        clearStore();
    }
    static void clearStore()
    {
        (void)platform::Settings::user().removeKey("Software");
        (void)std::system(("rm -rf '" + userSettingsFolder() + "'").c_str());
    }
    static std::string defaultsPath() { return settingsFilePath(FDefaultPool::kFileName); }
    static std::string asidePath(int n)
    {
        return platform::joinPath(userSettingsFolder(), "Defaults.unreadable-" + std::to_string(n) + ".xml");
    }

    // A pool ready to save, as after start-up without a file.
    static FDefaultPool* startedPool()
    {
        auto* pool = new FDefaultPool;
        EXPECT_FALSE(pool->load());
        pool->finishLoading();
        return pool;
    }

    IAlertHandler* m_previousAlerts = nullptr;
};

// ---- versioned sets ----

TEST_F(Defaults, AnotherVersionDropsTheStoredSet)
{
    Ref<FDefaultPool> pool(startedPool());
    FDefaults* columns = pool->getDefaults("DrumMapColumns", 4, true);
    ASSERT_NE(columns, nullptr);
    columns->setInt("Width", 120);
    EXPECT_EQ(pool->getDefaults("DrumMapColumns", 4, false), columns);

    FDefaults* newer = pool->getDefaults("DrumMapColumns", 5, true);
    ASSERT_NE(newer, nullptr);
    EXPECT_TRUE(newer->isEmpty());
    EXPECT_EQ(newer->getVersion(), 5);
    EXPECT_EQ(pool->countSets(), 1);

    // The next saved file holds only the new layout.
    newer->setInt("Width", 80);
    ASSERT_TRUE(pool->save(false));
    Ref<FDefaultPool> loaded(new FDefaultPool);
    ASSERT_TRUE(loaded->load());
    EXPECT_EQ(loaded->countSets(), 1);
    FDefaults* read = loaded->getDefaults("DrumMapColumns", 5, false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getInt("Width"), 80);
}

TEST_F(Defaults, VersionZeroAccessorsDropOtherVersions)
{
    Ref<FDefaultPool> pool(new FDefaultPool);
    pool->getDefaults("Transport", 3, true)->setInt("Mode", 7);
    int32_t mode = -1;
    EXPECT_FALSE(pool->tryGetInt("Transport", "Mode", mode));
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(pool->countSets(), 1);
    EXPECT_NE(pool->getDefaults("Transport", 0, false), nullptr);
}

TEST_F(Defaults, SetsAreFoundByNameAndVersion)
{
    Ref<FDefaultPool> pool(new FDefaultPool);
    EXPECT_EQ(pool->getDefaults("", 0, true), nullptr);
    EXPECT_EQ(pool->getDefaults(nullptr, 0, true), nullptr);
    EXPECT_EQ(pool->countSets(), 0);

    FDefaults* a = pool->getDefaults("StepInput", 1, true);
    EXPECT_EQ(pool->getDefaults("StepInput", 1, true), a);
    pool->removeDefaults("StepInput", 2); // another version: kept
    EXPECT_EQ(pool->getDefaults("StepInput", 1, false), a);
    pool->removeDefaults("StepInput", 1);
    EXPECT_EQ(pool->getDefaults("StepInput", 1, false), nullptr);

    // Sets are equal by name whatever the case.
    Ref<FDefaults> x(new FDefaults("Marker", 0));
    Ref<FDefaults> y(new FDefaults("MARKER", 3));
    Ref<FDefaults> z(new FDefaults("Other", 0));
    EXPECT_TRUE(x->isEqual(y.object));
    EXPECT_FALSE(x->isEqual(z.object));
    EXPECT_LT(x->compare(z.object), 0);
}

TEST_F(Defaults, ShutdownEmptiesAndDisables)
{
    Ref<FDefaultPool> pool(startedPool());
    pool->setInt("Transport", "Mode", 1);
    ASSERT_TRUE(pool->save(false));
    const std::string saved = contents(defaultsPath());
    pool->shutdown();
    EXPECT_FALSE(pool->save(false)); // an empty pool never replaces the file
    EXPECT_EQ(contents(defaultsPath()), saved);
    EXPECT_TRUE(pool->isDisabled());
    EXPECT_EQ(pool->countSets(), 0);
    EXPECT_EQ(pool->getDefaults("Transport", 0, true), nullptr);
    EXPECT_FALSE(pool->setInt("Transport", "Mode", 2));
    int32_t mode = 0;
    EXPECT_FALSE(pool->tryGetInt("Transport", "Mode", mode));
}

// ---- values of a set ----

TEST_F(Defaults, ValuesConvertBetweenKinds)
{
    Ref<FDefaults> set(new FDefaults("Prefs"));
    EXPECT_TRUE(set->isEmpty());
    set->setString("Digits", "42");
    set->setString("Real", "2.5");
    set->setInt64("Wide", (int64_t(1) << 32) + 5);
    set->setInt("Negative", -3);

    EXPECT_EQ(set->getInt("Digits"), 42);
    EXPECT_DOUBLE_EQ(set->getFloat("Real"), 2.5);
    int32_t low = 0;
    ASSERT_TRUE(set->tryGetInt("Wide", low));
    EXPECT_EQ(low, 5);
    EXPECT_EQ(set->getInt64("Negative"), -3);
    EXPECT_EQ(set->getInt("Missing"), 0);
    EXPECT_FALSE(set->tryGetInt("Missing", low));
    double real = 0;
    EXPECT_FALSE(set->tryGetFloat("Missing", real));
    EXPECT_EQ(set->getString("Missing"), nullptr);

    // A text getter reads a CmString object's text too.
    EXPECT_TRUE(set->setObject("Named", Orvantide::IPtr<CmObject>::adopt(new CmString("Kick"))));
    EXPECT_STREQ(set->getString("Named"), "Kick");
    EXPECT_EQ(set->getObject("Named", "CmDate"), nullptr);
    EXPECT_NE(set->getObject("Named", "CmString"), nullptr);
    EXPECT_TRUE(set->setObject("Named", nullptr));
    EXPECT_EQ(set->getObject("Named"), nullptr);
    EXPECT_FALSE(set->remove("Named"));
    EXPECT_TRUE(set->remove("Real"));
}

TEST_F(Defaults, InitialisersKeepStoredValues)
{
    Ref<FDefaults> set(new FDefaults("Prefs"));
    set->setInt("Count", 9);
    set->setFloat("Gain", 1.5);
    set->setString("Name", "stored");
    EXPECT_FALSE(set->initInt("Count", 1));
    EXPECT_FALSE(set->initInt64("Count", 1));
    EXPECT_FALSE(set->initFloat("Gain", 0.5));
    EXPECT_FALSE(set->initString("Name", "factory"));
    EXPECT_EQ(set->getInt("Count"), 9);
    EXPECT_DOUBLE_EQ(set->getFloat("Gain"), 1.5);
    EXPECT_STREQ(set->getString("Name"), "stored");

    EXPECT_TRUE(set->initInt("Fresh", 4));
    EXPECT_TRUE(set->initString("Label", "factory"));
    EXPECT_EQ(set->getInt("Fresh"), 4);
    EXPECT_STREQ(set->getString("Label"), "factory");
}

TEST_F(Defaults, CloneIsIndependent)
{
    Ref<FDefaults> set(new FDefaults("Panel", 12));
    set->setInt("Width", 3);
    set->setObject("Date", Orvantide::IPtr<CmObject>::adopt(new CmDate(17, 3, 2004)));
    Ref<FDefaults> copy(static_cast<FDefaults*>(set->clone()));
    EXPECT_EQ(copy->getVersion(), 12);
    EXPECT_STREQ(copy->getName().getText(), "Panel");
    set->setInt("Width", 4);
    EXPECT_EQ(copy->getInt("Width"), 3);
    CmObject* date = copy->getObject("Date", "CmDate");
    ASSERT_NE(date, nullptr);
    EXPECT_NE(date, set->getObject("Date"));
    EXPECT_TRUE(date->isEqual(set->getObject("Date")));
}

// ---- the "Defaults" file ----

TEST_F(Defaults, RoundTripThroughTheSettingsFile)
{
    Ref<FDefaultPool> pool(startedPool());
    FDefaults* transport = pool->getDefaults("Transport", 0, true);
    transport->setInt("Mode", -2);
    transport->setInt64("Position", int64_t(1) << 40);
    transport->setFloat("Tempo", 120.25);
    transport->setString("Name", "A & <B>");
    transport->setObject("Since", Orvantide::IPtr<CmObject>::adopt(new CmDate(1, 2, 2003)));
    pool->getDefaults("PresetEditor", 1, true)->setInt("Columns", 5);
    pool->getDefaults("Nested\\Key", -2, true)->setString("x", "y");
    pool->getDefaults("Unused", 0, true); // no values: not written
    ASSERT_TRUE(pool->save(false));

    const std::string text = contents(defaultsPath());
    EXPECT_EQ(text.rfind("<Defaults>", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(text.find("AutoSavers"), std::string::npos);
    EXPECT_EQ(text.find("Unused"), std::string::npos);

    Ref<FDefaultPool> loaded(new FDefaultPool);
    ASSERT_TRUE(loaded->load());
    EXPECT_EQ(loaded->countSets(), 3);
    FDefaults* read = loaded->getDefaults("Transport", 0, false);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getInt("Mode"), -2);
    EXPECT_EQ(read->getInt64("Position"), int64_t(1) << 40);
    EXPECT_DOUBLE_EQ(read->getFloat("Tempo"), 120.25);
    EXPECT_STREQ(read->getString("Name"), "A & <B>");
    CmObject* since = read->getObject("Since", "CmDate");
    ASSERT_NE(since, nullptr);
    Ref<CmDate> expected(new CmDate(1, 2, 2003));
    EXPECT_TRUE(since->isEqual(expected.object));
    ASSERT_NE(loaded->getDefaults("PresetEditor", 1, false), nullptr);
    EXPECT_EQ(loaded->getDefaults("PresetEditor", 1, false)->getInt("Columns"), 5);
    ASSERT_NE(loaded->getDefaults("Nested\\Key", -2, false), nullptr);
    EXPECT_STREQ(loaded->getDefaults("Nested\\Key", -2, false)->getString("x"), "y");
}

TEST_F(Defaults, VersionIsWrittenOnlyWhenNotZero)
{
    Ref<FDefaults> plain(new FDefaults("A", 0));
    Ref<FDefaults> versioned(new FDefaults("B", 20));
    plain->setInt("v", 1);
    versioned->setInt("v", 1);
    Ref<FAttributes> a(new FAttributes);
    Ref<FAttributes> b(new FAttributes);
    EXPECT_TRUE(plain->storeAttributes(*a));
    EXPECT_TRUE(versioned->storeAttributes(*b));
    EXPECT_FALSE(a->contains("Version"));
    EXPECT_EQ(b->getInt64Value("Version"), 20);
    EXPECT_STREQ(a->getText("Group"), "A");
    EXPECT_NE(a->getAttributes("Values"), nullptr);
}

TEST_F(Defaults, NothingIsWrittenBeforeLoadingFinished)
{
    writeFile(defaultsPath(), "<Defaults>\r\n</Defaults>\r\n");
    const std::string before = contents(defaultsPath());
    Ref<FDefaultPool> pool(new FDefaultPool);
    pool->setInt("Transport", "Mode", 1);
    EXPECT_FALSE(pool->save(true));
    EXPECT_EQ(contents(defaultsPath()), before);
}

// ---- auto-savers and hooks ----

TEST_F(Defaults, AutoSaversAreStoredAndRestoredByClassName)
{
    MixerState mixer;
    MeterState meter;
    MixerState refusing; // same class name as mixer's: would replace it if it were stored
    mixer.channels = 24;
    meter.channels = 3;
    refusing.refuse = true;
    {
        Ref<FDefaultPool> pool(startedPool());
        pool->addAutoSaver(&mixer);
        pool->addAutoSaver(&meter);
        pool->addAutoSaver(&refusing);
        ASSERT_TRUE(pool->save(false));
    }
    const std::string text = contents(defaultsPath());
    EXPECT_NE(text.find("AutoSavers"), std::string::npos);

    MixerState mixerAgain;
    MeterState meterAgain;
    Ref<FDefaultPool> pool(new FDefaultPool);
    ASSERT_TRUE(pool->load());
    pool->addAutoSaver(&mixerAgain);
    pool->addAutoSaver(&meterAgain);
    EXPECT_EQ(mixerAgain.restored, 0); // not before finishLoading
    pool->finishLoading();
    EXPECT_EQ(mixerAgain.channels, 24);
    EXPECT_EQ(meterAgain.channels, 3);
    EXPECT_EQ(mixerAgain.restored, 1);
}

std::vector<std::string>& hookLog()
{
    static std::vector<std::string> s_log;
    return s_log;
}
void lateSaver() { hookLog().push_back("late saver"); }
void firstSaver()
{
    hookLog().push_back("first saver");
    registerDefaultsSaver(&lateSaver);
}
void secondSaver() { hookLog().push_back("second saver"); }
void loader() { hookLog().push_back("loader"); }

TEST_F(Defaults, HooksRunInOrderWhenLoadingFinishesAndAtSave)
{
    registerDefaultsSaver(&firstSaver);
    registerDefaultsSaver(&secondSaver);
    registerDefaultsLoader(&loader);

    Ref<FDefaultPool> pool(new FDefaultPool);
    EXPECT_FALSE(pool->save(true)); // not loaded: no hook runs
    EXPECT_TRUE(hookLog().empty());
    pool->finishLoading();
    EXPECT_EQ(hookLog(), std::vector<std::string>{"loader"});
    hookLog().clear();

    ASSERT_TRUE(pool->save(false));
    EXPECT_TRUE(hookLog().empty());
    ASSERT_TRUE(pool->save(true));
    EXPECT_EQ(hookLog(), (std::vector<std::string>{"first saver", "second saver", "late saver"}));
}

// ---- the registry form ----

class RegistryForm : public Defaults {
protected:
    void SetUp() override
    {
        Defaults::SetUp();
        m_key = FDefaultPool::makeDefaultsKeyPath(2);
    }
    void setText(const std::string& key, const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(platform::Settings::user().setText(key, name, text));
    }
    void setBytes(const std::string& key, const std::string& name, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(platform::Settings::user().setBytes(key, name, bytes));
    }
    std::string m_key;
};

TEST_F(RegistryForm, KeyPathCarriesTheVersion)
{
    EXPECT_EQ(FDefaultPool::makeDefaultsKeyPath(0), "Software\\Orvantide\\Kordin Solvenary 4\\Defaults");
    EXPECT_EQ(m_key, "Software\\Orvantide\\Kordin Solvenary 4\\Defaults(2)");
}

TEST_F(RegistryForm, IsReadWhenTheFileIsMissing)
{
    Ref<CmString> hello(new CmString("hello"));
    Ref<CmDate> date(new CmDate(5, 6, 2001));
    setText(m_key, "", "2");
    setText(m_key + "\\Transport", "Mode", "Loop");
    setBytes(m_key + "\\Transport", "Since", valueRecord("Since", 1, date.object));
    setBytes(m_key + "\\Transport", "Count", valueRecord("Count", 0, nullptr, 7)); // not taken
    setBytes(m_key + "\\Transport", "Text", valueRecord("Text", 3, hello.object)); // not taken
    setText(m_key + "\\Transport\\Columns", "", "4");
    setText(m_key + "\\Transport\\Columns", "Width", "80");
    setBytes(m_key + "\\OnlyNumbers", "Count", valueRecord("Count", 0, nullptr, 7));
    MixerState stored;
    stored.channels = 48;
    setBytes(m_key + "\\AutoSavers", "MixerState", savedState(stored));

    Ref<FDefaultPool> pool(new FDefaultPool);
    ASSERT_FALSE(pool->load());
    ASSERT_TRUE(pool->loadFromRegistry(FDefaultPool::kRegistryFormVersion));
    EXPECT_EQ(pool->getRegistryVersion(), 2);

    FDefaults* transport = pool->getDefaults("Transport", 0, false);
    ASSERT_NE(transport, nullptr);
    EXPECT_STREQ(transport->getString("Mode"), "Loop");
    CmObject* since = transport->getObject("Since", "CmDate");
    ASSERT_NE(since, nullptr);
    EXPECT_TRUE(since->isEqual(date.object));
    EXPECT_FALSE(transport->contains("Count"));
    EXPECT_FALSE(transport->contains("Text"));
    FDefaults* columns = pool->getDefaults("Transport\\Columns", 4, false);
    ASSERT_NE(columns, nullptr);
    EXPECT_STREQ(columns->getString("Width"), "80");
    EXPECT_EQ(pool->getDefaults("OnlyNumbers", 0, false), nullptr);
    EXPECT_EQ(pool->getDefaults("AutoSavers", 0, false), nullptr);
    EXPECT_EQ(pool->countSets(), 2);

    MixerState mixer;
    MeterState meter; // no value: keeps its state
    meter.channels = 2;
    pool->addAutoSaver(&mixer);
    pool->addAutoSaver(&meter);
    pool->finishLoading();
    EXPECT_EQ(mixer.channels, 48);
    EXPECT_EQ(meter.channels, 2);
    EXPECT_EQ(meter.restored, 0);
}

TEST_F(RegistryForm, AnotherVersionIsIgnored)
{
    setText(m_key, "", "3");
    setText(m_key + "\\Transport", "Mode", "Loop");
    Ref<FDefaultPool> pool(new FDefaultPool);
    EXPECT_FALSE(pool->loadFromRegistry(2));
    EXPECT_EQ(pool->getRegistryVersion(), -1);
    EXPECT_EQ(pool->countSets(), 0);

    for (const char* text : {"", "two", "99999999999"}) {
        setText(m_key, "", text);
        EXPECT_FALSE(pool->loadFromRegistry(2)) << text;
    }
    setText(m_key, "", " 2 ");
    EXPECT_TRUE(pool->loadFromRegistry(2));
}

TEST_F(RegistryForm, DamagedValueRecordsAreSkipped)
{
    Ref<CmDate> date(new CmDate(5, 6, 2001));
    const std::vector<uint8_t> good = valueRecord("Since", 1, date.object);
    setText(m_key, "", "2");
    for (size_t cut = 1; cut < good.size(); ++cut)
        setBytes(m_key + "\\Cut", "v" + std::to_string(cut), std::vector<uint8_t>(good.begin(), good.begin() + cut));
    std::vector<uint8_t> hugeName = good;
    hugeName[0] = hugeName[1] = hugeName[2] = 0x7F; // a name length the value cannot hold
    setBytes(m_key + "\\Cut", "huge", hugeName);
    setBytes(m_key + "\\Cut", "kind", valueRecord("Since", 9, date.object));

    Ref<FDefaultPool> pool(new FDefaultPool);
    ASSERT_TRUE(pool->loadFromRegistry(2));
    EXPECT_EQ(pool->getDefaults("Cut", 0, false), nullptr);
}

// ---- an unreadable file is kept ----

TEST_F(Defaults, UnreadableFileIsKeptAsideBeforeSaving)
{
    AlertLog alerts;
    setAlertHandler(&alerts);
    const std::string damaged = "<Defaults><Entries>\x01 not xml";
    writeFile(defaultsPath(), damaged);

    for (int n = 1; n <= 2; ++n) {
        Ref<FDefaultPool> pool(new FDefaultPool);
        EXPECT_FALSE(pool->load());
        EXPECT_FALSE(pool->save(false)); // before finishLoading: nothing moves
        EXPECT_EQ(contents(defaultsPath()), damaged);
        pool->finishLoading();
        pool->setInt("Transport", "Mode", n);
        ASSERT_TRUE(pool->save(false));

        EXPECT_EQ(pool->getSetAsidePath(), asidePath(n));
        EXPECT_EQ(contents(asidePath(n)), damaged);
        ASSERT_EQ(alerts.messages.size(), size_t(n));
        EXPECT_NE(alerts.messages.back().find(asidePath(n)), std::string::npos) << alerts.messages.back();

        // Saved again: the new file is readable, nothing more is moved.
        ASSERT_TRUE(pool->save(false));
        EXPECT_EQ(alerts.messages.size(), size_t(n));
        Ref<FDefaultPool> loaded(new FDefaultPool);
        ASSERT_TRUE(loaded->load());
        int32_t mode = 0;
        EXPECT_TRUE(loaded->tryGetInt("Transport", "Mode", mode));
        EXPECT_EQ(mode, n);

        writeFile(defaultsPath(), damaged); // damaged again for the next round
    }
    EXPECT_EQ(contents(asidePath(1)), damaged);
}

// ---- host classes ----

TEST_F(Defaults, IdentifiersHaveTheirWords)
{
    struct Case { const uint8_t* id; FUID words; };
    const Case cases[] = {
        {IDefaults::iid, FUID(0x14960B00, 0xA15411D5, 0xBECC00A0, 0xC9A636BC)},
        {IDefaults::iid2, FUID(0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13)},
        {IDefaultsStorage::classIid, FUID(0x16F53ECD, 0xF4CC455A, 0xB765DA9F, 0x70E53E53)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(FUID(c.id) == c.words);
}

TEST_F(Defaults, ComponentsReachThePoolThroughHostClasses)
{
    runStartupFunctions();
    for (const uint8_t* id : {IDefaults::iid, IDefaults::iid2}) {
        Orvantide::FUnknown* unknown = createHostClassObject(id);
        ASSERT_NE(unknown, nullptr);
        IDefaults* defaults = nullptr;
        ASSERT_EQ(unknown->queryInterface(IDefaults::iid, reinterpret_cast<void**>(&defaults)), Orvantide::kResultOk);
        EXPECT_EQ(defaults, static_cast<IDefaults*>(&FDefaultPool::global()));
        EXPECT_EQ(defaults->release(), 1u); // never counted
    }

    IDefaults& defaults = FDefaultPool::global();
    EXPECT_TRUE(defaults.setInt("HostTest", "Int", -5));
    int32_t value = 0;
    EXPECT_TRUE(defaults.tryGetInt("HostTest", "Int", value));
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(defaults.setString("HostTest", "Text", "t"));
    EXPECT_STREQ(defaults.getString("HostTest", "Text"), "t");

    auto* text = new CmString("object");
    EXPECT_TRUE(defaults.setObject("HostTest", "Object", text)); // reference passes
    EXPECT_EQ(defaults.getObject("HostTest", "Object"), static_cast<Orvantide::FUnknown*>(text));
    PlainUnknown plain;
    EXPECT_FALSE(defaults.setObject("HostTest", "Plain", &plain));
    EXPECT_EQ(defaults.getObject("HostTest", "Plain"), &plain);
    EXPECT_EQ(plain.count, 2);
    FDefaultPool::global().removeDefaults("HostTest", 0);
    EXPECT_EQ(plain.count, 1);

    // The storage class makes a counted pool of its own for any file.
    auto made =
        Orvantide::IPtr<Orvantide::FUnknown>::adopt(createHostClassObject(IDefaultsStorage::classIid));
    ASSERT_NE(made.get(), nullptr);
    auto* storage = static_cast<IDefaultsStorage*>(made.get());
    IDefaults* face = nullptr;
    ASSERT_EQ(made->queryInterface(IDefaults::iid, reinterpret_cast<void**>(&face)), Orvantide::kResultOk);
    auto its = Orvantide::IPtr<IDefaults>::adopt(face);
    EXPECT_NE(its.get(), static_cast<IDefaults*>(&FDefaultPool::global()));
    its->setInt("Plugin", "Bank", 3);
    its = {};
    EXPECT_TRUE(storage->save("Plugin Defaults", "PluginDefaults"));
    EXPECT_EQ(made.take()->release(), 0u);

    Ref<FDefaultPool> other(new FDefaultPool);
    ASSERT_TRUE(other->load("Plugin Defaults", "PluginDefaults"));
    int32_t bank = 0;
    EXPECT_TRUE(other->tryGetInt("Plugin", "Bank", bank));
    EXPECT_EQ(bank, 3);
    EXPECT_FALSE(other->load("Missing Defaults", "PluginDefaults"));
}

} // namespace

}  // namespace defaults_test
