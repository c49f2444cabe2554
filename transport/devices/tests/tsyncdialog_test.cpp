#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/value/uvalue.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "studio/devices/pdevicelist.h"
#include "transport/devices/tests/testdevicelist.h"
#include "transport/devices/transportdevice.h"
#include "transport/devices/tsyncdialog.h"
#include "transport/devices/tsyncdialogswitches.h"
#include "transport/time/ttime.h"
#include "transport/time/ttimedomain.h"
#include "transport/time/ttimevalue.h"

namespace tsyncdialog_test {

namespace {

// A sync device that records what it hears and keeps one setting ("Level") for the snapshot.
class SyncDevice : public PDevice {
public:
    explicit SyncDevice(const char* name) : PDevice(name, nullptr) {}
    int32_t notify(FMessage& message) override
    {
        m_heard.push_back(message.getName().getText());
        return 1;
    }
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt64("Level", m_level); }
    bool restoreAttributes(FAttributes& attributes) override
    {
        int64_t level = 0;
        if (!attributes.getInt64("Level", level))
            return false;
        m_level = level;
        return true;
    }
    bool restart() override
    {
        ++m_restarts;
        return true;
    }
    std::vector<std::string> m_heard;
    int64_t m_level = 1;
    int32_t m_restarts = 0;
};

class Studio : public TestDeviceList {
public:
    SyncDevice* add(const char* name)
    {
        auto* device = new SyncDevice(name);
        m_devices.push_back(device);
        return device;
    }
};

class SyncSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_reader = m_studio.add("MTC Reader");
        m_link = m_studio.add("ZYK System Link");
        m_krestan = m_studio.add("Krestan Slave");
        m_mmcSlave = m_studio.add("MIDI Machine Control Slave");
        TSyncDialog::declareDefaults(m_settings);
        m_device = new TransportDevice(nullptr, &m_settings);
    }
    void TearDown() override
    {
        m_device->release();
        for (auto* flag : {&TSyncDialogSwitches::midiClockStartAlways, &TSyncDialogSwitches::mclFollowsSong,
                           &TSyncDialogSwitches::mclInStop, &TSyncDialogSwitches::mtcFollowsSong})
            flag->store(false);
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferredChanges();
    }
    uint32_t number(const char* key)
    {
        uint32_t n = 0;
        EXPECT_TRUE(m_settings.getNumber(TransportDevice::settingsSection(), key, n)) << key;
        return n;
    }
    std::string text(const char* key)
    {
        std::string t;
        (void)m_settings.getText(TransportDevice::settingsSection(), key, t);
        return t;
    }
    void clearHeard()
    {
        for (SyncDevice* d : {m_reader, m_link, m_krestan, m_mmcSlave})
            d->m_heard.clear();
    }

    TempFolder m_folder;
    platform::Settings m_settings{m_folder.file("settings.conf")};
    Studio m_studio;
    SyncDevice* m_reader = nullptr;
    SyncDevice* m_link = nullptr;
    SyncDevice* m_krestan = nullptr;
    SyncDevice* m_mmcSlave = nullptr;
    TransportDevice* m_device = nullptr;
};

using Heard = std::vector<std::string>;

TEST_F(SyncSettings, FirstStartDeclaresDefaultsWhileTheDeviceKeepsItsOwn)
{
    struct Case {
        const char* key;
        uint32_t value;
    };
    const Case numbers[] = {
        {"DropOutFrames", 10},   {"LockFrames", 8},       {"InhibitMilliseconds", 500},
        {"MTC follows Song", 0}, {"MCL follows Song", 0}, {"Use MIDI Clock Start Always", 0},
        {"MCL in Stop", 0}};
    for (const Case& c : numbers)
        EXPECT_EQ(number(c.key), c.value) << c.key;
    EXPECT_EQ(text("TimecodeSource"), "None");
    EXPECT_EQ(text("MachineControl"), "None");
    // The transport device was made after the defaults here; a device made on a first start, before
    // them, works with its own 3.
    TempFolder empty;
    platform::Settings fresh(empty.file("settings.conf"));
    auto* firstStart = new TransportDevice(nullptr, &fresh);
    EXPECT_EQ(firstStart->getLockFrames(), 3);
    firstStart->release();
    EXPECT_EQ(m_device->getLockFrames(), 8);

    // Stored values win over the declared ones, and set the switches.
    ASSERT_TRUE(m_settings.setNumber(TransportDevice::settingsSection(), "LockFrames", 12));
    ASSERT_TRUE(m_settings.setNumber(TransportDevice::settingsSection(), "MCL in Stop", 1));
    TSyncDialog::declareDefaults(m_settings);
    EXPECT_EQ(number("LockFrames"), 12u);
    EXPECT_TRUE(TSyncDialogSwitches::mclInStop.load());
    EXPECT_FALSE(TSyncDialogSwitches::mtcFollowsSong.load());
}

TEST_F(SyncSettings, ChoosingASourceReconnectsOnlyWhenSyncIsOn)
{
    for (bool syncOn : {false, true}) {
        ASSERT_TRUE(m_settings.setText(TransportDevice::settingsSection(), "TimecodeSource", "MTC Reader"));
        (void)m_device->readSyncSources();
        m_device->setSyncActive(syncOn);
        clearHeard();
        auto dialog = Orvantide::IPtr<TSyncDialog>::adopt(new TSyncDialog(m_device, &m_settings));
        EXPECT_EQ(dialog->getIntValue("syncmtc"), 1);
        EXPECT_EQ(dialog->getIntValue("synctype"), 1);
        dialog->setValueAndSend(1005, 1);
        EXPECT_EQ(text("TimecodeSource"), "ZYK System Link");
        EXPECT_EQ(dialog->getIntValue("synctype"), 5);
        EXPECT_EQ(m_link->m_heard, syncOn ? Heard{"SyncActivate"} : Heard{}) << syncOn;
        EXPECT_EQ(m_device->getTransportInterface()->isSyncActive(), syncOn);
        dialog->setValueAndSend(TSyncDialog::kTagOk, 1);
        m_device->setSyncActive(false);
    }
}

TEST_F(SyncSettings, ChoiceIndexesFollowWithoutStoring)
{
    auto dialog = Orvantide::IPtr<TSyncDialog>::adopt(new TSyncDialog(m_device, &m_settings));
    dialog->setValueAndSend("machsimple", 1);
    EXPECT_EQ(text("MachineControl"), "MMC Master");
    EXPECT_EQ(dialog->getIntValue("machtype"), 1);
    dialog->setValueAndSend("synctype", 4);
    dialog->setValueAndSend("machtype", 3);
    EXPECT_EQ(text("TimecodeSource"), "None");
    EXPECT_EQ(text("MachineControl"), "MMC Master");

    // The Krestan slave is activated but not remembered: the next dialog shows no slave.
    dialog->setValueAndSend(1016, 1);
    EXPECT_EQ(m_krestan->m_heard, (Heard{"MmcSlaveDeactivate", "MmcSlaveActivate"}));
    EXPECT_EQ(m_mmcSlave->m_heard, Heard{"MmcSlaveDeactivate"});
    EXPECT_EQ(text("MachineSlave"), "None");
    EXPECT_EQ(dialog->getIntValue("slavetype"), 2);
    dialog->setValueAndSend(TSyncDialog::kTagOk, 1);
    dialog = {};
    auto next = Orvantide::IPtr<TSyncDialog>::adopt(new TSyncDialog(m_device, &m_settings));
    EXPECT_EQ(next->getSlaveTag(), TSyncDialog::kSlaveNone);
    EXPECT_EQ(next->getIntValue("mcslavenone"), 1);
    EXPECT_EQ(next->getIntValue("machsimple"), 1);
}

TEST_F(SyncSettings, CancelPutsTheSnapshotBack)
{
    const int32_t flags = m_device->getMachineFlags();
    m_reader->m_level = 7;
    {
        auto dialog = Orvantide::IPtr<TSyncDialog>::adopt(new TSyncDialog(m_device, &m_settings));
        ASSERT_EQ(dialog->getSyncDevices().size(), 3u); // reader, link, MIDI slave
        dialog->setValueAndSend("mclinstopmode", 1);
        EXPECT_TRUE(TSyncDialogSwitches::mclInStop.load());
        auto* offset = static_cast<TTimeValue*>(dialog->findValue("MtcTimecodeOffset"));
        ASSERT_NE(offset, nullptr);
        offset->setTime(TTime(gSecondsDomain, 3600.5));
        offset->sendChange();
        EXPECT_DOUBLE_EQ(TSyncDialog::readTimecodeOffset(m_settings), 3600.5);
        dialog->setValueAndSend("synclockframes", 20);
        dialog->setValueAndSend("machallowcycle", 1);
        dialog->setValueAndSend("machfollowsmouse", 0);
        dialog->setValueAndSend("syncmtc", 1);
        dialog->setValueAndSend("slavesimple", 1);
        EXPECT_EQ(text("MachineSlave"), "MIDI");
        EXPECT_EQ(m_device->getLockFrames(), 20);
        m_reader->m_level = 99;
        clearHeard();
        dialog->setValueAndSend(TSyncDialog::kTagCancel, 1);
    }
    EXPECT_EQ(number("MCL in Stop"), 0u);
    EXPECT_FALSE(TSyncDialogSwitches::mclInStop.load());
    EXPECT_DOUBLE_EQ(TSyncDialog::readTimecodeOffset(m_settings), 0.0);
    EXPECT_EQ(m_device->getLockFrames(), 8);
    EXPECT_EQ(number("LockFrames"), 8u);
    EXPECT_EQ(m_device->getMachineFlags(), flags);
    EXPECT_EQ(text("TimecodeSource"), "None");
    EXPECT_EQ(text("MachineSlave"), "");
    EXPECT_EQ(m_reader->m_level, 7);
    for (SyncDevice* d : {m_reader, m_link, m_mmcSlave})
        EXPECT_EQ(d->m_restarts, 1);
    EXPECT_EQ(m_mmcSlave->m_heard, Heard{"MmcSlaveDeactivate"});
}

TEST_F(SyncSettings, OkStoresTheCountsAndFlagsAndReconnects)
{
    ASSERT_TRUE(m_settings.setText(TransportDevice::settingsSection(), "TimecodeSource", "MTC Reader"));
    (void)m_device->readSyncSources();
    m_device->setMachineAllowCycle(true);
    clearHeard();
    {
        auto dialog = Orvantide::IPtr<TSyncDialog>::adopt(new TSyncDialog(m_device, &m_settings));
        dialog->setValueAndSend("syncdropoutframes", 40);
        m_reader->m_level = 5;
        dialog->setValueAndSend(TSyncDialog::kTagOk, 1);
        EXPECT_TRUE(dialog->isApplied());
    }
    EXPECT_EQ(number("DropOutFrames"), 40u);
    EXPECT_EQ(number("LockFrames"), 8u);
    EXPECT_EQ(number("InhibitMilliseconds"), 500u);
    EXPECT_EQ(number("machallowcycle"), 1u);
    EXPECT_EQ(number("machfollowsmouse"), 1u);
    EXPECT_EQ(m_reader->m_heard, Heard{"SyncDeactivate"}); // reconnected, sync being off
    EXPECT_EQ(m_reader->m_level, 5);                       // nothing put back
    EXPECT_EQ(m_reader->m_restarts, 0);
}

TEST_F(SyncSettings, StartAndSyncSwitchesApplyFirst)
{
    auto dialog = Orvantide::IPtr<TSyncDialog>::adopt(new TSyncDialog(m_device, &m_settings));
    dialog->setValueAndSend("synclockframes", 30);
    dialog->setValueAndSend("syncDialogSyncActive", 1);
    EXPECT_EQ(number("LockFrames"), 30u);
    EXPECT_TRUE(m_device->getTransportInterface()->isSyncActive());
    dialog->setValueAndSend("syncDialogSyncActive", 0);
    EXPECT_FALSE(m_device->getTransportInterface()->isSyncActive());
}

TEST_F(SyncSettings, CountsAreClampedToTheirRanges)
{
    // A damaged store hands the device any number; the dialog's values keep to their ranges.
    struct Case {
        const char* key;
        uint32_t stored;
        const char* value;
        int32_t shown;
    };
    const Case cases[] = {{"LockFrames", 0xFFFFFFFFu, "synclockframes", 0},
                          {"LockFrames", 500, "synclockframes", 100},
                          {"DropOutFrames", 1, "syncdropoutframes", 3},
                          {"DropOutFrames", 5000, "syncdropoutframes", 1000},
                          {"InhibitMilliseconds", 99999, "syncinhibitmsecs", 2000}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m_settings.setNumber(TransportDevice::settingsSection(), c.key, c.stored));
        auto* device = new TransportDevice(nullptr, &m_settings);
        {
            auto dialog = Orvantide::IPtr<TSyncDialog>::adopt(new TSyncDialog(device, &m_settings));
            EXPECT_EQ(dialog->getIntValue(c.value), c.shown) << c.key << " " << c.stored;
            dialog->setValueAndSend(TSyncDialog::kTagOk, 1);
        }
        EXPECT_EQ(number(c.key), static_cast<uint32_t>(c.shown)) << c.key;
        device->release();
    }
    auto dialog = Orvantide::IPtr<TSyncDialog>::adopt(new TSyncDialog(m_device, &m_settings));
    dialog->setValueAndSend("syncinhibitmsecs", -5);
    EXPECT_EQ(m_device->getInhibitMilliseconds(), 0);
}

TEST_F(SyncSettings, WithoutASectionNothingIsStored)
{
    auto dialog = Orvantide::IPtr<TSyncDialog>::adopt(new TSyncDialog(m_device, nullptr));
    EXPECT_EQ(dialog->countValues(), 0);
    dialog->setTimecodeSource("MTC Reader");
    dialog->apply();
    EXPECT_EQ(text("TimecodeSource"), "None");
    EXPECT_TRUE(dialog->checkCondition("MMC_NONE"));
    EXPECT_FALSE(dialog->checkCondition("ActiveProjectPresent"));
}

} // namespace

} // namespace tsyncdialog_test
