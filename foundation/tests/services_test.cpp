#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/component/fhostcontext.h"
#include "foundation/component/fservicecategory.h"
#include "foundation/component/fserviceentry.h"
#include "foundation/component/fservicemanager.h"
#include "foundation/component/ipluginbase.h"
#include "foundation/object/cmdelegatingunknown.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/settings/fdefaultpool.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace services_test {

namespace fs = std::filesystem;

namespace {

// The classes of the "services" test module, by the last byte of their identifiers.
FUID serviceId(int32_t number)
{
    return FUID(0x5E4F1CE0u, 0u, 0u, static_cast<uint32_t>(number));
}
const FUID kSteady = serviceId(1);
const FUID kFailing = serviceId(2);
const FUID kStubborn = serviceId(3);
const FUID kPlain = serviceId(4);

constexpr Orvantide::TUID kProbeIid = WS_IID_BYTES(0x5E55E55Eu, 0x00000001u, 0x00000002u, 0x00000003u);

std::string testModuleFolder()
{
#ifdef WS_TEST_MODULES
    return WS_TEST_MODULES;
#else
    // Built in the folder that holds the test programs.
    return (fs::read_symlink("/proc/self/exe").parent_path() / "testmodules").string();
#endif
}

// A context that services recognise by its probe interface.
class ProbeContext final : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        return Orvantide::answerInterface(iid, obj, this,
                                          {{kProbeIid, this}, {Orvantide::FUnknown::iid, this}});
    }
    uint32_t addRef() override { return ++m_count; }
    uint32_t release() override { return --m_count; }
    uint32_t m_count = 1;
};

CmObject* makePlainObject(CmObject*, FComponentDescription*)
{
    return new FServiceCategory;
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("WS_MODULE_LOG", m_temp.file("log").c_str(), 1);
        ::unsetenv("WS_SERVICE_REFUSE");
        const std::string folder = m_temp.file("modules");
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_all);
        const std::string source = testModuleFolder() + "/services.so";
        ASSERT_TRUE(fs::exists(source)) << source;
        const std::string target = folder + "/services.so";
        fs::copy_file(source, target);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
        ASSERT_EQ(m_registry.scanFolder(folder), 1);
        ASSERT_EQ(m_registry.countInCategory("Service"), 4);
    }
    void TearDown() override
    {
        ::unsetenv("WS_SERVICE_REFUSE");
        ::unsetenv("WS_MODULE_LOG");
    }
    std::string takeLog()
    {
        std::string text;
        (void)platform::readWholeFile(m_temp.file("log"), text, 1 << 16);
        (void)platform::removeFile(m_temp.file("log"));
        return text;
    }

    TempFolder m_temp;
    FDefaultPool m_pool;
    FComponentRegistry m_registry{&m_pool};
};

} // namespace

TEST_F(ServiceTest, StartsAvailableServicesInOrderAndStopsThemInStartOrder)
{
    {
        FServiceManager manager(&m_registry);
        EXPECT_EQ(manager.startAllServices(), 2);
        EXPECT_EQ(takeLog(),
                  "Failing init\nFailing terminate\nFailing gone\n"
                  "Plain gone\n"
                  "Steady init\nStubborn init\n");
        ASSERT_EQ(manager.countRunning(), 2);
        EXPECT_TRUE(manager.getRunning(0)->getClassID() == kSteady);
        EXPECT_TRUE(manager.getRunning(1)->getClassID() == kStubborn);
        EXPECT_NE(manager.getServiceById(kSteady), nullptr);
        EXPECT_EQ(manager.getServiceById(kFailing), nullptr);

        // Failures are reported through the available flags.
        EXPECT_TRUE(m_registry.isAvailableById(kSteady));
        EXPECT_FALSE(m_registry.isAvailableById(kFailing));
        EXPECT_FALSE(m_registry.isAvailableById(kPlain));
    }
    EXPECT_EQ(takeLog(), "Steady terminate\nSteady gone\nStubborn terminate\nStubborn gone\n");
}

TEST_F(ServiceTest, ClearedFlagsAreStoredAndSkippedNextTime)
{
    {
        FServiceManager manager(&m_registry);
        EXPECT_EQ(manager.startAllServices(), 2);
        manager.storeAllAvailability();
    }
    FComponentRegistry next(&m_pool);
    ASSERT_EQ(next.scanFolder(m_temp.file("modules")), 1);
    EXPECT_FALSE(next.isAvailableById(kFailing));
    EXPECT_TRUE(next.isAvailableById(kStubborn));
    (void)takeLog();
    FServiceManager manager(&next);
    EXPECT_EQ(manager.startAllServices(), 2);
    EXPECT_EQ(takeLog(), "Steady init\nStubborn init\n") << "the failed ones are not tried";
}

TEST_F(ServiceTest, ACategoryWithEverythingSwitchedOffStartsNothing)
{
    for (int32_t i = 0; i < m_registry.countInCategory("Service"); ++i)
        m_registry.getEntry("Service", i)->setAvailable(false);
    FServiceManager manager(&m_registry);
    EXPECT_EQ(manager.startAllServices(), 0);
    EXPECT_EQ(manager.countRunning(), 0);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(ServiceTest, NothingIsStartedTwice)
{
    FServiceManager manager(&m_registry);
    ASSERT_TRUE(manager.startServiceById(kSteady));
    EXPECT_FALSE(manager.startServiceById(kSteady));
    EXPECT_EQ(manager.countRunning(), 1);
    EXPECT_EQ(manager.startAllServices(), 1) << "only the one not yet running";
    EXPECT_EQ(manager.countRunning(), 2);
    EXPECT_EQ(takeLog(), "Steady init\nFailing init\nFailing terminate\nFailing gone\nPlain gone\nStubborn init\n")
        << "the running one is not started again";
}

TEST_F(ServiceTest, StartByIdReportsFailures)
{
    FServiceManager manager(&m_registry);
    EXPECT_FALSE(manager.startServiceById(kFailing));
    EXPECT_FALSE(manager.startServiceById(kPlain));
    EXPECT_FALSE(manager.startServiceById(serviceId(9))) << "no such entry";
    FUID otherId(1u, 2u, 3u, 4u);
    m_registry.registerClass("Other", "Elsewhere", 1, &makePlainObject, &otherId);
    EXPECT_FALSE(manager.startServiceById(otherId)) << "not in a service category";
    EXPECT_EQ(manager.countRunning(), 0);
}

TEST_F(ServiceTest, StopByIdStopsOnlyWhenTheServiceAgrees)
{
    FServiceManager manager(&m_registry);
    ASSERT_TRUE(manager.startServiceById(kStubborn));
    (void)takeLog();
    ::setenv("WS_SERVICE_REFUSE", "1", 1);
    EXPECT_FALSE(manager.stopServiceById(kStubborn));
    EXPECT_NE(manager.getServiceById(kStubborn), nullptr);
    EXPECT_EQ(manager.countRunning(), 1);
    ::unsetenv("WS_SERVICE_REFUSE");
    EXPECT_TRUE(manager.stopServiceById(kStubborn));
    EXPECT_EQ(manager.getServiceById(kStubborn), nullptr);
    EXPECT_FALSE(manager.stopServiceById(kStubborn)) << "not running any more";
    EXPECT_EQ(takeLog(), "Stubborn terminate\nStubborn terminate\nStubborn gone\n") << "terminated once";
    EXPECT_TRUE(manager.startServiceById(kStubborn)) << "startable again";
}

TEST_F(ServiceTest, ServicesGetTheirCategorysContext)
{
    ProbeContext probe;
    {
        FServiceManager manager(&m_registry);
        EXPECT_EQ(manager.countCategories(), 1);
        EXPECT_EQ(manager.getCategory(0)->getContext(), FHostContext::get()) << "the host context by default";
        ASSERT_TRUE(manager.startServiceById(kSteady));
        EXPECT_EQ(takeLog(), "Steady init\n");

        manager.addCategory("Service", &probe);
        EXPECT_EQ(manager.countCategories(), 1) << "an existing category only takes the context";
        manager.addCategory("Service", nullptr);
        EXPECT_EQ(manager.getCategory(0)->getContext(), &probe) << "null keeps the context";
        ASSERT_TRUE(manager.startServiceById(kStubborn));
        EXPECT_EQ(takeLog(), "Stubborn init\nStubborn probed\n");
        manager.addCategory("Tools", nullptr);
        EXPECT_EQ(manager.countCategories(), 2);
    }
    EXPECT_EQ(probe.m_count, 1u) << "the category's reference is returned";

    // The host context the plug-in host installs is the default.
    Orvantide::FUnknown* previous = FHostContext::set(&probe);
    {
        FServiceManager manager(&m_registry);
        (void)takeLog();
        ASSERT_TRUE(manager.startServiceById(kSteady));
        EXPECT_EQ(takeLog(), "Steady init\nSteady probed\n");
    }
    (void)FHostContext::set(previous);
}

TEST_F(ServiceTest, CollectsTheEntriesOfEveryCategory)
{
    FUID toolId(5u, 6u, 7u, 8u);
    m_registry.registerClass("Tools", "Helper", 1, &makePlainObject, &toolId);
    FServiceManager manager(&m_registry);
    manager.addCategory("Tools", nullptr);
    std::vector<FComponentDescription*> entries;
    manager.collectServiceEntries(entries);
    std::vector<std::string> names;
    for (FComponentDescription* entry : entries)
        names.emplace_back(entry->getName().getText());
    EXPECT_EQ(names, (std::vector<std::string>{"Failing", "Plain", "Steady", "Stubborn", "Helper"}));
}

TEST(PluginCreatorHook, IsInstalledAtStartUp)
{
    runStartupFunctions();
    const CmDelegatingUnknown::PluginCreator creator = CmDelegatingUnknown::setPluginCreator(nullptr);
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(creator(FUID(9u, 9u, 9u, 9u)), nullptr) << "an unknown class makes nothing";
    (void)CmDelegatingUnknown::setPluginCreator(creator);
}

}  // namespace services_test
