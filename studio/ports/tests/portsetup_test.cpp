#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/archive/fattributes.h"
#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmstring.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fsettingsfile.h"
#include "studio/ports/pportdescriptorlist.h"
#include "studio/ports/pportidmapping.h"
#include "studio/ports/tests/portsetupfixtures.h"

namespace portsetup_test {

namespace {

using PortSetupDocument = PortSetupTest;
using ProjectDescriptors = PortSetupTest;
using StoredPortLists = PortSetupTest;

std::string documentPath()
{
    return settingsFilePath(PPortSetup::kDocumentName);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string textOf(const FAttributes* attributes, const char* name)
{
    const char* text = attributes ? attributes->getText(name) : nullptr;
    return text ? text : "<none>";
}

const PPortIDMapping* mappingAt(int32_t index)
{
    return castTo<PPortIDMapping>(PPortRegistry::instance()->getMappings().at(index));
}

// A sub-list entry of the given values (name, text pairs; a null text is left out).
Orvantide::IPtr<FAttributes> entry(std::initializer_list<std::pair<const char*, const char*>> values)
{
    auto attributes = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    for (const auto& [name, text] : values)
        if (text)
            attributes->setText(name, text);
    return attributes;
}

} // namespace

TEST_F(PortSetupDocument, SettingsAndMappingsRoundTripThroughTheDocument)
{
    DevicePtr card = makeDevice("Card");
    TestPortPtr renamed = makePort(card.get(), "In 1", false, "midi", "system");
    TestPortPtr hidden = makePort(card.get(), "In 2", false, "midi", "system");
    TestPortPtr plain = makePort(card.get(), "In 3", false, "midi", "system");
    TestPortPtr notSystem = makePort(card.get(), "In 4", false, "midi", "extern");
    for (PPort* port : {renamed.get(), hidden.get(), plain.get(), notSystem.get()})
        ASSERT_TRUE(registry().registerPort(port));
    renamed->setUserName("Keyboard");
    hidden->setShown(false);
    notSystem->setUserName("Never Stored");
    ASSERT_TRUE(setup().setMapping("I|Gone|Out", "I|Card|In 1"));
    ASSERT_TRUE(setup().setMapping("O|Gone|In", "O|Card|Out"));

    ASSERT_TRUE(setup().saveSetup());
    const std::string saved = readFile(documentPath());
    EXPECT_NE(saved.find("PortSetup"), std::string::npos);

    // The next run starts empty and reads the document.
    for (PPort* port : {renamed.get(), hidden.get(), plain.get(), notSystem.get()})
        ASSERT_TRUE(registry().unregisterPort(port));
    reset();
    ASSERT_TRUE(setup().loadSetup());

    struct Expected {
        const char* id;
        const char* userName;
        bool hidden;
    };
    const Expected settings[] = {
        {"I|Card|In 1", "Keyboard", false},
        {"I|Card|In 2", "<none>", true},
        {"I|Card|In 3", "<none>", false},
    };
    for (const Expected& e : settings) {
        const FAttributes* stored = registry().findPortSettings(e.id);
        ASSERT_NE(stored, nullptr) << e.id;
        EXPECT_EQ(textOf(stored, "UserName"), e.userName) << e.id;
        EXPECT_EQ(stored->contains("Hidden"), e.hidden) << e.id;
    }
    EXPECT_EQ(registry().findPortSettings("I|Card|In 4"), nullptr) << "only system ports are kept";
    ASSERT_EQ(registry().getMappings().count(), 2);
    EXPECT_STREQ(mappingAt(0)->getSourceID().getText(), "I|Gone|Out");
    EXPECT_STREQ(mappingAt(0)->getDestinationID().getText(), "I|Card|In 1");
    EXPECT_STREQ(mappingAt(1)->getDestinationID().getText(), "O|Card|Out");

    // A port registering again gets its settings back.
    TestPortPtr again = makePort(card.get(), "In 1", false, "midi", "system");
    TestPortPtr againHidden = makePort(card.get(), "In 2", false, "midi", "system");
    ASSERT_TRUE(registry().registerPort(again.get()));
    ASSERT_TRUE(registry().registerPort(againHidden.get()));
    EXPECT_STREQ(again->getUserName().getText(), "Keyboard");
    EXPECT_FALSE(againHidden->isShown());

    // Saving what was read writes the same document.
    ASSERT_TRUE(registry().unregisterPort(again.get()));
    ASSERT_TRUE(registry().unregisterPort(againHidden.get()));
    ASSERT_TRUE(setup().saveSetup());
    EXPECT_EQ(readFile(documentPath()), saved);
}

TEST_F(PortSetupDocument, AnEmptySetupDeletesTheDocument)
{
    ASSERT_TRUE(setup().setMapping("I|Gone|Out", "I|Card|In 1"));
    ASSERT_TRUE(setup().saveSetup());
    ASSERT_TRUE(settingsFileExists(PPortSetup::kDocumentName));

    reset();
    // An entry that holds nothing is not worth a document either.
    (void)registry().getPortSettings().add(new FAttributes);
    EXPECT_TRUE(setup().saveSetup());
    EXPECT_FALSE(settingsFileExists(PPortSetup::kDocumentName));
    EXPECT_TRUE(setup().saveSetup()) << "nothing to delete is no failure";
    EXPECT_FALSE(setup().loadSetup());
}

TEST_F(PortSetupDocument, ATruncatedDocumentIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(setup().setMapping("I|Gone|Out", "I|Card|In 1"));
    (void)registry().portSettingsFor("I|Card|In 1")->setText("UserName", "Keyboard");
    ASSERT_TRUE(setup().saveSetup());
    const std::string good = readFile(documentPath());
    const size_t end = good.rfind('>');
    ASSERT_NE(end, std::string::npos);

    // What this run holds stays when a document cannot be read.
    reset();
    ASSERT_TRUE(setup().setMapping("I|Kept|Out", "I|Kept|In"));
    for (size_t cut = 0; cut < end; ++cut) {
        writeFile(documentPath(), good.substr(0, cut));
        EXPECT_FALSE(setup().loadSetup()) << "cut at " << cut;
        ASSERT_EQ(registry().getMappings().count(), 1) << "cut at " << cut;
        ASSERT_STREQ(mappingAt(0)->getSourceID().getText(), "I|Kept|Out");
        ASSERT_EQ(registry().getPortSettings().count(), 0) << "cut at " << cut;
    }
    writeFile(documentPath(), good);
    EXPECT_TRUE(setup().loadSetup());
    EXPECT_EQ(textOf(registry().findPortSettings("I|Card|In 1"), "UserName"), "Keyboard");
}

TEST_F(PortSetupDocument, UnusableEntriesAreSkipped)
{
    auto* document = new FAttributes;
    (void)document->addToSubList(PPortSetup::kSettingsList,
                                 entry({{"ID", "I|Card|In 1"}, {"UserName", "Keys"}}));
    (void)document->addToSubList(PPortSetup::kSettingsList, entry({{"UserName", "No ID"}}));
    (void)document->addToSubList(PPortSetup::kSettingsList,
                                 Orvantide::IPtr<CmObject>::adopt(new CmString("not attributes")));
    (void)document->addToSubList(PPortSetup::kSettingsList,
                                 entry({{"ID", "I|Card|In 1"}, {"UserName", "Twice"}}));
    (void)document->addToSubList(PPortSetup::kSettingsList, entry({{"ID", "I|Card|In 2"}}));
    (void)document->addToSubList(PPortSetup::kMappingsList, entry({{"SourceID", "I|A|1"}}));
    (void)document->addToSubList(PPortSetup::kMappingsList, entry({{"SourceID", ""}, {"DestID", "I|B|1"}}));
    (void)document->addToSubList(PPortSetup::kMappingsList,
                                 Orvantide::IPtr<CmObject>::adopt(new CmString("not attributes")));
    (void)document->addToSubList(PPortSetup::kMappingsList,
                                 entry({{"SourceID", "I|A|2"}, {"DestID", "I|B|2"}}));
    // An older document may repeat a source: the later entry is the newer choice.
    (void)document->addToSubList(PPortSetup::kMappingsList,
                                 entry({{"SourceID", "I|A|2"}, {"DestID", "I|B|3"}}));

    setup().restoreSetup(*document);
    document->releaseReference();

    EXPECT_EQ(registry().getPortSettings().count(), 2);
    EXPECT_EQ(textOf(registry().findPortSettings("I|Card|In 1"), "UserName"), "Keys");
    EXPECT_NE(registry().findPortSettings("I|Card|In 2"), nullptr);
    ASSERT_EQ(registry().getMappings().count(), 1);
    EXPECT_STREQ(setup().findMapping("I|A|2"), "I|B|3");

    // Values of the wrong kind under the list names are no lists at all.
    auto* odd = new FAttributes;
    odd->setText(PPortSetup::kSettingsList, "text");
    odd->setInt64(PPortSetup::kMappingsList, 7);
    setup().restoreSetup(*odd);
    odd->releaseReference();
    EXPECT_EQ(registry().getPortSettings().count(), 0);
    EXPECT_EQ(registry().getMappings().count(), 0);
}

TEST_F(PortSetupDocument, ADocumentOfAnotherRootIsRefused)
{
    auto other = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)other->addToSubList(PPortSetup::kMappingsList, entry({{"SourceID", "I|A|1"}, {"DestID", "I|B|1"}}));
    ASSERT_TRUE(saveSettingsAttributes(PPortSetup::kDocumentName, "Defaults", *other, false));
    EXPECT_FALSE(setup().loadSetup());
    EXPECT_EQ(registry().getMappings().count(), 0);
}

TEST_F(ProjectDescriptors, ConnectedPortsTravelWithTheProject)
{
    DevicePtr card = makeDevice("Card");
    TestPortPtr connected = makePort(card.get(), "Out 1", false, "audio", "system");
    connected->m_systemName = "System Out 1";
    connected->m_role = "Main L";
    TestPortPtr idle = makePort(card.get(), "Out 2", false, "audio", "system");
    TestPortPtr merged = makePort(card.get(), "Merged", false, "midi", "merged");
    for (PPort* port : {connected.get(), idle.get(), merged.get()})
        ASSERT_TRUE(registry().registerPort(port));
    DevicePtr track = makeDevice("Track");
    TestPortPtr trackIn = makePort(track.get(), "In", true, "audio", "track");
    TestPortPtr trackMidi = makePort(track.get(), "MIDI In", true, "midi", "track");
    ASSERT_TRUE(registry().registerPort(trackIn.get()));
    ASSERT_TRUE(trackIn->connect(connected.get()));
    ASSERT_TRUE(trackMidi->connect(merged.get()));
    addDescriptor("I|Gone|Out");
    PPort* alias = setup().findPortByID("I|Gone|Out", true);
    ASSERT_TRUE(trackMidi->connect(alias));

    auto* project = new FAttributes;
    setup().writeDescriptors(*project);
    // The connected card port and the registered track port; no merged port, no alias.
    EXPECT_EQ(project->getListCount(PPortSetup::kDescriptorsList), 2);

    setup().clearDescriptors();
    EXPECT_EQ(setup().getDescriptors(), nullptr);
    setup().readDescriptors(*project);
    project->releaseReference();
    ASSERT_NE(setup().getDescriptors(), nullptr);
    ASSERT_EQ(setup().getDescriptors()->count(), 2);
    const PPortDescriptor* read = setup().getDescriptors()->findByID("I|Card|Out 1");
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->getType().getText(), "audio");
    EXPECT_STREQ(read->getSubtype().getText(), "system");
    EXPECT_STREQ(read->getSystemName().getText(), "System Out 1");
    EXPECT_STREQ(read->getRole().getText(), "Main L");
    EXPECT_NE(setup().getDescriptors()->findByID("O|Track|In"), nullptr);
    (void)trackMidi->disconnectAll();
}

TEST_F(ProjectDescriptors, ReadingStopsAtTheFirstUnreadableEntry)
{
    auto project = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    (void)project->addToSubList(PPortSetup::kDescriptorsList, entry({{"ID", "I|A|1"}, {"Type", "midi"}}));
    (void)project->addToSubList(PPortSetup::kDescriptorsList, entry({{"Type", "midi"}}));
    (void)project->addToSubList(PPortSetup::kDescriptorsList, entry({{"ID", "I|A|3"}}));
    addDescriptor("I|Earlier|Project");
    setup().readDescriptors(*project);
    ASSERT_NE(setup().getDescriptors(), nullptr);
    EXPECT_EQ(setup().getDescriptors()->count(), 1);
    EXPECT_NE(setup().getDescriptors()->findByID("I|A|1"), nullptr);
    EXPECT_EQ(setup().getDescriptors()->findByID("I|Earlier|Project"), nullptr) << "the old list is dropped";

    // Reading the same attributes again gives the same list.
    setup().readDescriptors(*project);
    EXPECT_EQ(setup().getDescriptors()->count(), 1);
    project = nullptr;

    auto* empty = new FAttributes;
    setup().readDescriptors(*empty);
    empty->releaseReference();
    EXPECT_EQ(setup().getDescriptors(), nullptr);
}

TEST_F(StoredPortLists, ChosenPortsComeBackByID)
{
    DevicePtr card = makeDevice("Card");
    TestPortPtr first = makePort(card.get(), "Out 1", true);
    TestPortPtr second = makePort(card.get(), "Out 2", true);
    TestPortPtr hidden = makePort(card.get(), "Out 3", true);
    for (PPort* port : {first.get(), second.get(), hidden.get()})
        ASSERT_TRUE(registry().registerPort(port));

    CmLinkedList chosen;
    for (PPort* port : {second.get(), first.get(), hidden.get()})
        (void)chosen.add(port);
    setup().storePortList(chosen, "PortSetupTest", "Clock");
    hidden->setShown(false);

    CmLinkedList found;
    EXPECT_TRUE(setup().collectStoredPorts(found, "PortSetupTest", "Clock"));
    ASSERT_EQ(found.count(), 2);
    EXPECT_EQ(found.at(0), second.get());
    EXPECT_EQ(found.at(1), first.get());

    // Read twice, the list gives the same ports.
    CmLinkedList again;
    EXPECT_TRUE(setup().collectStoredPorts(again, "PortSetupTest", "Clock"));
    EXPECT_EQ(again.count(), 2);

    CmLinkedList none;
    EXPECT_FALSE(setup().collectStoredPorts(none, "PortSetupTest", "Nothing"));
}

TEST_F(StoredPortLists, TheOlderPairFormNamesOutputs)
{
    DevicePtr card = makeDevice("Card");
    TestPortPtr output = makePort(card.get(), "Port A", true); // carries data out: "O|Card|Port A"
    TestPortPtr input = makePort(card.get(), "Port B", false); // brings data in: "I|Card|Port B"
    ASSERT_TRUE(registry().registerPort(output.get()));
    ASSERT_TRUE(registry().registerPort(input.get()));

    auto* pairs = new CmLinkedList;
    (void)pairs->setOwnership(CmContainer::kOwned);
    for (const char* text : {"Card", "Port A", "Card", "Port B", "Card"}) // a trailing half pair
        (void)pairs->add(new CmString(text));
    ASSERT_TRUE(FDefaultPool::global().setObject("PortSetupTest", "OldForm",
                                                 Orvantide::IPtr<CmObject>::adopt(pairs), 0));

    CmLinkedList found;
    EXPECT_TRUE(setup().collectStoredPorts(found, "PortSetupTest", "OldForm"));
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0), output.get());
}

}  // namespace portsetup_test
