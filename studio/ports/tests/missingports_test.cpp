#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object/fstring.h"
#include "foundation/component/fcomponentregistry.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pportdescriptorlist.h"
#include "studio/ports/pportid.h"
#include "studio/ports/tests/portsetupfixtures.h"
#include "studio/studio/pstudio.h"

namespace missingports_test {

namespace {

using MissingPorts = PortSetupTest;

std::string visibleName(PPort* port)
{
    FString name;
    port->getVisibleName(name);
    return name.getText();
}

std::string idOf(PPort* port)
{
    FString id;
    return port && port->getFullName(id) ? id.getText() : "";
}

// A track-like port of a device that stays: it takes data into its device, so its partner is a port
// that brings data into the program ("I|...").
struct Track {
    DevicePtr device = makeDevice("Track 1");
    TestPortPtr port = makePort(device.get(), "In", true, "midi", "track");
    Track() { (void)PPortRegistry::instance()->registerPort(port.get()); }
};

class RecordingDialog : public IMissingPortsDialog {
public:
    void runMissingPorts(const CmArray& aliases) override
    {
        ++runs;
        for (int32_t i = 0; i < aliases.count(); ++i)
            ids.push_back(idOf(static_cast<PPort*>(aliases.at(i))));
    }
    int runs = 0;
    std::vector<std::string> ids;
};

} // namespace

TEST_F(MissingPorts, LookupByIDMakesAnAliasOnlyFromTheProjectsDescriptor)
{
    const char* id = "I|Synth|Out 1";
    EXPECT_EQ(setup().findPortByID(id, true), nullptr) << "no descriptor: no alias";
    EXPECT_EQ(registry().getAliasCount(), 0);

    addDescriptor(id);
    EXPECT_EQ(setup().findPortByID(id, false), nullptr) << "without create nothing is made";
    PPort* alias = setup().findPortByID(id, true);
    ASSERT_NE(alias, nullptr);
    EXPECT_NE(castTo<PAliasPort>(alias), nullptr);
    EXPECT_EQ(idOf(alias), id);
    EXPECT_EQ(visibleName(alias).rfind("Missing: ", 0), 0u) << visibleName(alias);
    EXPECT_TRUE(alias->hasFlag(PPort::kRegistered));
    EXPECT_EQ(registry().findAliasByID(id), alias);
    // A second lookup finds the alias itself rather than making another.
    EXPECT_EQ(setup().findPortByID(id, true), alias);
    EXPECT_EQ(registry().getAliasCount(), 1);
    EXPECT_EQ(setup().findPortByID("", true), nullptr);
}

TEST_F(MissingPorts, TheDescriptorPicksTheMatchingPortWithFewestConnections)
{
    // Two live ports of other devices answer the missing port's name.
    DevicePtr a = makeDevice("Interface A");
    DevicePtr b = makeDevice("Interface B");
    TestPortPtr first = makePort(a.get(), "Out 1", false);
    TestPortPtr second = makePort(b.get(), "Out 1", false);
    ASSERT_TRUE(registry().registerPort(first.get()));
    ASSERT_TRUE(registry().registerPort(second.get()));
    addDescriptor("I|Gone|Out 1");

    EXPECT_EQ(setup().findPortByID("I|Gone|Out 1", true), first.get()) << "equal counts: first registered";
    Track track;
    ASSERT_TRUE(track.port->connect(first.get()));
    EXPECT_EQ(setup().findPortByID("I|Gone|Out 1", true), second.get()) << "fewer connections wins";
    EXPECT_EQ(registry().getAliasCount(), 0);
}

TEST_F(MissingPorts, TheNewestMappingOfASourceIsTheOneThatCounts)
{
    DevicePtr device = makeDevice("Live");
    TestPortPtr older = makePort(device.get(), "Old Choice", false);
    TestPortPtr newer = makePort(device.get(), "New Choice", false);
    const char* source = "I|Gone|Out";

    struct Case {
        bool olderLive;
        bool newerLive;
        PPort* expected;
        const char* why;
    };
    const Case cases[] = {
        {true, true, newer.get(), "both live: the newest choice replaces the older"},
        {false, true, newer.get(), "only the newest live"},
        {true, false, nullptr, "the replaced choice is never taken again"},
    };
    for (const Case& c : cases) {
        reset();
        if (c.olderLive) {
            ASSERT_TRUE(registry().registerPort(older.get()));
        }
        if (c.newerLive) {
            ASSERT_TRUE(registry().registerPort(newer.get()));
        }
        ASSERT_TRUE(setup().setMapping(source, idOf(older.get()).c_str()));
        ASSERT_TRUE(setup().setMapping(source, idOf(newer.get()).c_str()));
        EXPECT_EQ(registry().getMappings().count(), 1) << c.why;
        EXPECT_EQ(setup().findPortByID(source, true), c.expected) << c.why;
        (void)registry().unregisterPort(older.get());
        (void)registry().unregisterPort(newer.get());
    }

    // The same pair twice is one mapping; an empty ID none.
    reset();
    EXPECT_TRUE(setup().setMapping(source, "I|Live|New Choice"));
    EXPECT_TRUE(setup().setMapping(source, "I|Live|New Choice"));
    EXPECT_FALSE(setup().setMapping("", "I|Live|New Choice"));
    EXPECT_FALSE(setup().setMapping(source, ""));
    EXPECT_EQ(registry().getMappings().count(), 1);
}

TEST_F(MissingPorts, AMappingWhoseDestinationIsMissingFallsBackToTheDescriptor)
{
    addDescriptor("I|Gone|Out");
    ASSERT_TRUE(setup().setMapping("I|Gone|Out", "I|Also Gone|Out"));
    PPort* found = setup().findPortByID("I|Gone|Out", true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(idOf(found), "I|Gone|Out") << "an alias of the missing port itself";
}

TEST_F(MissingPorts, ConnectingToAnAddress)
{
    DevicePtr live = makeDevice("Live");
    TestPortPtr out = makePort(live.get(), "Out", false);
    ASSERT_TRUE(registry().registerPort(out.get()));

    struct Case {
        PConnDesc address;
        bool create;
        bool answer;
        const char* partnerID; // empty: no partner
        int32_t aliases;
    };
    const Case cases[] = {
        {PConnDesc("Live"), true, true, "", 0}, // another kind: nothing to do
        {PConnDesc("", ""), true, true, "", 0}, // a stored "no partner"
        {PConnDesc("Live", "Out"), false, true, "I|Live|Out", 0},
        {PConnDesc("Gone", "Out"), false, false, "", 0},
        {PConnDesc("Gone", "Out"), true, true, "I|Gone|Out", 1}, // an alias holds the connection
    };
    for (const Case& c : cases) {
        Track track;
        EXPECT_EQ(setup().connectToAddress(track.port.get(), c.address, c.create), c.answer)
            << c.address.getFirstName().getText() << "|" << c.address.getSecondName().getText();
        EXPECT_EQ(idOf(track.port->getConnection(0)), c.partnerID);
        EXPECT_EQ(registry().getAliasCount(), c.aliases);
        if (c.aliases) {
            EXPECT_EQ(std::string(registry().getAliasAt(0)->getMediaType()), "midi");
        }
        (void)track.port->disconnectAll();
        reset();
    }
    EXPECT_FALSE(setup().connectToAddress(nullptr, PConnDesc("Live", "Out"), true));

    // Restoring a connection that is already there is no failure and makes no second one.
    Track track;
    ASSERT_TRUE(track.port->connect(out.get()));
    EXPECT_TRUE(setup().connectToAddress(track.port.get(), PConnDesc("Live", "Out"), true));
    EXPECT_EQ(track.port->getConnectionCount(), 1);
    EXPECT_EQ(registry().getAliasCount(), 0);
    (void)track.port->disconnectAll();
}

TEST_F(MissingPorts, TheStudiosDevicesAnswerForPortsTheRegistryDoesNotKnow)
{
    FComponentRegistry components;
    PStudio studio(&components);
    auto* synth = new PDevice("Synth", "Synth");
    ASSERT_TRUE(studio.addDevice(synth, 0));
    // An output of the device, never registered: only the device can name it.
    auto* out = new POutput(synth, "Out");
    ASSERT_TRUE(synth->addOutput(out, false));

    Track track;
    EXPECT_TRUE(setup().connectToAddress(track.port.get(), PConnDesc("Synth", "Out"), false));
    EXPECT_TRUE(track.port->isConnectedTo(out));
    EXPECT_FALSE(setup().connectToAddress(track.port.get(), PConnDesc("Other", "Out"), false));

    // A device below another is named by its path, which only the studio's path lookup resolves.
    auto* module = new PDevice("Module", "Module");
    ASSERT_TRUE(synth->addChild(module));
    auto* moduleOut = new POutput(module, "Out");
    ASSERT_TRUE(module->addOutput(moduleOut, false));
    (void)track.port->disconnectAll();
    EXPECT_TRUE(setup().connectToAddress(track.port.get(), PConnDesc("Synth\\Module", "Out"), false));
    EXPECT_TRUE(track.port->isConnectedTo(moduleOut));
    EXPECT_EQ(registry().getAliasCount(), 0);
    (void)track.port->disconnectAll();
    studio.releaseAll();
}

TEST_F(MissingPorts, AReturningPortTakesTheConnectionsAndTheAliasGoesAfterThePostedCheck)
{
    Track track;
    ASSERT_TRUE(setup().connectToAddress(track.port.get(), PConnDesc("Synth", "Out"), true));
    ASSERT_EQ(registry().getAliasCount(), 1);
    PAliasPort* alias = registry().getAliasAt(0);
    ASSERT_TRUE(track.port->isConnectedTo(alias));

    // The device comes back.
    DevicePtr synth = makeDevice("Synth");
    TestPortPtr out = makePort(synth.get(), "Out", false);
    ASSERT_TRUE(registry().registerPort(out.get()));
    EXPECT_TRUE(track.port->isConnectedTo(out.get()));
    EXPECT_EQ(alias->getConnectionCount(), 0);
    EXPECT_EQ(registry().getAliasCount(), 1) << "never destroyed inside the call that emptied it";

    dispatch();
    EXPECT_EQ(registry().getAliasCount(), 0);
    EXPECT_EQ(registry().findPortByID("I|Synth|Out"), out.get());
}

TEST_F(MissingPorts, TheCheckSparesAnAliasThatWasConnectedAgain)
{
    Track track;
    Track other;
    ASSERT_TRUE(setup().connectToAddress(track.port.get(), PConnDesc("Synth", "Out"), true));
    PAliasPort* alias = registry().getAliasAt(0);
    ASSERT_TRUE(track.port->disconnect(alias));
    ASSERT_TRUE(other.port->connect(alias));
    dispatch();
    EXPECT_EQ(registry().getAliasCount(), 1);
    EXPECT_TRUE(other.port->isConnectedTo(alias));
}

TEST_F(MissingPorts, APortThatGoesAwayLeavesItsConnectionsWithAnAlias)
{
    Track track;
    DevicePtr synth = makeDevice("Synth");
    TestPortPtr out = makePort(synth.get(), "Out", false);
    ASSERT_TRUE(registry().registerPort(out.get()));
    ASSERT_TRUE(track.port->connect(out.get()));

    PAliasPort* alias = setup().aliasForPort(out.get(), true);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(idOf(alias), "I|Synth|Out");
    EXPECT_TRUE(track.port->isConnectedTo(alias));
    EXPECT_EQ(out->getConnectionCount(), 0);
    EXPECT_EQ(setup().aliasForPort(out.get(), false), alias) << "one alias per ID";
    EXPECT_EQ(registry().getAliasCount(), 1);

    // Destroying the device drops its aliases and their connections; others stay.
    Track another;
    ASSERT_TRUE(setup().connectToAddress(another.port.get(), PConnDesc("Other", "Out"), true));
    ASSERT_EQ(registry().getAliasCount(), 2);
    setup().removeAliasesOfDevice(synth.get());
    EXPECT_EQ(track.port->getConnectionCount(), 0);
    ASSERT_EQ(registry().getAliasCount(), 1);
    EXPECT_EQ(idOf(registry().getAliasAt(0)), "I|Other|Out");
    dispatch();
    EXPECT_EQ(registry().getAliasCount(), 1);
    EXPECT_EQ(setup().aliasForPort(nullptr, true), nullptr);
}

TEST_F(MissingPorts, ReconnectingWithoutTheDialogMatchesByNameNeverByRole)
{
    // The missing audio output had the role "Main L"; the new driver offers one port with that role
    // under another name and one named as the missing port's user name.
    PPortDescriptor* descriptor = addDescriptor("I|Old Card|Out 1", "audio");
    descriptor->setUserName("Left");
    descriptor->setRole("Main L");
    addDescriptor("I|Old Card|MIDI Out", "midi");
    Track audioTrack;
    Track midiTrack;
    PPort* audioAlias = setup().findPortByID("I|Old Card|Out 1", true);
    PPort* midiAlias = setup().findPortByID("I|Old Card|MIDI Out", true);
    ASSERT_TRUE(audioTrack.port->connect(audioAlias));
    ASSERT_TRUE(midiTrack.port->connect(midiAlias));

    DevicePtr card = makeDevice("New Card");
    TestPortPtr byRole = makePort(card.get(), "Channel 1", false, "audio");
    byRole->m_role = "Main L";
    TestPortPtr byUserName = makePort(card.get(), "Channel 2", false, "audio");
    byUserName->setUserName("Left");
    TestPortPtr midiOut = makePort(card.get(), "MIDI Out", false, "midi");
    ASSERT_TRUE(registry().registerPort(byRole.get()));
    ASSERT_TRUE(registry().registerPort(byUserName.get()));
    ASSERT_TRUE(registry().registerPort(midiOut.get()));

    setup().reconnectMissing(false, "audio");
    EXPECT_TRUE(audioTrack.port->isConnectedTo(byUserName.get()));
    EXPECT_FALSE(audioTrack.port->isConnectedTo(byRole.get()));
    EXPECT_TRUE(midiTrack.port->isConnectedTo(midiAlias)) << "other media types are left alone";
    dispatch();
    EXPECT_EQ(registry().getAliasCount(), 1);
}

TEST_F(MissingPorts, TheDialogSeesOnlyShownAliasesThatHoldConnections)
{
    RecordingDialog dialog;
    IMissingPortsDialog* previous = PPortSetup::setMissingPortsDialog(&dialog);
    addDescriptor("I|Gone|Hidden");
    addDescriptor("I|Gone|Shown");
    addDescriptor("I|Gone|Unused");
    Track track;
    PPort* hidden = setup().findPortByID("I|Gone|Hidden", true);
    ASSERT_NE(setup().findPortByID("I|Gone|Unused", true), nullptr);
    ASSERT_TRUE(track.port->connect(hidden));
    hidden->setShown(false);

    setup().reconnectMissing(true, nullptr);
    EXPECT_EQ(dialog.runs, 0) << "only hidden aliases: no dialog";

    Track other;
    ASSERT_TRUE(other.port->connect(setup().findPortByID("I|Gone|Shown", true)));
    setup().reconnectMissing(true, nullptr);
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.ids, std::vector<std::string>{"I|Gone|Shown"});
    (void)PPortSetup::setMissingPortsDialog(previous);
}

}  // namespace missingports_test
