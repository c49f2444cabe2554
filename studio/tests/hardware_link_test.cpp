// The studio-manager link with the fake host module: loading (and refusing) the host, hardware MIDI
// reaching the host's sink, the host sending through the client, and the host's state in projects.

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fmessage.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "platform/tests/tempfolder.h"
#include "plugins/hm2fakehost/hm2fakeprobe.h"
#include "studio/hardware/phm2device.h"
#include "studio/ports/pportregistry.h"
#include "studio/studio/pstudio.h"

namespace hardware_link_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Warnings collected instead of shown.
class Warnings : public IAlertHandler {
public:
    Warnings() { m_previous = getAlertHandler(); setAlertHandler(this); }
    ~Warnings() override { setAlertHandler(m_previous); }
    void runWarningAlert(const char* message) override { texts.emplace_back(message ? message : ""); }
    void showMessageBox(const char*, const char* message, Icon) override { texts.emplace_back(message ? message : ""); }
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return 0; }
    std::vector<std::string> texts;

private:
    IAlertHandler* m_previous = nullptr;
};

// A folder holding copies of the wanted fake host builds, scanned by a registry of its own.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_temp.file("modules");
        fs::create_directory(m_folder);
        fs::permissions(m_folder, fs::perms::owner_all);
    }
    void install(const char* module, fs::perms extra = fs::perms::none)
    {
        const std::string target = m_folder + "/" + module + ".so";
        fs::copy_file(std::string(WS_HM2_MODULES) + "/" + module + ".so", target);
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec | extra);
    }
    FComponentRegistry& scanned()
    {
        if (!m_registry) {
            m_registry = std::make_unique<FComponentRegistry>(&m_pool);
            (void)m_registry->scanFolder(m_folder);
        }
        return *m_registry;
    }
    // The device linked to the installed host, and the host's probe.
    Orvantide::IPtr<PHM2Device> linked()
    {
        return Orvantide::IPtr<PHM2Device>::adopt(new PHM2Device(&scanned()));
    }
    static Orvantide::IPtr<IHM2FakeProbe> probeOf(PHM2Device& device)
    {
        void* answer = nullptr;
        Orvantide::IPtr<Orvantide::IHM2Host> host = device.hostInterface();
        if (!host || host->queryInterface(IHM2FakeProbe::iid, &answer) != Orvantide::kResultOk)
            return nullptr;
        return Orvantide::IPtr<IHM2FakeProbe>::adopt(static_cast<IHM2FakeProbe*>(answer));
    }

    TempFolder m_temp;
    std::string m_folder;
    FDefaultPool m_pool;
    std::unique_ptr<FComponentRegistry> m_registry;
};

} // namespace

TEST_F(LinkTest, TheHostIsInitialisedWithTheClientAndNamesItsPage)
{
    install("hm2fakehost");
    // Keeps the module loaded after the link lets its host go, so that the probe may be asked.
    auto keeper = Orvantide::IPtr<Orvantide::FUnknown>::adopt(
        scanned().createPluginById(FUID(Orvantide::kHM2HostClassId), true));
    ASSERT_TRUE(keeper);
    auto device = linked();
    ASSERT_TRUE(device->hasHost()) << device->getLoadMessage();
    auto probe = probeOf(*device);
    ASSERT_TRUE(probe);
    const IHM2FakeProbe::Calls* calls = probe->calls();
    EXPECT_EQ(calls->initialized, 1);
    EXPECT_EQ(calls->initializeArgs[0], 1);
    EXPECT_EQ(calls->initializeArgs[1], 0);
    EXPECT_EQ(calls->initializeArgs[2], 64);
    EXPECT_EQ(calls->statusAsked, 1);
    EXPECT_EQ(calls->enabled, 1);
    ASSERT_EQ(device->getPages().size(), 1u);
    EXPECT_EQ(device->getPages()[0], FUID(kHM2FakePageClass));

    FMessage recall(PHM2Device::kRecallMessage);
    EXPECT_EQ(device->notify(recall), 1);
    EXPECT_EQ(calls->recalls, 1);
    EXPECT_TRUE(device->showEditor(kHM2FakePageClass, nullptr));
    EXPECT_EQ(calls->shownEditors, 1);

    device->linkStop();
    EXPECT_EQ(calls->terminated, 1);
    EXPECT_FALSE(device->hasHost());
}

TEST_F(LinkTest, MissingRefusedAndOtherVersionHostsLeaveNoHost)
{
    struct Row {
        const char* module;
        fs::perms extra;
        const char* message;
    };
    const Row rows[] = {
        {nullptr, fs::perms::none, PHM2Device::kNotInstalledText},
        {"hm2otherversion", fs::perms::none, "HM2 Interfaces 9"},
        {"hm2nullhost", fs::perms::none, PHM2Device::kRefusedText},
        {"hm2fakehost", fs::perms::others_write, PHM2Device::kNotInstalledText},
    };
    for (const Row& row : rows) {
        m_registry.reset();
        fs::remove_all(m_folder);
        fs::create_directory(m_folder);
        fs::permissions(m_folder, fs::perms::owner_all);
        if (row.module)
            install(row.module, row.extra);
        auto device = linked();
        EXPECT_FALSE(device->hasHost()) << (row.module ? row.module : "none");
        EXPECT_NE(device->getLoadMessage().find(row.message), std::string::npos) << device->getLoadMessage();
        FAttributes attributes;
        EXPECT_FALSE(device->storeAttributes(attributes)) << "no state without a host";
        device->postEvent(nullptr, 0); // nothing to hand to
    }
}

TEST_F(LinkTest, HardwareMidiReachesTheHostsSinkAsRecords)
{
    install("hm2fakehost");
    auto device = linked();
    auto probe = probeOf(*device);
    ASSERT_TRUE(probe);
    auto note = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(0x93, 60, 99));
    const Bytes bytes = {0xF0, 0x43, 0x10, 0xF7};
    auto sysex = Orvantide::IPtr<PSysexEvent>::adopt(new PSysexEvent(std::span<const uint8_t>(bytes), -1));
    const PMidiEvent* events[] = {note.get(), sysex.get()};
    device->postEvents(events, 2, 17);
    device->postEvent(note.get(), -1);
    EXPECT_EQ(probe->calls()->eventCalls, 1) << "a negative handle hands nothing over";
    EXPECT_EQ(probe->calls()->rangeFlags, 0x80040);
    ASSERT_EQ(probe->countEvents(), 2);
    const Orvantide::MPEvent* first = probe->eventAt(0);
    EXPECT_EQ(first->type, Orvantide::MPEvent::kNoteOn);
    EXPECT_EQ(first->channel, 3u);
    EXPECT_EQ(first->portHandle, 17u);
    EXPECT_EQ(first->data[0], 60);
    EXPECT_EQ(probe->eventAt(1)->type, Orvantide::MPEvent::kSysex);
    EXPECT_EQ(Bytes(probe->sysexBytes(1), probe->sysexBytes(1) + probe->sysexByteCount(1)), (Bytes{0x43, 0x10, 0xF7}));
    EXPECT_EQ(device->getClient()->getEventQueue().count(), 0) << "emptied after the hand-over";
}

TEST_F(LinkTest, TheHostsEditorsSendThroughTheClient)
{
    install("hm2fakehost");
    auto device = linked();
    auto probe = probeOf(*device);
    ASSERT_TRUE(probe);
    struct Collector : IMidiEventReceiver {
        void receive(int32_t, const PMidiEvent& event) override { received.push_back(event.toBytes()); }
        std::vector<Bytes> received;
    } collector;
    FComponentRegistry components;
    PStudio studio(&components);
    auto port = Orvantide::IPtr<PMidiInput>::adopt(new PMidiInput(nullptr, "Synth In", &collector, 0));
    ASSERT_TRUE(PPortRegistry::instance()->registerPort(port.get()));
    Orvantide::MPEvent record;
    record.type = Orvantide::MPEvent::kProgramChange;
    record.channel = 2;
    record.data[0] = 5;
    record.portHandle = static_cast<uint32_t>(port->getSerial());
    EXPECT_EQ(probe->sendThroughClient(&record, 1), Orvantide::kResultOk);
    EXPECT_EQ(probe->sendThroughClient(&record, 2), Orvantide::kNotImplemented);
    EXPECT_EQ(collector.received, (std::vector<Bytes>{{0xC2, 5}}));
    PPortRegistry::instance()->unregisterPort(port.get());
}

TEST_F(LinkTest, TheHostStateRoundTripsThroughProjectAttributes)
{
    install("hm2fakehost");
    auto device = linked();
    auto probe = probeOf(*device);
    ASSERT_TRUE(probe);
    const Bytes state = {1, 2, 3, 4, 5, 6, 7};
    probe->setState(state.data(), static_cast<uint32_t>(state.size()));
    FAttributes attributes;
    ASSERT_TRUE(device->storeAttributes(attributes));
    int64_t value = 0;
    ASSERT_TRUE(attributes.getInt64(PHM2Device::kVersionKey, value));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(attributes.getInt64(PHM2Device::kSizeKey, value));
    EXPECT_EQ(value, 7);

    Warnings warnings;
    EXPECT_TRUE(device->restoreAttributes(attributes));
    probe = probeOf(*device); // a fresh host
    ASSERT_TRUE(probe);
    EXPECT_EQ(Bytes(probe->loadedBytes(), probe->loadedBytes() + probe->loadedSize()), state);
    EXPECT_TRUE(warnings.texts.empty());
}

TEST_F(LinkTest, AStoredSizeThatDisagreesWithTheBlockLoadsNothingAndSaysSo)
{
    install("hm2fakehost");
    auto device = linked();
    const Bytes state = {9, 8, 7, 6};
    Warnings warnings;
    for (int64_t size : {int64_t(5), int64_t(3), int64_t(-1), int64_t(0x7FFFFFFF), int64_t(0x100000000)}) {
        FAttributes attributes;
        attributes.setInt64(PHM2Device::kVersionKey, 2);
        attributes.setInt64(PHM2Device::kSizeKey, size);
        attributes.setBinary(PHM2Device::kDataKey, state.data(), static_cast<int32_t>(state.size()));
        EXPECT_TRUE(device->restoreAttributes(attributes)) << size;
        auto probe = probeOf(*device);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->calls()->loads, 0) << size;
    }
    EXPECT_EQ(warnings.texts.size(), 5u);
    // Another version is passed over quietly.
    FAttributes older;
    older.setInt64(PHM2Device::kVersionKey, 1);
    older.setInt64(PHM2Device::kSizeKey, 4);
    older.setBinary(PHM2Device::kDataKey, state.data(), 4);
    EXPECT_TRUE(device->restoreAttributes(older));
    EXPECT_EQ(probeOf(*device)->calls()->loads, 0);
    EXPECT_EQ(warnings.texts.size(), 5u);
}

TEST_F(LinkTest, BinaryProjectEntriesOfVersionsZeroAndOneLoadTheState)
{
    install("hm2fakehost");
    auto device = linked();
    const Bytes state = {0x10, 0x20, 0x30};
    for (int32_t version : {0, 1, 7}) {
        auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
        {
            FObjectArchive archive(stream.get(), true);
            ASSERT_TRUE(stream->writeInt32(version));
            if (version == 1) {
                auto ignored = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
                ASSERT_TRUE(archive.writeObject(ignored.get()));
            }
            ASSERT_TRUE(stream->writeInt64(static_cast<int64_t>(state.size())));
            auto saved = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
            ASSERT_EQ(saved->write(state.data(), static_cast<int64_t>(state.size())), 3);
            ASSERT_TRUE(archive.writeObject(saved.get()));
        }
        stream->rewind();
        FObjectArchive reader(stream.get(), false);
        EXPECT_TRUE(device->readObject(reader)) << version;
        auto probe = probeOf(*device);
        ASSERT_TRUE(probe);
        if (version == 7) {
            EXPECT_EQ(probe->calls()->loads, 0) << "an unknown version is not read";
        } else {
            EXPECT_EQ(Bytes(probe->loadedBytes(), probe->loadedBytes() + probe->loadedSize()), state) << version;
        }
    }
}

} // namespace hardware_link_test
