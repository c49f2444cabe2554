#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/ftextsink.h"
#include "studio/ports/paliasport.h"
#include "studio/ports/pconndesc.h"
#include "studio/ports/pportdescriptor.h"
#include "studio/ports/pportfilter.h"
#include "studio/ports/pportid.h"
#include "studio/ports/tests/registryfixtures.h"

namespace registry_test {

namespace {

PPortRegistry& registry()
{
    return *PPortRegistry::instance();
}

// Names of the ports, space-separated.
std::string namesOf(const std::vector<PPort*>& ports)
{
    std::string out;
    for (PPort* port : ports)
        out += (out.empty() ? "" : " ") + std::string(port->getName().getText());
    return out;
}

std::string namesOf(const CmArray& ports)
{
    std::vector<PPort*> list;
    for (int32_t i = 0; i < ports.count(); ++i)
        list.push_back(static_cast<PPort*>(ports.at(i)));
    return namesOf(list);
}

class Recorder : public Orvantide::IPortRegistryNotification {
public:
    void portRegistryChanged(Orvantide::IPort* port, int32_t code) override
    {
        notices.emplace_back(port ? PPort::fromUnknown(port) : nullptr, code);
    }
    std::vector<std::pair<PPort*, int32_t>> notices;
};

// Records what the registry asks of a port menu value.
class FakeMenuValue : public PPortRegistry::PortMenuValue {
public:
    explicit FakeMenuValue(PPort* own) : m_own(own) {}
    PPort* getOwnPort() const override { return m_own; }
    void takeChoice(PPort* chosen) override
    {
        ++taken;
        choice = chosen;
    }
    void announceChange() override { ++announced; }

    PPort* m_own;
    PPort* choice = nullptr;
    int32_t taken = 0;
    int32_t announced = 0;
};

using DescriptorPtr = Orvantide::IPtr<PPortDescriptor>;

DescriptorPtr descriptorFor(const char* id, const char* type)
{
    auto descriptor = DescriptorPtr::adopt(new PPortDescriptor);
    descriptor->setID(id);
    descriptor->setType(type);
    return descriptor;
}

void deliverPosted()
{
    FMessenger::instance()->dispatchPosted();
}

// Each test leaves the program's registry as it found it: empty.
class Registry : public ::testing::Test {
protected:
    void TearDown() override
    {
        deliverPosted();
        EXPECT_EQ(registry().getPortCount(), 0);
        EXPECT_EQ(registry().getAliasCount(), 0);
        registry().getPortSettings().removeAll();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Filters

TEST_F(Registry, FiltersSelectPortsByEveryField)
{
    auto box = makeDevice("Box");
    auto other = makeDevice("Other");
    // Device inputs carry data out of the program; device outputs bring it in.
    auto mOutSys = makePort(box.get(), "mOutSys", false, "midi", "system");
    auto mInSys = makePort(box.get(), "mInSys", true, "midi", "system");
    auto mInExt = makePort(box.get(), "mInExt", true, "midi", "extern");
    auto mInVirt = makePort(box.get(), "mInVirt", true, "midi", "virtual");
    auto aIn = makePort(box.get(), "aIn", true, "audio", "system");
    auto hidden = makePort(box.get(), "hidden", true, "midi", "system");
    auto linked = makePort(box.get(), "linked", true, "midi", "extern");
    auto partner = makePort(other.get(), "partner", false, "midi", "virtual");
    auto bus = makePort(box.get(), "bus", false, "audio", "side");
    auto excl = makePort(other.get(), "excl", true, "audio", "side");
    hidden->setShown(false);
    excl->setFlag(PPort::kExclusive, true);
    ASSERT_TRUE(linked->connect(partner.get()));
    ASSERT_TRUE(bus->connect(excl.get()));
    const std::vector<PPort*> all = {mOutSys.get(), mInSys.get(), mInExt.get(), mInVirt.get(), aIn.get(),
                                     hidden.get(), linked.get(), partner.get(), bus.get(), excl.get()};

    const auto out = [] { return PortFilter(PortFilter::kCarriesOut, "midi"); };
    struct Case {
        const char* what;
        PortFilter filter;
        const char* accepted;
    };
    const Case cases[] = {
        {"default: shown ports", PortFilter(),
         "mOutSys mInSys mInExt mInVirt aIn linked partner bus excl"},
        {"outgoing system and external MIDI", out().addSubtype("system").addSubtype("extern"),
         "mInSys mInExt linked"},
        {"incoming", PortFilter(PortFilter::kBringsIn), "mOutSys partner bus"},
        {"media type ignores case", PortFilter(PortFilter::kEitherDirection, "AUDIO"), "aIn bus excl"},
        {"excluded subtypes", PortFilter().addExcludedSubtype("system").addExcludedSubtype("side"),
         "mInExt mInVirt linked partner"},
        {"empty list entries name nothing", PortFilter().addSubtype("").addSubtype("virtual"),
         "mInVirt partner"},
        {"hidden only",
         [] { PortFilter f; f.visibility = PortFilter::kHiddenOnly; return f; }(), "hidden"},
        {"either visibility, unconnected",
         [] { PortFilter f; f.visibility = PortFilter::kEitherVisibility;
              f.connectionState = PortFilter::kUnconnectedOnly; return f; }(),
         "mOutSys mInSys mInExt mInVirt aIn hidden"},
        {"connected only",
         [] { PortFilter f; f.connectionState = PortFilter::kConnectedOnly; return f; }(),
         "linked partner bus excl"},
        {"first partner not exclusive",
         [] { PortFilter f; f.connectionState = PortFilter::kFirstPartnerNotExclusive; return f; }(),
         "mOutSys mInSys mInExt mInVirt aIn linked partner excl"},
        {"device", [&] { PortFilter f; f.setDevice(other.get()); return f; }(), "partner excl"},
        {"excluded ports",
         [&] { PortFilter f(PortFilter::kBringsIn); f.excludePort(partner.get()); return f; }(),
         "mOutSys bus"},
    };
    for (const auto& c : cases) {
        std::vector<PPort*> accepted;
        for (PPort* port : all)
            if (c.filter.accepts(port))
                accepted.push_back(port);
        EXPECT_EQ(namesOf(accepted), c.accepted) << c.what;
        // A copy selects the same, with an array of excluded ports of its own.
        const PortFilter copy(c.filter);
        for (PPort* port : all)
            EXPECT_EQ(copy.accepts(port), c.filter.accepts(port))
                << c.what << " copy, " << port->getName().getText();
    }
    EXPECT_FALSE(PortFilter().accepts(nullptr));

    // The registry offers its ports in registration order.
    for (PPort* port : {partner.get(), mInExt.get(), linked.get(), mInSys.get()})
        ASSERT_TRUE(registry().registerPort(port));
    CmArray found;
    EXPECT_TRUE(registry().collectPorts(out().addSubtype("system").addSubtype("extern"), found));
    EXPECT_EQ(namesOf(found), "mInExt linked mInSys");
    CmArray none;
    EXPECT_FALSE(registry().collectPorts(PortFilter(PortFilter::kEitherDirection, "video"), none));
    (void)linked->disconnectAll();
    (void)bus->disconnectAll();
    for (PPort* port : {partner.get(), mInExt.get(), linked.get(), mInSys.get()})
        ASSERT_TRUE(registry().unregisterPort(port));
}

// ---------------------------------------------------------------------------------------------------
// Registration and look-up

TEST_F(Registry, RegistersOnceAndTellsListenersInOrder)
{
    auto box = makeDevice("Box");
    auto a = makePort(box.get(), "A", false);
    auto b = makePort(box.get(), "B", true);
    Recorder first;
    Recorder second;
    registry().addListener(&first);
    registry().addListener(&second);

    ASSERT_TRUE(registry().registerPort(a.get()));
    ASSERT_TRUE(registry().registerPort(b.get()));
    EXPECT_TRUE(registry().registerPort(a.get())); // again: listed once
    EXPECT_EQ(registry().getPortCount(), 2);
    EXPECT_TRUE(a->hasFlag(PPort::kRegistered));
    EXPECT_GT(a->getSerial(), 0);
    EXPECT_GT(b->getSerial(), a->getSerial());
    EXPECT_EQ(registry().findPortBySerial(b->getSerial()), b.get());
    EXPECT_EQ(registry().findPortBySerial(-1), nullptr);

    a->setUserName("Lead");       // 101
    a->setUserName("Lead");       // no change, no notice
    b->setShown(false);           // 102
    ASSERT_TRUE(a->connect(b.get())); // 103 from each side
    ASSERT_TRUE(registry().unregisterPort(b.get()));
    EXPECT_FALSE(registry().unregisterPort(b.get()));
    EXPECT_FALSE(b->hasFlag(PPort::kRegistered));
    EXPECT_TRUE(a->isConnectedTo(b.get())); // unregistering leaves connections alone

    const std::vector<std::pair<PPort*, int32_t>> expected = {
        {a.get(), 100}, {b.get(), 100}, {a.get(), 101}, {b.get(), 102},
        {a.get(), 103}, {b.get(), 103}, {b.get(), 100}};
    EXPECT_EQ(first.notices, expected);
    EXPECT_EQ(second.notices, expected);

    // A listener added twice is told twice; removal drops one entry.
    registry().addListener(&first);
    registry().portChanged(nullptr, 100);
    EXPECT_EQ(first.notices.size(), expected.size() + 2);
    EXPECT_EQ(first.notices.back().first, nullptr);
    registry().removeListener(&first);
    registry().removeListener(&first);
    registry().removeListener(&second);
    registry().portChanged(nullptr, 100);
    EXPECT_EQ(first.notices.size(), expected.size() + 2);

    (void)a->disconnectAll();
    ASSERT_TRUE(registry().unregisterPort(a.get()));
}

TEST_F(Registry, FindsPortsByIDAcrossRenamesAndCase)
{
    auto box = makeDevice("Box");
    auto twin = makeDevice("Twin");
    auto out1 = makePort(box.get(), "Out 1", false);
    auto in1 = makePort(box.get(), "Out 1", true);
    auto piped = makePort(box.get(), "L|R", false);
    auto other = makePort(twin.get(), "Out 1", false);
    for (PPort* port : {out1.get(), in1.get(), piped.get(), other.get()})
        ASSERT_TRUE(registry().registerPort(port));

    EXPECT_EQ(registry().findPortByID("I|Box|Out 1"), out1.get());
    EXPECT_EQ(registry().findPortByID("O|Box|Out 1"), in1.get());
    EXPECT_EQ(registry().findPortByID("I|Twin|Out 1"), other.get());
    EXPECT_EQ(registry().findPortByID("I|box|OUT 1") == out1.get(),
              !Orvantide::String::isCaseSensitiveByDefault());
    EXPECT_EQ(registry().findPortByID("I|Box|Out 2"), nullptr);
    EXPECT_EQ(registry().findPortByID(""), nullptr);
    EXPECT_EQ(registry().findPortByID(nullptr), nullptr);
    EXPECT_EQ(registry().findPortByID("garbage"), nullptr);

    FString pipedID;
    ASSERT_TRUE(piped->getFullName(pipedID));
    EXPECT_EQ(registry().findPortByID(pipedID.getText()), piped.get());

    // A renamed device keeps its ports findable under the new name only.
    ASSERT_TRUE(twin->setUniqueName("Twin B"));
    EXPECT_EQ(registry().findPortByID("I|Twin B|Out 1"), other.get());
    EXPECT_EQ(registry().findPortByID("I|Twin|Out 1"), nullptr);
    // A renamed port too, and again after the first look-up.
    other->setName("Renamed");
    EXPECT_EQ(registry().findPortByID("I|Twin B|Renamed"), other.get());
    EXPECT_EQ(registry().findPortByID("I|Twin B|Renamed"), other.get());
    EXPECT_EQ(registry().findPortByID("I|Twin B|Out 1"), nullptr);

    // The first registered of two ports with one ID wins.
    auto clash = makePort(box.get(), "Out 1", false);
    ASSERT_TRUE(registry().registerPort(clash.get()));
    EXPECT_EQ(registry().findPortByID("I|Box|Out 1"), out1.get());
    ASSERT_TRUE(registry().unregisterPort(out1.get()));
    EXPECT_EQ(registry().findPortByID("I|Box|Out 1"), clash.get());

    EXPECT_TRUE(registry().hasPortOfDevice("Twin B"));
    EXPECT_FALSE(registry().hasPortOfDevice("Twin"));

    for (PPort* port : {in1.get(), piped.get(), other.get(), clash.get()})
        ASSERT_TRUE(registry().unregisterPort(port));
    EXPECT_EQ(registry().findPortByID("O|Box|Out 1"), nullptr);
}

TEST_F(Registry, GivesPortAddresses)
{
    auto box = makeDevice("Box");
    auto out = makePort(box.get(), "Out 1", false);
    auto orphan = makePort(nullptr, "Loose", true);
    auto partner = makePort(box.get(), "In 1", true);
    ASSERT_TRUE(registry().registerPort(partner.get()));
    ASSERT_TRUE(out->connect(orphan.get()));
    ASSERT_TRUE(out->connect(partner.get()) || out->isConnectedTo(partner.get()));

    PConnDesc address("stale", 4);
    EXPECT_TRUE(registry().getPortAddress(out.get(), address));
    EXPECT_EQ(address.getKind(), PConnDesc::kTwoNames);
    EXPECT_STREQ(address.getFirstName().getText(), "Box");
    EXPECT_STREQ(address.getSecondName().getText(), "Out 1");
    EXPECT_FALSE(registry().getPortAddress(orphan.get(), address));
    EXPECT_TRUE(registry().getPortAddress(nullptr, address));
    EXPECT_TRUE(address.getFirstName().isEmpty());
    EXPECT_TRUE(address.getSecondName().isEmpty());

    // The first registered partner, not the first partner.
    EXPECT_TRUE(registry().getConnectedPortAddress(out.get(), address));
    EXPECT_STREQ(address.getSecondName().getText(), out->isConnectedTo(partner.get()) ? "In 1" : "");
    (void)out->disconnectAll();
    ASSERT_TRUE(registry().unregisterPort(partner.get()));
}

// ---------------------------------------------------------------------------------------------------
// Settings of system ports

TEST_F(Registry, SystemPortsTakeAndReturnTheirSettings)
{
    auto box = makeDevice("Keyboard");
    FAttributes* entry = registry().portSettingsFor("I|Keyboard|Port 1");
    ASSERT_NE(entry, nullptr);
    entry->setInt64("Hidden", 1);
    entry->setText("UserName", "Keys");
    EXPECT_EQ(registry().portSettingsFor("I|Keyboard|Port 1"), entry); // found, not added again
    EXPECT_EQ(registry().portSettingsFor(""), nullptr);

    auto system = makePort(box.get(), "Port 1", false, "midi", "system");
    ASSERT_TRUE(registry().registerPort(system.get()));
    EXPECT_FALSE(system->isShown());
    EXPECT_STREQ(system->getUserName().getText(), "Keys");

    system->setUserName("Piano");
    system->setShown(true);
    ASSERT_TRUE(registry().unregisterPort(system.get()));
    EXPECT_EQ(registry().getPortSettings().count(), 1);
    EXPECT_STREQ(entry->getText("ID"), "I|Keyboard|Port 1");
    EXPECT_STREQ(entry->getText("UserName"), "Piano");
    EXPECT_FALSE(entry->contains("Hidden"));

    // Ports of other subtypes neither read nor write settings.
    auto virtualPort = makePort(box.get(), "Port 1", false, "midi", "virtual");
    entry->setInt64("Hidden", 1);
    ASSERT_TRUE(registry().registerPort(virtualPort.get()));
    EXPECT_TRUE(virtualPort->isShown());
    virtualPort->setUserName("Other");
    ASSERT_TRUE(registry().unregisterPort(virtualPort.get()));
    EXPECT_STREQ(entry->getText("UserName"), "Piano");
}

// ---------------------------------------------------------------------------------------------------
// Alias ports

TEST_F(Registry, ARealPortTakesOverItsAliasWhichGoesAtTheCheck)
{
    auto track = makeDevice("Track");
    auto trackIn = makePort(track.get(), "In", true);
    Recorder recorder;
    registry().addListener(&recorder);

    auto descriptor = descriptorFor("I|Keyboard|Port 1", "midi");
    PAliasPort* alias = registry().createAliasPort(descriptor.get());
    ASSERT_NE(alias, nullptr);
    EXPECT_TRUE(alias->hasFlag(PPort::kRegistered));
    EXPECT_GT(alias->getSerial(), 0);
    EXPECT_EQ(registry().findAliasByID("I|Keyboard|Port 1"), alias);
    EXPECT_EQ(registry().findPortByID("I|Keyboard|Port 1"), alias);
    EXPECT_FALSE(registry().hasPortOfDevice("Keyboard"));
    ASSERT_TRUE(trackIn->connect(alias));
    EXPECT_FALSE(registry().removeAliasIfUnused(alias)); // still connected
    EXPECT_FALSE(registry().removeAliasIfUnused(trackIn.get())); // not an alias

    auto keyboard = makeDevice("Keyboard");
    auto port = makePort(keyboard.get(), "Port 1", false);
    ASSERT_TRUE(registry().registerPort(port.get()));
    EXPECT_TRUE(port->isConnectedTo(trackIn.get()));
    EXPECT_EQ(alias->getConnectionCount(), 0);
    EXPECT_EQ(registry().getAliasCount(), 1); // not inside the call that disconnected it
    EXPECT_EQ(registry().findPortByID("I|Keyboard|Port 1"), alias); // registered first

    deliverPosted();
    EXPECT_EQ(registry().getAliasCount(), 0);
    EXPECT_EQ(registry().findPortByID("I|Keyboard|Port 1"), port.get());
    EXPECT_EQ(recorder.notices.back().second, 100);
    EXPECT_EQ(descriptor->getRefCount(), 1); // the alias is gone

    registry().removeListener(&recorder);
    (void)port->disconnectAll();
    ASSERT_TRUE(registry().unregisterPort(port.get()));
}

TEST_F(Registry, AnAliasThatRegainsAConnectionSurvivesItsCheck)
{
    auto track = makeDevice("Track");
    auto trackIn = makePort(track.get(), "In", true);
    PAliasPort* alias = registry().createAliasPort(descriptorFor("I|Gone|Out", "midi").get());
    ASSERT_NE(alias, nullptr);
    ASSERT_TRUE(trackIn->connect(alias));
    ASSERT_TRUE(trackIn->disconnect(alias)); // posts the check
    ASSERT_TRUE(trackIn->connect(alias));
    deliverPosted();
    EXPECT_EQ(registry().getAliasCount(), 1);

    // The check as a message of the registry: foreign messages are not handled.
    FMessage foreign("Other");
    EXPECT_EQ(registry().notify(foreign), 0);
    (void)trackIn->disconnectAll();
    deliverPosted();
    EXPECT_EQ(registry().getAliasCount(), 0);
    EXPECT_EQ(registry().createAliasPort(nullptr), nullptr);
}

TEST_F(Registry, AnUnconnectedAliasGoesOnceItsPortIsBackOrAConnectionIsRefused)
{
    auto descriptor = descriptorFor("I|Keyboard|Port 1", "midi");
    ASSERT_NE(registry().createAliasPort(descriptor.get()), nullptr);
    auto keyboard = makeDevice("Keyboard");
    auto port = makePort(keyboard.get(), "Port 1", false);
    ASSERT_TRUE(registry().registerPort(port.get()));
    deliverPosted();
    EXPECT_EQ(registry().getAliasCount(), 0);
    EXPECT_EQ(registry().findPortByID("I|Keyboard|Port 1"), port.get());
    ASSERT_TRUE(registry().unregisterPort(port.get()));

    // Asked to drop a connection it never had, it still asks for its check.
    PAliasPort* alias = registry().createAliasPort(descriptorFor("I|Gone|Out", "midi").get());
    ASSERT_NE(alias, nullptr);
    EXPECT_FALSE(alias->removeConnection(port.get()));
    deliverPosted();
    EXPECT_EQ(registry().getAliasCount(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Port menu values

TEST_F(Registry, PortMenuValuesFollowChangesOfTheirMediaType)
{
    auto box = makeDevice("Box");
    auto own = makePort(box.get(), "Own", true, "midi");
    auto partner = makePort(box.get(), "Partner", false, "midi");
    auto audio = makePort(box.get(), "Audio", false, "audio");
    ASSERT_TRUE(registry().registerPort(partner.get()));
    ASSERT_TRUE(registry().registerPort(audio.get()));
    ASSERT_TRUE(own->connect(partner.get()));

    FakeMenuValue midiValue(own.get());
    FakeMenuValue freeValue(nullptr);
    registry().addMenuValue(&midiValue);
    registry().addMenuValue(&freeValue);

    registry().portChanged(partner.get(), PPort::kChangeUserName); // announced, choice not taken
    EXPECT_EQ(midiValue.announced, 1);
    EXPECT_EQ(midiValue.taken, 0);
    registry().portChanged(partner.get(), PPort::kChangeConnections);
    EXPECT_EQ(midiValue.taken, 1);
    EXPECT_EQ(midiValue.choice, partner.get());
    registry().portChanged(audio.get(), PPort::kChangeShown); // another media type: skipped
    EXPECT_EQ(midiValue.announced, 2);
    EXPECT_EQ(freeValue.announced, 3); // a value without port follows every change
    EXPECT_EQ(freeValue.taken, 2);
    EXPECT_EQ(freeValue.choice, nullptr);

    registry().removeMenuValue(&midiValue);
    registry().removeMenuValue(&freeValue);
    registry().portChanged(partner.get(), PPort::kChangeConnections);
    EXPECT_EQ(midiValue.announced, 2);

    (void)own->disconnectAll();
    ASSERT_TRUE(registry().unregisterPort(partner.get()));
    ASSERT_TRUE(registry().unregisterPort(audio.get()));
}

// ---------------------------------------------------------------------------------------------------
// The interface components see

TEST_F(Registry, ComponentsReachItThroughTheHostClasses)
{
    runStartupFunctions();
    for (const auto* iid : {&Orvantide::IPortRegistry2::iid, &Orvantide::IPortRegistry::iid}) {
        Orvantide::FUnknown* object = createHostClassObject(*iid);
        ASSERT_NE(object, nullptr);
        void* again = nullptr;
        ASSERT_EQ(object->queryInterface(Orvantide::IPortRegistry2::iid, &again), Orvantide::kResultOk);
        EXPECT_EQ(again, registry().getInterface());
    }
    Orvantide::IPortRegistry2& api = *registry().getInterface();
    EXPECT_EQ(api.addRef(), 1u);
    EXPECT_EQ(api.release(), 1u);

    auto box = makeDevice("Box");
    auto port = makePort(box.get(), "Out 1", false);
    auto partner = makePort(box.get(), "In 1", true);
    ASSERT_TRUE(registry().registerPort(port.get()));
    ASSERT_TRUE(port->connect(partner.get()));
    EXPECT_EQ(api.getPortCount(), 1);
    EXPECT_EQ(api.getPort(0), port->getIPort());
    EXPECT_EQ(api.getPort(1), nullptr);
    EXPECT_EQ(api.findPort("I|Box|Out 1"), port->getIPort());
    EXPECT_EQ(api.findPort("I|Box|Nothing"), nullptr);

    Recorder recorder;
    api.addListener(&recorder);
    EXPECT_EQ(api.removePort(nullptr), Orvantide::kInvalidArgument);
    FTextSink notAPort;
    EXPECT_EQ(api.removePort(&notAPort), Orvantide::kInvalidArgument);
    EXPECT_EQ(api.removePort(port->getIPort()), Orvantide::kResultOk);
    EXPECT_EQ(port->getConnectionCount(), 0);
    EXPECT_EQ(api.getPortCount(), 0);
    EXPECT_EQ(api.removePort(port->getIPort()), Orvantide::kResultFalse);
    ASSERT_FALSE(recorder.notices.empty());
    EXPECT_EQ(recorder.notices.back(), std::make_pair(static_cast<PPort*>(port.get()), 100));
    api.removeListener(&recorder);

    FTextSink sink;
    EXPECT_EQ(api.makePortID(nullptr, "Box", "Out", true), Orvantide::kInvalidArgument);
    EXPECT_EQ(api.makePortID(&sink, "Box", "Out", false), Orvantide::kResultOk);
    EXPECT_STREQ(sink.getString().getText(), "O|Box|Out");
    EXPECT_EQ(api.makePortID(&sink, "", "Out", true), Orvantide::kResultOk);
    EXPECT_TRUE(sink.getString().isEmpty());
}

}  // namespace registry_test
