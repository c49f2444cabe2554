// The project setup's view of the transport device: offsets, formats and frame rate as the device
// and the engine hold them.

#include <gtest/gtest.h>

#include "foundation/message/fdependencies.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "transport/devices/tests/testdevicelist.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/transportprojectsetuphost.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedomain.h"

namespace transportprojectsetuphost_test {

constexpr int32_t kSecondsCode = static_cast<int32_t>(TTimeDomain::kSeconds);
constexpr int32_t kMusicalCode = static_cast<int32_t>(TTimeDomain::kMusical);

class SetupHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = Orvantide::IPtr<TGTransport>::adopt(new TGTransport);
        m_engine->setTimeSource(&m_clock);
        m_device = new TransportDevice(m_engine.get(), &m_settings);
        ASSERT_TRUE(m_device->activate());
    }
    void TearDown() override
    {
        m_device->deactivate();
        m_device->release();
        m_engine = {};
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
    }

    IProjectSetupHost& host() { return TransportProjectSetupHost::instance(); }

    TempFolder m_folder;
    platform::Settings m_settings{m_folder.file("settings.conf")};
    TestDeviceList m_studio;
    platform::ManualClock m_clock;
    Orvantide::IPtr<TGTransport> m_engine;
    TransportDevice* m_device = nullptr;
};

TEST(SetupHostInstalled, StandsFromStartUp)
{
    EXPECT_EQ(IProjectSetupHost::installed(), &TransportProjectSetupHost::instance());
}

TEST_F(SetupHost, OffsetsAreTheDevicesTimecodeAndDisplayOffsets)
{
    host().setTransportOffsets(10.0, 4.0);
    EXPECT_DOUBLE_EQ(m_device->getTimecodeOffset().getSeconds(), 6.0) << "start minus display offset";
    TTime display;
    m_device->getDisplayOffset(display);
    EXPECT_DOUBLE_EQ(display.getSeconds(), 4.0);
    EXPECT_DOUBLE_EQ(host().getTransportStart(), 10.0);
    EXPECT_DOUBLE_EQ(host().getTransportDisplayOffset(), 4.0);

    host().setTransportBarOffset(-3);
    EXPECT_EQ(m_device->getBarOffset(), -3);
    EXPECT_EQ(host().getTransportBarOffset(), -3);
}

TEST_F(SetupHost, DisplayFormatAndFrameRateRoundTrip)
{
    host().setTransportTimeType(kSecondsCode);
    EXPECT_EQ(host().getTransportTimeType(), kSecondsCode);
    host().setTransportTimeType(kMusicalCode);
    EXPECT_EQ(host().getTransportTimeType(), kMusicalCode);
    host().setTransportTimeType(-1);
    EXPECT_EQ(host().getTransportTimeType(), kMusicalCode) << "an unknown code changes nothing";

    const TTimeDomain::Format other =
        m_engine->getFrameRateFormat() == TTimeDomain::kFrames25 ? TTimeDomain::kFrames30 : TTimeDomain::kFrames25;
    host().setTransportFrameType(static_cast<int32_t>(other));
    EXPECT_EQ(m_engine->getFrameRateFormat(), other);
    EXPECT_EQ(host().getTransportFrameType(), static_cast<int32_t>(other));
    EXPECT_FALSE(host().isTransportRunning());
}

TEST(SetupHostWithoutDevice, AnswersNothingAndChangesNothing)
{
    ASSERT_EQ(TransportDevice::instance(), nullptr);
    IProjectSetupHost& host = TransportProjectSetupHost::instance();
    host.setTransportOffsets(5.0, 1.0);
    host.stopTransport();
    host.locateTransport(3.0, 6);
    EXPECT_FALSE(host.isTransportRunning());
    EXPECT_EQ(host.getTransportStart(), 0.0);
    EXPECT_EQ(host.getTransportPosition(), 0.0);
    EXPECT_EQ(host.getAudioDevice(), nullptr);
}

} // namespace transportprojectsetuphost_test
