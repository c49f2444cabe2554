#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/settings/fdefaultpool.h"
#include "platform/audio.h"
#include "platform/audiodrivers.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "studio/engine/wexil/pwexildevice.h"
#include "studio/engine/wexil/pwexilmanager.h"
#include "studio/engine/wexil/wexildriverhost.h"

namespace wexildrivers_test {

using namespace Orvantide;
using namespace Orvantide::Wexil;

// Counts the blocks the driver asks for (driver thread).
class CountingProcessor : public IProcessor {
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        if (obj)
            *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 2; }
    uint32_t release() override { return 1; }
    tresult processBlock(int64_t, int64_t, int32_t) override
    {
        blocks.fetch_add(1);
        return kResultOk;
    }
    std::atomic<int64_t> blocks{0};
};

// The dialog's answer a user gives most: driver 0, whatever it is now.
class PickDriverZero : public IWexilUnpluggedDialog {
public:
    explicit PickDriverZero(PWexilManager& manager) : m_manager(manager) {}
    bool run(PWexilDevice&, int32_t, std::string& chosen) override
    {
        ++runs;
        const char* name = m_manager.getDriverName(0);
        chosen = name ? name : "";
        return true;
    }
    int32_t runs = 0;

private:
    PWexilManager& m_manager;
};

// A JACK server of the dummy backend under a name of its own, ended with the test.
class WexilDummyJack {
public:
    explicit WexilDummyJack(const std::string& name)
    {
        const char* old = std::getenv("JACK_DEFAULT_SERVER");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        m_started = m_server.start("jackd", {"--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256",
                                             "-C", "2", "-P", "2"});
    }
    ~WexilDummyJack()
    {
        m_server.terminate();
        if (m_hadOld)
            setenv("JACK_DEFAULT_SERVER", m_old.c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }
    void kill() { m_server.terminate(); }
    // True once the server's device is listed (within five seconds).
    bool waitForDevice()
    {
        for (int i = 0; m_started && i < 50; ++i) {
            for (const platform::audio::DriverInfo& info : platform::audio::listDrivers())
                if (info.api == platform::audio::DriverApi::kJack)
                    return true;
            if (!m_server.isRunning())
                return false;
            platform::sleepMilliseconds(100);
        }
        return false;
    }

private:
    std::string m_old;
    bool m_hadOld = false;
    bool m_started = false;
    platform::Process m_server;
};

class WexilDriversTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDefaultPool::global().removeDefaults("WEXIL", 0);
        WexilDriverHost::registerComponent(FComponentRegistry::global());
    }
    void TearDown() override
    {
        PWexilManager::setUnpluggedDialog(nullptr);
        FDefaultPool::global().removeDefaults("WEXIL", 0);
    }
    // A manager over a fresh driver host component (which lists the drivers of this moment).
    PWexilManager* makeManager()
    {
        m_component = FComponentRegistry::global().createInstance(nullptr, "Wexil", "Device Manager");
        auto* driverHost = dynamic_cast<WexilDriverHost*>(m_component.get());
        return driverHost ? new PWexilManager(driverHost) : nullptr;
    }
    static std::string driverOf(PWexilManager& manager)
    {
        PDevice* device = manager.getDevice(0);
        return device ? device->getName().getText() : "";
    }
    Orvantide::IPtr<CmObject> m_component;
};

TEST_F(WexilDriversTest, JackDriverIsListedPlaysAndFallsBackToDriverZeroWhenTheServerDies)
{
    WexilDummyJack jack("wexil" + std::to_string(getpid()));
    if (!jack.waitForDevice())
        GTEST_SKIP() << "the JACK dummy server did not start";
    PWexilManager* manager = makeManager();
    ASSERT_NE(manager, nullptr);
    std::string jackName;
    bool haveNull = false;
    for (int32_t i = 0; i < manager->getDriverCount(); ++i) {
        const std::string name = manager->getDriverName(i);
        if (name.rfind("JACK: ", 0) == 0 && jackName.empty())
            jackName = name;
        haveNull = haveNull || name == WexilDriverHost::kNullDriverName;
    }
    ASSERT_FALSE(jackName.empty());
    EXPECT_TRUE(haveNull);

    CountingProcessor processor;
    manager->setProcessor(&processor);
    std::string error;
    PWexilDevice* device = manager->selectDevice(jackName.c_str(), true, &error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_GT(device->getOutputCount(), 0);
    ASSERT_TRUE(manager->startDriver());
    for (int i = 0; i < 100 && processor.blocks.load() == 0; ++i)
        platform::sleepMilliseconds(20);
    EXPECT_GT(processor.blocks.load(), 0) << "no block played";

    PickDriverZero dialog(*manager);
    PWexilManager::setUnpluggedDialog(&dialog);
    jack.kill();
    for (int i = 0; i < 100 && driverOf(*manager) == jackName; ++i) {
        platform::sleepMilliseconds(50);
        (void)manager->idle();
    }
    EXPECT_EQ(dialog.runs, 1);
    const std::string now = driverOf(*manager);
    EXPECT_NE(now, jackName);
    ASSERT_NE(manager->getDriverName(0), nullptr);
    EXPECT_EQ(now, manager->getDriverName(0));
    for (int32_t i = 0; i < manager->getDriverCount(); ++i)
        EXPECT_NE(std::string(manager->getDriverName(i)), jackName) << "a dead server is listed no more";
    manager->setProcessor(nullptr);
    manager->release();
}

TEST_F(WexilDriversTest, IdleStepHandsTheNullHostUnplugToTheManager)
{
    PWexilManager* manager = makeManager();
    ASSERT_NE(manager, nullptr);
    auto* driverHost = dynamic_cast<WexilDriverHost*>(m_component.get());
    EXPECT_EQ(manager->idle(), 0) << "nothing open, nothing to say";
    PWexilDevice* device = manager->selectDevice(WexilDriverHost::kNullDriverName, true, nullptr);
    ASSERT_NE(device, nullptr);
    auto* nullHost = dynamic_cast<platform::audio::NullHost*>(driverHost->getOpenHost());
    ASSERT_NE(nullHost, nullptr);
    EXPECT_EQ(manager->idle(), 0);

    // The dialog reopens the same driver: the device is replaced inside the idle step, and the
    // notices the old device still had queued go with it.
    struct Reopen : IWexilUnpluggedDialog {
        bool run(PWexilDevice&, int32_t, std::string& chosen) override
        {
            ++runs;
            chosen = WexilDriverHost::kNullDriverName;
            return true;
        }
        int32_t runs = 0;
    } dialog;
    PWexilManager::setUnpluggedDialog(&dialog);
    nullHost->injectUnplug();
    (void)nullHost->step();
    EXPECT_GT(manager->idle(), 0);
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(driverOf(*manager), WexilDriverHost::kNullDriverName);
    EXPECT_NE(device->getDriverDevice(), nullptr) << "the same driver came back";
    EXPECT_EQ(manager->idle(), 0);
    manager->release();
}

TEST_F(WexilDriversTest, NullHostStaysListedOnceUnderItsName)
{
    PWexilManager* manager = makeManager();
    ASSERT_NE(manager, nullptr);
    int nulls = 0;
    for (int32_t i = 0; i < manager->getDriverCount(); ++i) {
        const std::string name = manager->getDriverName(i);
        nulls += name == WexilDriverHost::kNullDriverName ? 1 : 0;
        EXPECT_NE(name, "Null") << "the platform's null entry is shown as \"Null Audio\"";
    }
    EXPECT_EQ(nulls, 1);
    manager->release();
}

} // namespace wexildrivers_test
