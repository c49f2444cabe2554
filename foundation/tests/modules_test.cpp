#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/component/fmodule.h"
#include "foundation/object/fstring.h"
#include "platform/file.h"
#include "platform/tests/tempfolder.h"

namespace modules_test {

namespace {

std::string modulePath(const char* name)
{
    return std::string(WS_TEST_MODULES) + "/" + name + ".so";
}

template <class T>
Orvantide::IPtr<T> make(T* object)
{
    return Orvantide::IPtr<T>::adopt(object);
}

// Collects the calls the test modules log; each test starts with an empty log.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("WS_MODULE_LOG", m_temp.file("log").c_str(), 1); }
    void TearDown() override { ::unsetenv("WS_MODULE_LOG"); }
    std::string log()
    {
        std::string text;
        (void)platform::readWholeFile(m_temp.file("log"), text, 1 << 16);
        return text;
    }

    TempFolder m_temp;
};

} // namespace

TEST_F(ModuleTest, LoadsAndUnloadsAModuleWithOnlyAFactory)
{
    const std::string path = modulePath("plain");
    auto module = make(new FModule(path));
    EXPECT_EQ(module->getFactory(false), nullptr) << "no load without the flag";
    EXPECT_FALSE(module->isLoaded());
    ASSERT_NE(module->getFactory(true), nullptr);
    EXPECT_TRUE(module->isLoaded());
    module->unload();
    EXPECT_FALSE(module->isLoaded());
    EXPECT_EQ(log(), "factory\nreleased\n");
    Orvantide::String name;
    module->getName(name);
    EXPECT_STREQ(name.getText(), "plain");
}

TEST_F(ModuleTest, RunsTheEntryPointsInOrder)
{
    const std::string path = modulePath("full");
    auto module = make(new FModule(path));
    ASSERT_TRUE(module->load());
    EXPECT_EQ(module->addUse(), 1);
    EXPECT_EQ(module->addUse(), 2);
    EXPECT_EQ(module->removeUse(), 1);
    EXPECT_TRUE(module->isLoaded());
    EXPECT_EQ(module->removeUse(), 0);
    EXPECT_FALSE(module->isLoaded());
    EXPECT_EQ(log(), "init\nfactory\nreleased\nexit\n");
}

TEST_F(ModuleTest, KeepsAModuleLoadedWhenItsFactorySaysSo)
{
    const std::string path = modulePath("full");
    auto module = make(new FModule(path));
    FModule::FactoryInfo info{};
    info.flags = FModule::kFactoryKeepLoaded;
    module->setFactoryInfo(info);
    ASSERT_TRUE(module->load());
    module->addUse();
    EXPECT_EQ(module->removeUse(), 0);
    EXPECT_TRUE(module->isLoaded());
    module = {};   // destruction unloads
    EXPECT_EQ(log(), "init\nfactory\nreleased\nexit\n");
}

TEST_F(ModuleTest, RefusedLoadsLeaveTheModuleUnloaded)
{
    struct Case {
        const char* module;
        const char* log;   // ExitDll runs only after a successful InitDll
    };
    const Case cases[] = {
        {"refusing", "init\n"},
        {"nofactory", "init\nexit\n"},
        {"nullfactory", "factory\nexit\n"},
        {"missing", ""},
    };
    for (const Case& c : cases) {
        (void)platform::removeFile(m_temp.file("log"));
        const std::string path = modulePath(c.module);
        auto module = make(new FModule(path));
        EXPECT_FALSE(module->load()) << c.module;
        EXPECT_FALSE(module->isLoaded()) << c.module;
        EXPECT_EQ(module->getFactory(true), nullptr) << c.module;
        module = {};
        EXPECT_EQ(log(), std::string(c.log) + c.log) << c.module << " (loaded twice)";
    }

    auto noPath = make(new FModule);
    EXPECT_FALSE(noPath->load());
    auto notAbsolute = make(new FModule(std::string("plain.so")));
    EXPECT_FALSE(notAbsolute->load()) << "modules load by absolute path only";
}

TEST_F(ModuleTest, ModulesOfEqualPathsAreEqual)
{
    const std::string a = modulePath("full");
    const std::string b = modulePath("full");
    const std::string c = modulePath("plain");
    auto first = make(new FModuleBase(a));
    auto second = make(new FModule(b));
    auto third = make(new FModuleBase(c));
    EXPECT_TRUE(first->isEqual(second.get()));
    EXPECT_FALSE(first->isEqual(third.get()));
    EXPECT_EQ(first->clone(), nullptr) << "a module is not copied";
}

}  // namespace modules_test
