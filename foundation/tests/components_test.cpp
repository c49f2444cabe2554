#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/component/fmodule.h"
#include "foundation/component/fplugincomponent.h"
#include "foundation/component/iplugininithook.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace components_test {

namespace fs = std::filesystem;

namespace {

const char* const kShimmerId = "11111111222222223333333344444444";

CmObject* makeViewComponent(CmObject*, FComponentDescription*)
{
    return new FViewComponent;
}

CmObject* makeWrapper(CmObject*, FComponentDescription*)
{
    return new FPluginWrapper;
}

// Records the classes the registry reports, in order.
class RecordingHook final : public IPluginInitHook {
public:
    void classFromCache(FModule*, const PClassInfo& info, int32_t index, FDefaults*) override
    {
        seen.push_back("cache " + std::to_string(index) + " " + fixedText(info.name));
    }
    void classFromModule(FModule*, const PClassInfo& info, int32_t index, FDefaults*) override
    {
        seen.push_back("module " + std::to_string(index) + " " + fixedText(info.name));
    }
    std::vector<std::string> seen;
};

// A folder of module copies, the log the test modules write, and a private defaults pool.
class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("WS_MODULE_LOG", m_temp.file("log").c_str(), 1);
        ::unsetenv("WS_COMPONENT_FLAGS");
        m_folder = m_temp.file("modules");
        fs::create_directory(m_folder);
        fs::permissions(m_folder, fs::perms::owner_all);
    }
    void TearDown() override
    {
        ::unsetenv("WS_MODULE_LOG");
        ::unsetenv("WS_COMPONENT_FLAGS");
    }
    std::string install(const char* module, const char* as = nullptr)
    {
        const std::string target = m_folder + "/" + (as ? as : module) + ".so";
        fs::copy_file(std::string(WS_TEST_MODULES) + "/" + module + ".so", target);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
        return target;
    }
    std::string takeLog()
    {
        std::string text;
        (void)platform::readWholeFile(m_temp.file("log"), text, 1 << 16);
        (void)platform::removeFile(m_temp.file("log"));
        return text;
    }
    FDefaults* cacheOf(FComponentRegistry& registry, const std::string& path)
    {
        return m_pool.getDefaults(registry.cacheSetName(path).c_str(), FModuleFolder::kCacheVersion, false);
    }

    TempFolder m_temp;
    std::string m_folder;
    FDefaultPool m_pool;
};

} // namespace

TEST_F(ComponentTest, KeepsEntriesSortedByCategoryThenName)
{
    FComponentRegistry registry(&m_pool);
    registry.registerClass("Audio Process", "Normalize", FComponentDescription::kManyInstances,
                           makeViewComponent, nullptr);
    registry.registerClass("Audio Analyze", "Statistics", 1, makeViewComponent, nullptr);
    registry.registerClass("Audio Process", "Fade", 1, makeViewComponent, nullptr);

    EXPECT_EQ(registry.countInCategory("Audio Process"), 2);
    EXPECT_EQ(registry.countInCategory("Video Player"), 0);
    EXPECT_STREQ(registry.getNameAt("Audio Analyze", 0), "Statistics");
    EXPECT_STREQ(registry.getNameAt("Audio Process", 0), "Fade");
    EXPECT_STREQ(registry.getNameAt("Audio Process", 1), "Normalize");
    EXPECT_EQ(registry.getNameAt("Audio Process", 2), nullptr);
    EXPECT_EQ(registry.getCardinalityAt("Audio Process", 0), 1);
    EXPECT_EQ(registry.getCardinalityAt("Audio Process", 5), 1) << "absent entries answer 1";
    EXPECT_EQ(registry.findEntry("Audio Process", "normalize"), registry.getEntry("Audio Process", 1));
    EXPECT_EQ(registry.findEntry("audio process", "Normalize"), nullptr) << "the category is not case-blind";

    FComponentDescription* normalize = registry.getEntry("Audio Process", 1);
    const int32_t first = normalize->getSequenceNumber();
    EXPECT_EQ(registry.getEntry("Audio Process", 0)->getSequenceNumber(), first + 1);
    EXPECT_EQ(normalize->getSequenceNumber(), first) << "given once";
    EXPECT_EQ(registry.findEntryBySequence("Audio Process", first), normalize);
}

TEST_F(ComponentTest, CreatesBuiltInClassesAndChecksTheirType)
{
    FComponentRegistry registry(&m_pool);
    const FUID id(1, 2, 3, 4);
    registry.registerClass("Test", "View", 1, makeViewComponent, &id);
    registry.registerClass("Test", "Nothing", 1, nullptr, nullptr);

    auto view = registry.createById(nullptr, id);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isA("FViewComponent"));
    EXPECT_STREQ(registry.getNameById(id), "View");
    EXPECT_EQ(registry.createInstance(nullptr, "Test", "Nothing"), nullptr);
    EXPECT_EQ(registry.createTyped("FPluginWrapper", nullptr, "Test", "View"), nullptr);
    auto typed = registry.createTyped("CmObject", nullptr, "Test", "view");
    EXPECT_TRUE(typed);
}

TEST_F(ComponentTest, ReadsAndStoresAvailability)
{
    ASSERT_TRUE(m_pool.setInt("Components\\Category Audio Process\\Available", "Normalize", 0));
    FComponentRegistry registry(&m_pool);
    registry.registerClass("Audio Process", "Normalize", 1, makeViewComponent, nullptr);
    registry.registerClass("Audio Process", "Fade", 1, makeViewComponent, nullptr);
    FComponentDescription* normalize = registry.findEntry("Audio Process", "Normalize");
    EXPECT_FALSE(normalize->isAvailable());
    EXPECT_TRUE(registry.findEntry("Audio Process", "Fade")->isAvailable());

    auto made =
        registry.createInstance(nullptr, "Audio Process", "Normalize");
    EXPECT_TRUE(normalize->isAvailable()) << "creation makes a class available";

    registry.findEntry("Audio Process", "Fade")->setAvailable(false);
    registry.storeAvailability("Audio Process");
    int32_t stored = -1;
    ASSERT_TRUE(m_pool.tryGetInt("Components\\Category Audio Process\\Available", "Fade", stored));
    EXPECT_EQ(stored, 0);
    ASSERT_TRUE(m_pool.tryGetInt("Components\\Category Audio Process\\Available", "Normalize", stored));
    EXPECT_EQ(stored, 1);
}

TEST_F(ComponentTest, ExtensionsFallBackToBaseClasses)
{
    FComponentRegistry registry(&m_pool);
    auto viewMaker = [](CmObject*, CmObject*) -> CmObject* { return new FViewComponent; };
    registry.registerExtension("CmObject", "Editor Window", "Generic Editor", viewMaker);
    registry.registerExtension("FPluginWrapper", "Setup", "Wrapper Setup", viewMaker);
    FPluginWrapper object;

    EXPECT_EQ(registry.countExtensions(&object, "Editor Window"), 1);
    EXPECT_EQ(registry.countExtensions(&object, "Inspector View"), 0);
    EXPECT_STREQ(registry.getExtensionName(&object, "Editor Window", 0), "Generic Editor");
    auto view =
        Orvantide::IPtr<CmObject>::adopt(registry.createExtension(&object, nullptr, "Editor Window", 0));
    EXPECT_TRUE(view) << "an extension of a base class serves";
    EXPECT_EQ(registry.createExtension(&object, nullptr, "Editor Window", 1), nullptr);

    registry.registerClass("Inspectors", "CmObject", 1, makeViewComponent, nullptr);
    registry.registerClass("Inspectors", "FPluginWrapper", 1, makeWrapper, nullptr);
    EXPECT_STREQ(registry.findEntryForObject(&object, "Inspectors")->getName().getText(), "FPluginWrapper");
    FViewComponent other;
    EXPECT_STREQ(registry.findEntryForObject(&other, "Inspectors")->getName().getText(), "CmObject");
}

TEST_F(ComponentTest, RegistersModuleClassesAndUnloadsTheModule)
{
    const std::string path = install("component");
    RecordingHook hook;
    FComponentRegistry registry(&m_pool);
    registry.addPluginInitHook(&hook);
    EXPECT_EQ(registry.scanFolder(m_folder), 1);

    EXPECT_EQ(hook.seen, (std::vector<std::string>{"module 0 Shimmer", "module 1 Brighten"}));
    ASSERT_EQ(registry.countInCategory("Audio Process"), 2);
    auto* brighten = castTo<FPluginComponent>(registry.getEntry("Audio Process", 0));
    auto* shimmer = castTo<FPluginComponent>(registry.getEntry("Audio Process", 1));
    ASSERT_TRUE(brighten && shimmer);
    EXPECT_STREQ(shimmer->getName().getText(), "Shimmer");
    EXPECT_STREQ(shimmer->getDescription().getText(), "component.so");
    EXPECT_STREQ(shimmer->getVersion().getText(), "1.0");
    EXPECT_STREQ(shimmer->getVendor().getText(), "Module Maker");
    EXPECT_STREQ(shimmer->getUrl().getText(), "https://modules.example");
    EXPECT_EQ(shimmer->getEmail().length(), 128) << "a full field is read within its bounds";
    EXPECT_STREQ(brighten->getVendor().getText(), "Class Maker");
    EXPECT_TRUE(brighten->getUrl().isEmpty()) << "a class with its own vendor has no module web address";
    EXPECT_STREQ(shimmer->getModuleName().getText(), "component.so");

    ASSERT_EQ(registry.countModules(), 1);
    EXPECT_FALSE(registry.getModule(0)->isLoaded()) << "nothing uses it after registration";
    EXPECT_EQ(takeLog(), "init\nfactory\nreleased\nexit\n");

    FDefaults* cache = cacheOf(registry, path);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->getInt("NumClasses"), 2);
    EXPECT_STREQ(cache->getString("Class 00 - CID"), kShimmerId);
    EXPECT_STREQ(cache->getString("Class 01 - Name"), "Brighten");
    EXPECT_NE(cache->getInt64("LastModified"), 0);
}

TEST_F(ComponentTest, RegistersFromTheCacheWithoutLoading)
{
    const std::string path = install("component");
    {
        FComponentRegistry first(&m_pool);
        ASSERT_EQ(first.scanFolder(m_folder), 1);
    }
    (void)takeLog();

    RecordingHook hook;
    FComponentRegistry second(&m_pool);
    second.addPluginInitHook(&hook);
    EXPECT_EQ(second.scanFolder(m_folder), 1);
    EXPECT_EQ(takeLog(), "") << "the module was not loaded";
    EXPECT_EQ(hook.seen, (std::vector<std::string>{"cache 0 Shimmer", "cache 1 Brighten"}));
    EXPECT_STREQ(second.getNameAt("Audio Process", 1), "Shimmer");
    EXPECT_STREQ(castTo<FPluginComponent>(second.getEntry("Audio Process", 1))->getVendor().getText(),
                 "Module Maker");

    // A changed file is loaded again.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    FComponentRegistry third(&m_pool);
    EXPECT_EQ(third.scanFolder(m_folder), 1);
    EXPECT_EQ(takeLog(), "init\nfactory\nreleased\nexit\n");
}

TEST_F(ComponentTest, AnIncompleteCacheRegistersNothingFromIt)
{
    const std::string path = install("component");
    {
        FComponentRegistry first(&m_pool);
        ASSERT_EQ(first.scanFolder(m_folder), 1);
    }
    (void)takeLog();
    FComponentRegistry probe(&m_pool);
    FDefaults* cache = cacheOf(probe, path);
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->remove("Class 01 - Name"));

    RecordingHook hook;
    probe.addPluginInitHook(&hook);
    auto module = Orvantide::IPtr<FModule>::adopt(new FModule(path));
    EXPECT_FALSE(probe.registerFromCache(*cache, module.get()));
    EXPECT_EQ(probe.countInCategory("Audio Process"), 0) << "neither class";
    EXPECT_TRUE(hook.seen.empty());

    ASSERT_TRUE(cache->setInt("NumClasses", 1 << 30));
    EXPECT_FALSE(probe.registerFromCache(*cache, module.get())) << "an absurd class count";

    EXPECT_EQ(probe.scanFolder(m_folder), 1) << "the scan loads the module instead";
    EXPECT_EQ(takeLog(), "init\nfactory\nreleased\nexit\n");
    EXPECT_EQ(probe.countInCategory("Audio Process"), 2);
}

TEST_F(ComponentTest, DiscardableClassesAreNotCached)
{
    ::setenv("WS_COMPONENT_FLAGS", "1", 1);
    const std::string path = install("component");
    FComponentRegistry registry(&m_pool);
    EXPECT_EQ(registry.scanFolder(m_folder), 1);
    FDefaults* cache = cacheOf(registry, path);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->getInt("NumClasses"), -1);
    EXPECT_EQ(cache->getString("Class 00 - CID"), nullptr);
    (void)takeLog();

    FComponentRegistry next(&m_pool);
    EXPECT_EQ(next.scanFolder(m_folder), 1);
    EXPECT_EQ(takeLog(), "init\nfactory\nreleased\nexit\n") << "loaded again on the next start";
}

TEST_F(ComponentTest, AClassRegisteredAlreadyIsSkipped)
{
    install("component", "first");
    install("component", "second");
    FComponentRegistry registry(&m_pool);
    EXPECT_EQ(registry.scanFolder(m_folder), 1) << "the second copy has nothing new";
    EXPECT_EQ(registry.countInCategory("Audio Process"), 2);
}

TEST_F(ComponentTest, RawInstancesHoldTheModuleUntilReleased)
{
    install("component");
    FComponentRegistry registry(&m_pool);
    ASSERT_EQ(registry.scanFolder(m_folder), 1);
    (void)takeLog();
    Orvantide::IComponentRegistry* api = nullptr;
    ASSERT_EQ(registry.queryInterface(Orvantide::IComponentRegistry::iid, reinterpret_cast<void**>(&api)),
              Orvantide::kResultOk);
    void* none = &registry;
    EXPECT_EQ(registry.queryInterface(Orvantide::IPluginFactory::iid, &none), Orvantide::kNoInterface);
    EXPECT_EQ(none, nullptr);

    EXPECT_EQ(api->countClasses("Audio Process"), 2);
    EXPECT_STREQ(api->getClassName("Audio Process", 0), "Brighten");
    EXPECT_EQ(api->getClassName("Audio Process", 2), nullptr);
    EXPECT_EQ(api->createInstance("UID", "1111111122222222333333334444444"), nullptr) << "31 digits";

    Orvantide::FUnknown* instance = api->createInstance("UID", kShimmerId);
    ASSERT_NE(instance, nullptr);
    FModule* module = registry.getModule(0);
    EXPECT_TRUE(module->isLoaded());
    EXPECT_EQ(module->getUseCount(), 1);
    Orvantide::FUnknown* other = api->createInstance("Audio Process", "brighten");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(module->getUseCount(), 2);

    EXPECT_EQ(api->releaseInstance(instance), 0u);
    EXPECT_EQ(module->getUseCount(), 1);
    EXPECT_EQ(api->releaseInstance(other), 0u);
    EXPECT_FALSE(module->isLoaded()) << "unloaded when unused";
    EXPECT_EQ(takeLog(), "init\nfactory\ninstance gone\ninstance gone\nreleased\nexit\n");
}

TEST_F(ComponentTest, ModuleObjectsGoThroughTheWrappers)
{
    install("component");
    FComponentRegistry registry(&m_pool);
    ASSERT_EQ(registry.scanFolder(m_folder), 1);

    auto holder =
        registry.createInstance(nullptr, "Audio Process", "Shimmer");
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->isA("CmDelegatingUnknown")) << "no wrapper: the holder itself";
    EXPECT_TRUE(registry.getModule(0)->isLoaded()) << "the holder keeps the module";
    holder = {};
    EXPECT_FALSE(registry.getModule(0)->isLoaded());

    registry.registerWrapper("Audio Process",
                             [](CmDelegatingUnknown*, FComponentDescription* entry) -> CmObject* {
                                 return entry ? new FViewComponent : nullptr;
                             });
    auto wrapped =
        registry.createInstance(nullptr, "Audio Process", "Shimmer");
    ASSERT_TRUE(wrapped);
    EXPECT_TRUE(wrapped->isA("FViewComponent"));
    wrapped = {};
    EXPECT_FALSE(registry.getModule(0)->isLoaded());
}

TEST_F(ComponentTest, RefusesModulesWithoutAWorkingFactory)
{
    install("nofactory");
    install("refusing");
    install("nullfactory");
    FComponentRegistry registry(&m_pool);
    EXPECT_EQ(registry.scanFolder(m_folder), 0);
    EXPECT_EQ(registry.countModules(), 0);
    ASSERT_EQ(registry.getRefusals().size(), 3u);
    for (const char* name : {"nofactory", "refusing", "nullfactory"}) {
        const std::string path = m_folder + "/" + name + ".so";
        EXPECT_TRUE(registry.isSkipped(path)) << name;
        bool reported = false;
        for (const std::string& line : registry.getRefusals())
            reported = reported || line.find(path) != std::string::npos;
        EXPECT_TRUE(reported) << name;
    }
    (void)takeLog();
    EXPECT_EQ(registry.scanFolder(m_folder), 0);
    EXPECT_EQ(takeLog(), "") << "not tried again during the run";
}

TEST_F(ComponentTest, SkipsModulesOthersCanChange)
{
    const std::string path = install("component");
    fs::permissions(path, fs::perms::others_write | fs::perms::group_write, fs::perm_options::add);
    FComponentRegistry registry(&m_pool);
    EXPECT_EQ(registry.scanFolder(m_folder), 0);
    EXPECT_EQ(takeLog(), "") << "never loaded";
    ASSERT_EQ(registry.getRefusals().size(), 1u);
    EXPECT_NE(registry.getRefusals()[0].find("writable by other users"), std::string::npos);

    fs::permissions(path, fs::perms::others_write | fs::perms::group_write, fs::perm_options::remove);
    fs::permissions(m_folder, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(registry.scanFolder(m_folder), 0) << "a folder others can write is as bad";
    fs::permissions(m_folder, fs::perms::others_write, fs::perm_options::remove);
    EXPECT_EQ(registry.scanFolder(m_folder), 1);
    EXPECT_EQ(registry.scanFolder("relative/folder"), 0);
}

TEST(ComponentRegistryHostClass, ComponentsReachTheRegistryByItsIdentifier)
{
    runStartupFunctions();
    Orvantide::FUnknown* unknown = createHostClassObject(Orvantide::IComponentRegistry::iid);
    ASSERT_NE(unknown, nullptr);
    void* registry = nullptr;
    ASSERT_EQ(unknown->queryInterface(Orvantide::IComponentRegistry::iid, &registry), Orvantide::kResultOk);
    EXPECT_EQ(static_cast<Orvantide::IComponentRegistry*>(registry),
              static_cast<Orvantide::IComponentRegistry*>(&FComponentRegistry::global()));
    static_cast<Orvantide::IComponentRegistry*>(registry)->release();
    unknown->release();
}

}  // namespace components_test
