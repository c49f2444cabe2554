#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fstringlist.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmstring.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/studio/pmissingdevicedata.h"
#include "studio/ports/pstudioportdata.h"
#include "studio/studio/pstudio.h"
#include "studio/studio/pstudiosetup.h"
#include "studio/studio/tests/studiotestdevice.h"

namespace studiosetup_test {

namespace {

using Items = std::vector<std::string>;

Items itemsOf(const PStudioSetup& setup)
{
    Items items;
    for (int32_t i = 0; i < setup.countItems(); ++i)
        items.push_back(std::string(setup.getItem(i)->getCategory().getText()) + "/" +
                        setup.getItem(i)->getName().getText());
    return items;
}

// What the global settings hold under "Studio" / "DeviceList", after a trip through the pool's own
// stored form (as a save and the next start would see it).
Items storedItems()
{
    FDefaultPool& pool = FDefaultPool::global();
    FAttributes saved;
    EXPECT_TRUE(pool.storeAttributes(saved));
    FDefaultPool reread;
    EXPECT_TRUE(reread.restoreAttributes(saved));
    auto* setup = castTo<PStudioSetup>(
        reread.getObject(PStudio::kSettingsSet, PStudio::kSettingsDeviceList, PStudioSetup::kClassName, 0));
    return setup ? itemsOf(*setup) : Items{"<none>"};
}

void storeSetup(const Items& names)
{
    auto* setup = new PStudioSetup;
    for (const std::string& text : names) {
        const auto slash = text.find('/');
        setup->addItem(text.substr(0, slash).c_str(), text.substr(slash + 1).c_str());
    }
    ASSERT_TRUE(
        FDefaultPool::global().setObject(PStudio::kSettingsSet, PStudio::kSettingsDeviceList,
                                         Orvantide::IPtr<CmObject>::adopt(setup), 0));
}

std::vector<std::string> storedIDs(FAttributes& attributes)
{
    std::vector<std::string> ids;
    (void)attributes.rewindList(PStudio::kStoredDevices);
    FString id;
    while (attributes.getNextListString(PStudio::kStoredDevices, id))
        ids.emplace_back(id.getText());
    return ids;
}

// The entry as a project file would carry it: written as XML and read back.
void throughXml(const FAttributes& source, FAttributes& target)
{
    FMemoryStream stream;
    {
        FAttributesXmlArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeAttributes("Devices", source));
    }
    (void)stream.seek(0, FEndianStream::kSeekSet);
    FAttributesXmlArchive reader(&stream, false);
    ASSERT_TRUE(reader.readAttributes("Devices", target)) << reader.getErrorText();
}

// The binary project form: count, then per entry an ID and a length-prefixed block.
struct BinaryEntry {
    std::string id;
    int32_t setting;
};

// swap 1: written big-endian, as a chunk file holds it.
FMemoryStream binaryDevices(const std::vector<BinaryEntry>& entries, int16_t swap = 0)
{
    FMemoryStream stream;
    stream.setSwap(swap);
    EXPECT_TRUE(stream.writeInt32(static_cast<int32_t>(entries.size())));
    for (const BinaryEntry& entry : entries) {
        EXPECT_TRUE(FString(entry.id.c_str()).writeToStream(stream));
        EXPECT_TRUE(stream.writeInt32(4));
        EXPECT_TRUE(stream.writeInt32(entry.setting));
    }
    (void)stream.seek(0, FEndianStream::kSeekSet);
    return stream;
}

bool readBinary(PStudio& studio, FMemoryStream& stream)
{
    (void)stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    return studio.readProjectDevicesBinary(archive);
}

} // namespace

// ---- the studio setup in the global settings

TEST(StudioSetupStore, StoresEveryDeviceExceptFixedAndUnstoredOnes)
{
    struct Case {
        int32_t flags;
        bool stored;
    };
    const Case cases[] = {{0, true},
                          {PDeviceNode::kProjectDevice, true},
                          {PDeviceNode::kHidden, true},
                          {PDeviceNode::kFixed, false},
                          {PDeviceNode::kNotStored, false},
                          {PDeviceNode::kFixed | PDeviceNode::kNotStored, false}};
    for (const Case& c : cases) {
        StudioFixture f;
        PStudio studio(&f.registry);
        TestDevice* device = f.add(studio, "Synth", c.flags);
        ASSERT_TRUE(studio.storeDevices());
        EXPECT_EQ(storedItems(), c.stored ? Items{"Device Class/Synth"} : Items{}) << std::hex << c.flags;
        EXPECT_EQ(device->m_driverCommits, 1) << "every device commits its driver settings";
    }
}

TEST(StudioSetupStore, RestoresTheStoredDevicesInOrder)
{
    StudioFixture f;
    storeSetup({"Device Class/Synth", "Remote/Surface", "Device Class/Synth"});
    PStudio studio(&f.registry);
    studio.restoreDevices();
    ASSERT_EQ(studio.countDevices(), 3);
    EXPECT_STREQ(studio.getDeviceAt(1)->getCategory(), "Remote");
    EXPECT_EQ(studio.getDeviceAt(2)->getDeviceName(), "Synth 2");
    ASSERT_TRUE(studio.storeDevices());
    EXPECT_EQ(storedItems(), (Items{"Device Class/Synth", "Remote/Surface", "Device Class/Synth"}));
}

TEST(StudioSetupStore, EmptyOrAbsentListsRestoreNothing)
{
    StudioFixture f;
    PStudio studio(&f.registry);
    studio.restoreDevices();
    EXPECT_EQ(studio.countDevices(), 0);
    storeSetup({});
    studio.restoreDevices();
    EXPECT_EQ(studio.countDevices(), 0);
}

TEST(StudioSetupStore, ShiftAtStartKeepsTheStoredListForTheNextStart)
{
    StudioFixture f;
    storeSetup({"Device Class/Synth", "Remote/Surface"});
    f.host.modifiers = IStudioHost::kModifierShift;
    {
        PStudio studio(&f.registry);
        studio.restoreDevices();
        EXPECT_EQ(studio.countDevices(), 0);
        f.add(studio, "Extra", 0);
        ASSERT_TRUE(studio.storeDevices());
    }
    EXPECT_EQ(storedItems(), (Items{"Device Class/Extra", "Device Class/Synth", "Remote/Surface"}));

    // Shift plus another modifier is no request to skip.
    f.host.modifiers = IStudioHost::kModifierShift | 2;
    storeSetup({"Device Class/Synth"});
    PStudio studio(&f.registry);
    studio.restoreDevices();
    EXPECT_EQ(studio.countDevices(), 1);
}

TEST(StudioSetupStore, ItemsOfMissingClassesAreCarriedOverWithoutDoubling)
{
    StudioFixture f;
    storeSetup({"Device Class/Synth", "Device Class/Gone", "Remote/Surface"});
    PStudio studio(&f.registry);
    studio.restoreDevices();
    EXPECT_EQ(studio.countDevices(), 2);
    EXPECT_EQ(itemsOf(studio.getUnrestoredItems()), (Items{"Device Class/Gone"}));
    ASSERT_TRUE(studio.storeDevices());
    EXPECT_EQ(storedItems(), (Items{"Device Class/Synth", "Remote/Surface", "Device Class/Gone"}));

    // The class came back during the run and the user added one: stored once.
    f.add(studio, "Gone");
    ASSERT_TRUE(studio.storeDevices());
    EXPECT_EQ(storedItems(), (Items{"Device Class/Synth", "Remote/Surface", "Device Class/Gone"}));
}

TEST(StudioSetupForm, ReadsTheOlderBinaryListOfClassNames)
{
    FMemoryStream stream;
    {
        CmLinkedList list;
        (void)list.setOwnership(CmContainer::kOwned);
        for (const char* name : {"Synth", "Transport", "Mixer"})
            ASSERT_TRUE(list.add(new CmString(name)));
        ASSERT_TRUE(list.add(new CmLinkedList)); // not a text: ignored
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&list));
    }
    (void)stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&stream, false);
    PStudioSetup setup;
    EXPECT_TRUE(setup.readObject(reader));
    EXPECT_EQ(itemsOf(setup), (Items{"Device Class/Synth", "Device Class/Transport", "Device Class/Mixer"}));
}

TEST(StudioSetupForm, CopiesOwnTheirItems)
{
    auto* setup = new PStudioSetup;
    setup->addItem("Remote", "Surface");
    CmObject* copy = setup->clone();
    setup->releaseReference();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(itemsOf(*castTo<PStudioSetup>(copy)), (Items{"Remote/Surface"}));
    copy->releaseReference();
}

// ---- project devices

TEST(ProjectDevices, AttributeFormRoundTrips)
{
    StudioFixture f;
    FAttributes written;
    {
        PStudio studio(&f.registry);
        f.add(studio, "Plain")->m_setting = 1;
        f.add(studio, "Mixer", PDeviceNode::kProjectDevice)->m_setting = 42;
        f.add(studio, "Broken", PDeviceNode::kProjectDevice | PDeviceNode::kActivationFailed)->m_setting = 5;
        f.add(studio, "Refuses", PDeviceNode::kProjectDevice)->m_storeOk = false;
        f.add(studio, "Remote", PDeviceNode::kProjectDevice)->m_setting = 7;
        ASSERT_TRUE(studio.writeProjectDevices(written));
    }
    FAttributes entry;
    throughXml(written, entry);
    EXPECT_EQ(storedIDs(entry), (std::vector<std::string>{"Mixer", "Remote"}));

    PStudio studio(&f.registry);
    TestDevice* mixer = f.add(studio, "Mixer", PDeviceNode::kProjectDevice);
    TestDevice* plain = f.add(studio, "Plain");
    EXPECT_TRUE(studio.readProjectDevices(entry));
    EXPECT_EQ(mixer->m_setting, 42);
    EXPECT_EQ(plain->m_setting, 0);
    // "Remote" is not in this studio: its settings wait for it.
    ASSERT_EQ(studio.countMissingDevices(), 1);
    EXPECT_EQ(std::string(studio.getMissingDeviceAt(0)->getDeviceID().getText()), "Remote");

    studio.activate();
    TestDevice* remote = f.add(studio, "Remote", PDeviceNode::kProjectDevice);
    EXPECT_EQ(remote->m_setting, 7);
    EXPECT_EQ(studio.countMissingDevices(), 0);
    studio.deactivate();
}

// The port registry's project part, as a fake: writes one descriptor, remembers what it read.
struct FakePortData : IProjectPortData {
    FakePortData() { previous = setProjectPortData(this); }
    ~FakePortData() { (void)setProjectPortData(previous); }
    void writeDescriptors(FAttributes& attributes) override
    {
        (void)attributes.addListString("PortDescriptors", "O|Synth|Out 1");
    }
    void readDescriptors(FAttributes& attributes) override
    {
        read.clear();
        FString text;
        while (attributes.getNextListString("PortDescriptors", text))
            read.emplace_back(text.getText());
    }
    void clearDescriptors() override { ++clears; }
    IProjectPortData* previous = nullptr;
    std::vector<std::string> read;
    int32_t clears = 0;
};

TEST(ProjectDevices, TheEntryCarriesThePortRegistrysPart)
{
    StudioFixture f;
    FakePortData ports;
    FAttributes written;
    {
        PStudio studio(&f.registry);
        f.add(studio, "Mixer", PDeviceNode::kProjectDevice)->m_setting = 42;
        ASSERT_TRUE(studio.writeProjectDevices(written));
    }
    FAttributes entry;
    throughXml(written, entry);
    PStudio studio(&f.registry);
    TestDevice* mixer = f.add(studio, "Mixer", PDeviceNode::kProjectDevice);
    EXPECT_TRUE(studio.readProjectDevices(entry));
    EXPECT_EQ(mixer->m_setting, 42);
    EXPECT_EQ(ports.read, (std::vector<std::string>{"O|Synth|Out 1"}));
    studio.resetProjectDevices();
    EXPECT_EQ(ports.clears, 1);
}

TEST(ProjectDevices, MissingDevicesAreWrittenBackUnchanged)
{
    StudioFixture f;
    FAttributes entry;
    {
        PStudio studio(&f.registry);
        f.add(studio, "Away", PDeviceNode::kProjectDevice)->m_setting = 99;
        ASSERT_TRUE(studio.writeProjectDevices(entry));
    }
    PStudio studio(&f.registry);
    f.add(studio, "Here", PDeviceNode::kProjectDevice)->m_setting = 3;
    EXPECT_TRUE(studio.readProjectDevices(entry));
    FAttributes saved;
    ASSERT_TRUE(studio.writeProjectDevices(saved));
    EXPECT_EQ(storedIDs(saved), (std::vector<std::string>{"Here", "Away"}));
    FAttributes* away = saved.getAttributes("Away");
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(away->getInt64Value("Setting"), 99);
}

TEST(ProjectDevices, RepeatedIDsBecomeMissingRecords)
{
    StudioFixture f;
    FAttributes entry;
    auto* set = new FAttributes;
    set->setInt64("Setting", 11);
    entry.setObject("Mixer", Orvantide::IPtr<CmObject>::adopt(set));
    (void)entry.addListString(PStudio::kStoredDevices, "Mixer");
    (void)entry.addListString(PStudio::kStoredDevices, "Mixer");

    PStudio studio(&f.registry);
    TestDevice* mixer = f.add(studio, "Mixer", PDeviceNode::kProjectDevice);
    EXPECT_TRUE(studio.readProjectDevices(entry));
    EXPECT_EQ(mixer->m_setting, 11);
    EXPECT_EQ(studio.countMissingDevices(), 1);
}

TEST(ProjectDevices, AFailedRestoreIsReportedAndTheOthersStillRestore)
{
    StudioFixture f;
    FAttributes entry;
    entry.setObject("Bad",
                    Orvantide::IPtr<CmObject>::adopt(new FAttributes)); // no "Setting": the device refuses it
    auto* good = new FAttributes;
    good->setInt64("Setting", 8);
    entry.setObject("Good", Orvantide::IPtr<CmObject>::adopt(good));
    for (const char* id : {"Bad", "Good"})
        (void)entry.addListString(PStudio::kStoredDevices, id);

    PStudio studio(&f.registry);
    f.add(studio, "Bad", PDeviceNode::kProjectDevice);
    TestDevice* second = f.add(studio, "Good", PDeviceNode::kProjectDevice);
    EXPECT_FALSE(studio.readProjectDevices(entry));
    EXPECT_EQ(second->m_setting, 8);
}

TEST(ProjectDevices, BinaryFormRestoresAndKeepsMissingDevicesAcrossASave)
{
    StudioFixture f;
    FMemoryStream stream = binaryDevices({{"Mixer", 21}, {"Gone", 34}, {"Plain", 55}});
    FAttributes saved;
    {
        PStudio studio(&f.registry);
        TestDevice* mixer = f.add(studio, "Mixer", PDeviceNode::kProjectDevice);
        TestDevice* plain = f.add(studio, "Plain");
        EXPECT_TRUE(readBinary(studio, stream));
        EXPECT_EQ(mixer->m_setting, 21);
        EXPECT_EQ(plain->m_setting, 0) << "a device without the project flag is left alone";
        ASSERT_EQ(studio.countMissingDevices(), 1);
        EXPECT_TRUE(studio.getMissingDeviceAt(0)->hasData());
        ASSERT_TRUE(studio.writeProjectDevices(saved));
    }
    EXPECT_EQ(storedIDs(saved), (std::vector<std::string>{"Mixer", "Gone"}));

    // The saved project, opened in a studio that has the device again.
    FAttributes reopened;
    throughXml(saved, reopened);
    PStudio studio(&f.registry);
    TestDevice* gone = f.add(studio, "Gone", PDeviceNode::kProjectDevice);
    EXPECT_TRUE(studio.readProjectDevices(reopened));
    EXPECT_EQ(gone->m_setting, 34);
    // And in one that lacks both: written back again, and still good for the device.
    PStudio other(&f.registry);
    EXPECT_TRUE(other.readProjectDevices(saved));
    FAttributes again;
    ASSERT_TRUE(other.writeProjectDevices(again));
    EXPECT_EQ(storedIDs(again), (std::vector<std::string>{"Mixer", "Gone"}));
    PStudio third(&f.registry);
    TestDevice* back = f.add(third, "Gone", PDeviceNode::kProjectDevice);
    EXPECT_TRUE(third.readProjectDevices(again));
    EXPECT_EQ(back->m_setting, 34);
}

TEST(ProjectDevices, DeviceBytesAreReadInTheByteOrderOfTheBinaryForm)
{
    StudioFixture f;
    FMemoryStream stream = binaryDevices({{"Mixer", 21}, {"Gone", 34}, {"Late", 55}}, 1);
    FAttributes saved;
    {
        PStudio studio(&f.registry);
        TestDevice* mixer = f.add(studio, "Mixer", PDeviceNode::kProjectDevice);
        EXPECT_TRUE(readBinary(studio, stream));
        EXPECT_EQ(mixer->m_setting, 21);
        ASSERT_EQ(studio.countMissingDevices(), 2);
        // A missing device added while the studio runs gets its bytes in their own order.
        studio.activate();
        TestDevice* late = f.add(studio, "Late", PDeviceNode::kProjectDevice);
        EXPECT_EQ(late->m_setting, 55);
        ASSERT_TRUE(studio.writeProjectDevices(saved));
        studio.deactivate();
    }
    // Kept bytes written back keep their order through the project's attribute form.
    FAttributes reopened;
    throughXml(saved, reopened);
    PStudio studio(&f.registry);
    TestDevice* gone = f.add(studio, "Gone", PDeviceNode::kProjectDevice);
    EXPECT_TRUE(studio.readProjectDevices(reopened));
    EXPECT_EQ(gone->m_setting, 34);
}

TEST(ProjectDevices, BinaryRecordsRunningPastTheStreamAreRefused)
{
    StudioFixture f;
    FMemoryStream good = binaryDevices({{"Mixer", 21}, {"Gone", 34}});
    const int64_t size = good.getSize();
    for (int64_t cut = 0; cut < size; ++cut) {
        FMemoryStream part;
        ASSERT_EQ(part.write(good.getData(), cut), cut);
        PStudio studio(&f.registry);
        f.add(studio, "Mixer", PDeviceNode::kProjectDevice);
        EXPECT_FALSE(readBinary(studio, part)) << "cut at " << cut;
    }

    struct Hostile {
        const char* what;
        int32_t count;
        int32_t idLength;
        int32_t dataLength;
    };
    const Hostile cases[] = {{"negative count", -1, 2, 0},
                             {"huge data length", 1, 2, 0x7FFFFFFF},
                             {"negative data length", 1, 2, -4},
                             {"huge ID length", 1, 0x7FFFFFF0, 4}};
    for (const Hostile& c : cases) {
        FMemoryStream stream;
        ASSERT_TRUE(stream.writeInt32(c.count));
        ASSERT_TRUE(stream.writeInt32(c.idLength));
        ASSERT_EQ(stream.write("A", 2), 2);
        ASSERT_TRUE(stream.writeInt32(c.dataLength));
        ASSERT_TRUE(stream.writeInt32(1));
        PStudio studio(&f.registry);
        EXPECT_FALSE(readBinary(studio, stream)) << c.what;
        EXPECT_EQ(studio.countMissingDevices(), 0) << c.what;
    }
}

TEST(ProjectDevices, ADeviceThatRefusesItsBytesStopsTheBinaryRead)
{
    StudioFixture f;
    FMemoryStream stream;
    ASSERT_TRUE(stream.writeInt32(2));
    ASSERT_TRUE(FString("Mixer").writeToStream(stream));
    ASSERT_TRUE(stream.writeInt32(2)); // too short for the device's four bytes
    ASSERT_EQ(stream.write("xx", 2), 2);
    ASSERT_TRUE(FString("Later").writeToStream(stream));
    ASSERT_TRUE(stream.writeInt32(4));
    ASSERT_TRUE(stream.writeInt32(9));

    PStudio studio(&f.registry);
    f.add(studio, "Mixer", PDeviceNode::kProjectDevice);
    TestDevice* later = f.add(studio, "Later", PDeviceNode::kProjectDevice);
    later->m_setting = 1;
    EXPECT_FALSE(readBinary(studio, stream));
    EXPECT_EQ(later->m_setting, 1);
}

TEST(ProjectDevices, ResetForgetsMissingDevices)
{
    StudioFixture f;
    FMemoryStream stream = binaryDevices({{"Gone", 34}});
    PStudio studio(&f.registry);
    EXPECT_TRUE(readBinary(studio, stream));
    EXPECT_EQ(studio.countMissingDevices(), 1);
    studio.resetProjectDevices();
    EXPECT_EQ(studio.countMissingDevices(), 0);
}

TEST(ProjectDevices, ModifiedStateCountsFlaggedDevicesOnly)
{
    struct Case {
        int32_t flags;
        bool counts;
    };
    const Case cases[] = {{0, false},
                          {PDeviceNode::kProjectDevice, true},
                          {PDeviceNode::kCountsForModified, true},
                          {PDeviceNode::kHidden, false}};
    for (const Case& c : cases) {
        StudioFixture f;
        PStudio studio(&f.registry);
        TestDevice* device = f.add(studio, "D", c.flags);
        EXPECT_FALSE(studio.isModified());
        device->setChanged();
        EXPECT_EQ(studio.isModified(), c.counts) << std::hex << c.flags;
        studio.clearModified();
        EXPECT_EQ(device->isChanged(), !c.counts) << std::hex << c.flags;
    }
}

TEST(MissingDeviceData, AppliesOnlyToItsOwnID)
{
    auto* set = new FAttributes;
    set->setInt64("Setting", 6);
    PMissingDeviceData record("Mixer", set);
    set->releaseReference();
    auto* other = new TestDevice("Other", "Other");
    auto* mixer = new TestDevice("Mixer", "Mixer");
    EXPECT_FALSE(record.applyTo(other));
    EXPECT_TRUE(record.applyTo(mixer));
    EXPECT_EQ(mixer->m_setting, 6);
    PMissingDeviceData copy(record);
    EXPECT_EQ(copy.getAttributes(), record.getAttributes());
    other->releaseReference();
    mixer->releaseReference();
}

}  // namespace studiosetup_test
