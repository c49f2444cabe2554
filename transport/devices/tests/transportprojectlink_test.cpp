// The active project and the transport device: the marker track handed over on activation, the
// locators read and moved through locator markers.

#include <gtest/gtest.h>

#include "foundation/message/fdependencies.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "project/mmarkerevent.h"
#include "project/mmarkertrack.h"
#include "project/mroot.h"
#include "transport/devices/tests/testdevicelist.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/transportprojectlink.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttimedomain.h"

namespace transportprojectlink_test {

class ProjectLink : public ::testing::Test {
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

    TempFolder m_folder;
    platform::Settings m_settings{m_folder.file("settings.conf")};
    TestDeviceList m_studio;
    platform::ManualClock m_clock;
    Orvantide::IPtr<TGTransport> m_engine;
    TransportDevice* m_device = nullptr;
};

TEST_F(ProjectLink, LocatorMarkersReadAndMoveTheDevicesLocators)
{
    TransportProjectLink& link = TransportProjectLink::instance();
    link.setLocator(MLocatorLink::kRight, TTime(gSecondsDomain, 8.0));
    link.setLocator(MLocatorLink::kLeft, TTime(gSecondsDomain, 2.0));
    EXPECT_DOUBLE_EQ(m_device->getLeftLocatorTime().getSeconds(), 2.0);
    EXPECT_DOUBLE_EQ(m_device->getRightLocatorTime().getSeconds(), 8.0);
    TTime read;
    ASSERT_TRUE(link.getLocator(MLocatorLink::kRight, read));
    EXPECT_DOUBLE_EQ(read.getSeconds(), 8.0);
}

TEST_F(ProjectLink, TheActiveProjectsMarkerTrackReachesTheDevice)
{
    auto root = MRoot::createForProject(nullptr);
    ASSERT_TRUE(root);
    ASSERT_NE(root->getMarkerTrack(), nullptr) << "a new project has its marker track";
    root->setLength(60.0);
    ASSERT_TRUE(root->activate());
    EXPECT_NE(m_device->getMarkerTrack(), nullptr);
    ASSERT_TRUE(root->deactivate());
    EXPECT_EQ(m_device->getMarkerTrack(), nullptr);
}

TEST(ProjectLinkWithoutDevice, AsksNothingOfAMissingDevice)
{
    ASSERT_EQ(TransportDevice::instance(), nullptr);
    TTime read;
    EXPECT_FALSE(TransportProjectLink::instance().getLocator(MLocatorLink::kLeft, read));
    TransportProjectLink::instance().setLocator(MLocatorLink::kLeft, TTime(gSecondsDomain, 1.0));
    auto root = MRoot::createForProject(nullptr);
    EXPECT_TRUE(root->activate());
    EXPECT_TRUE(root->deactivate());
}

} // namespace transportprojectlink_test
