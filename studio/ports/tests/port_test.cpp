#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/ftextsink.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/devices/pdevice.h"
#include "studio/devices/pdevicenode.h"
#include "studio/ports/pport.h"
#include "studio/ports/pportregistry.h"

// Counts heap traffic of threads that ask for it: a delivering thread must neither allocate nor free.
namespace {
thread_local bool t_watchHeap = false;
std::atomic<int64_t> s_watchedHeapCalls{0};
} // namespace

void* operator new(std::size_t size)
{
    if (t_watchHeap)
        s_watchedHeapCalls.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    if (p && t_watchHeap)
        s_watchedHeapCalls.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
// The nothrow pair too (std::stable_sort's buffer takes it): otherwise one side would be the
// sanitizer's and the other ours.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

// A port with the behaviour a test needs: media type, flags, a partner that refuses, and counters of
// what reached it.
class FakePort : public PPort {
public:
    FakePort(const char* name, uint32_t flags = 0, const char* media = "midi", PDeviceNode* owner = nullptr)
        : PPort(owner, name), m_media(media)
    {
        setFlag(flags, true);
    }
    const char* getMediaType() const override { return m_media; }
    bool addConnection(PPort* other) override { return !m_refuses && PPort::addConnection(other); }
    int32_t deliver(CmObject* data) override
    {
        (void)data;
        m_delivered.fetch_add(1);
        return 7;
    }
    int32_t notify(FMessage& message) override
    {
        (void)message;
        m_notified.fetch_add(1);
        return 1;
    }
    void driverChanged(PPort* other) override { m_driverChangedBy = other; }

    const char* m_media;
    bool m_refuses = false;
    std::atomic<int32_t> m_delivered{0};
    std::atomic<int32_t> m_notified{0};
    PPort* m_driverChangedBy = nullptr;
};

using PortPtr = Orvantide::IPtr<FakePort>;
PortPtr makePort(const char* name, uint32_t flags = 0, const char* media = "midi")
{
    return PortPtr::adopt(new FakePort(name, flags, media));
}

std::vector<PPort*> partnersOf(const PPort& port)
{
    std::vector<PPort*> out;
    for (int32_t i = 0; i < port.getConnectionCount(); ++i)
        out.push_back(port.getConnection(i));
    return out;
}

class RegistryRecorder : public Orvantide::IPortRegistryNotification {
public:
    RegistryRecorder() { PPortRegistry::instance()->addListener(this); }
    ~RegistryRecorder() { PPortRegistry::instance()->removeListener(this); }
    void portRegistryChanged(Orvantide::IPort* port, int32_t code) override
    {
        (void)port;
        codes.push_back(code);
    }
    std::vector<int32_t> codes;
};

} // namespace

// ---------------------------------------------------------------------------------------------------

TEST(PortConnections, FollowTheSingleMultiExclusiveAndRefusalRules)
{
    // Port kinds: 's' single, 'm' multi, 'x' single and exclusive, 'r' refuses every connection.
    // The source is connected to each earlier partner in turn, then to the target ('=' the source).
    struct Case {
        const char* what;
        char source;
        const char* earlier;
        char target;
        bool connected;
        const char* sourceAfter;   // indices into earlier + target that the source holds, in order
        const char* earlierCounts; // connection count of each earlier partner afterwards
    };
    const Case cases[] = {
        {"single joins", 's', "", 's', true, "0", ""},
        {"single drops its partner", 's', "s", 's', true, "1", "0"},
        {"multi keeps partners", 'm', "ss", 's', true, "012", "11"},
        {"exclusive newcomer clears a multi", 'm', "sss", 'x', true, "3", "000"},
        {"exclusive first partner is dropped", 'm', "x", 's', true, "1", "0"},
        {"self on a single port", 's', "s", '=', false, "", "0"},
        {"self on a multi port", 'm', "s", '=', false, "0", "1"},
        {"refusing partner, single source", 's', "s", 'r', false, "", "0"},
        {"refusing partner, multi source", 'm', "s", 'r', false, "0", "1"},
        {"already connected", 'm', "s", '0', false, "0", "1"},
    };
    auto make = [](char kind, const char* name) {
        const uint32_t flags = kind == 'm' ? uint32_t{PPort::kMulti} : kind == 'x' ? uint32_t{PPort::kExclusive} : 0u;
        PortPtr port = makePort(name, flags);
        port->m_refuses = kind == 'r';
        return port;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortPtr source = make(c.source, "source");
        std::vector<PortPtr> others;
        for (const char* k = c.earlier; *k; ++k) {
            others.push_back(make(*k, "earlier"));
            ASSERT_TRUE(source->connect(others.back().get()));
        }
        PPort* target = nullptr;
        if (c.target == '=')
            target = source.get();
        else if (c.target >= '0' && c.target <= '9')
            target = others[static_cast<size_t>(c.target - '0')].get();
        else {
            others.push_back(make(c.target, "target"));
            target = others.back().get();
        }
        EXPECT_EQ(source->connect(target), c.connected);

        std::vector<PPort*> expected;
        for (const char* i = c.sourceAfter; *i; ++i)
            expected.push_back(others[static_cast<size_t>(*i - '0')].get());
        EXPECT_EQ(partnersOf(*source), expected);
        for (size_t i = 0; c.earlierCounts[i]; ++i) {
            EXPECT_EQ(others[i]->getConnectionCount(), c.earlierCounts[i] - '0') << "earlier " << i;
            // Both sides agree.
            EXPECT_EQ(others[i]->isConnectedTo(source.get()), source->isConnectedTo(others[i].get()));
        }
    }
}

TEST(PortConnections, DisconnectingWorksOnBothSidesAndRefusesAbsentPartners)
{
    PortPtr hub = makePort("hub", PPort::kMulti);
    PortPtr a = makePort("a");
    PortPtr b = makePort("b");
    ASSERT_TRUE(hub->connect(a.get()));
    ASSERT_TRUE(hub->connect(b.get()));

    EXPECT_FALSE(hub->connect(nullptr));
    EXPECT_FALSE(hub->disconnect(nullptr));
    EXPECT_TRUE(hub->disconnect(a.get()));
    EXPECT_FALSE(hub->disconnect(a.get()));
    EXPECT_EQ(a->getConnectionCount(), 0);
    EXPECT_EQ(partnersOf(*hub), std::vector<PPort*>{b.get()});

    EXPECT_TRUE(hub->disconnectAll());
    EXPECT_EQ(hub->getConnectionCount(), 0);
    EXPECT_EQ(b->getConnectionCount(), 0);
    EXPECT_TRUE(hub->disconnectAll());
}

TEST(PortConnections, QueriesOverPartners)
{
    PortPtr hub = makePort("hub", PPort::kMulti);
    PortPtr plain = makePort("plain", PPort::kInactive);
    PortPtr registered = makePort("registered", PPort::kRegistered);
    EXPECT_FALSE(hub->firstConnectionIsExclusive());
    EXPECT_EQ(hub->firstRegisteredConnection(), nullptr);
    ASSERT_TRUE(hub->connect(plain.get()));
    EXPECT_FALSE(hub->hasActiveConnection());
    ASSERT_TRUE(hub->connect(registered.get()));
    EXPECT_TRUE(hub->hasActiveConnection());
    EXPECT_EQ(hub->firstRegisteredConnection(), registered.get());
    EXPECT_EQ(hub->getConnection(2), nullptr);
    EXPECT_EQ(hub->getConnection(-1), nullptr);
}

TEST(PortConnections, TakingOverKeepsOrderAndEmptiesTheOldPort)
{
    PortPtr old = makePort("old", PPort::kMulti);
    PortPtr heir = makePort("heir", PPort::kMulti);
    PortPtr a = makePort("a");
    PortPtr b = makePort("b");
    ASSERT_TRUE(old->connect(a.get()));
    ASSERT_TRUE(old->connect(b.get()));
    heir->takeConnectionsFrom(old.get());
    EXPECT_EQ(old->getConnectionCount(), 0);
    EXPECT_EQ(partnersOf(*heir), (std::vector<PPort*>{a.get(), b.get()}));
    EXPECT_EQ(partnersOf(*a), std::vector<PPort*>{heir.get()});
}

TEST(PortConnections, APortReleasedWhileConnectedLeavesNoPartnerPointingAtIt)
{
    PortPtr hub = makePort("hub", PPort::kMulti);
    PortPtr keep = makePort("keep");
    ASSERT_TRUE(hub->connect(keep.get()));
    {
        PortPtr gone = makePort("gone");
        ASSERT_TRUE(hub->connect(gone.get()));
    }
    EXPECT_EQ(partnersOf(*hub), std::vector<PPort*>{keep.get()});
}

TEST(PortConnections, ActiveStateIsToldToPartners)
{
    PortPtr port = makePort("port");
    PortPtr partner = makePort("partner");
    ASSERT_TRUE(port->connect(partner.get()));
    port->setActive(false);
    EXPECT_TRUE(port->hasFlag(PPort::kInactive));
    EXPECT_EQ(partner->m_driverChangedBy, port.get());
    port->setActive(true);
    EXPECT_FALSE(port->hasFlag(PPort::kInactive));
}

// ---------------------------------------------------------------------------------------------------

TEST(PortDelivery, AViewKeepsTheListItWasTakenFrom)
{
    PortPtr hub = makePort("hub", PPort::kMulti);
    PortPtr a = makePort("a");
    PortPtr b = makePort("b");
    ASSERT_TRUE(hub->connect(a.get()));
    ASSERT_TRUE(hub->connect(b.get()));
    PPortConnectionView view(*hub);
    ASSERT_TRUE(hub->disconnectAll());
    PortPtr c = makePort("c");
    ASSERT_TRUE(hub->connect(c.get()));
    ASSERT_EQ(view.count(), 2);
    EXPECT_EQ(view.at(0), a.get());
    EXPECT_EQ(view.at(1), b.get());
    EXPECT_EQ(partnersOf(*hub), std::vector<PPort*>{c.get()});
}

TEST(PortDelivery, DeliveringThreadNeverSeesAListBeingChanged)
{
    constexpr int kSinks = 8;
    PortPtr source = makePort("source", PPort::kMulti);
    std::vector<PortPtr> sinks;
    for (int i = 0; i < kSinks; ++i)
        sinks.push_back(makePort("sink"));
    FMessage message("Value");
    CmObject data;

    std::atomic<bool> stop{false};
    std::atomic<int64_t> rounds{0};
    std::atomic<int64_t> broken{0};
    std::thread deliverer([&] {
        t_watchHeap = true;
        while (!stop.load()) {
            {
                PPortConnectionView view(*source);
                if (view.count() > kSinks)
                    broken.fetch_add(1);
                for (int32_t i = 0; i < view.count(); ++i) {
                    if (!view.at(i))
                        broken.fetch_add(1);
                    for (int32_t j = 0; j < i; ++j)
                        if (view.at(j) == view.at(i))
                            broken.fetch_add(1);
                }
            }
            (void)source->deliverToConnections(&data);
            (void)source->broadcastValue(&message);
            rounds.fetch_add(1);
        }
        t_watchHeap = false;
    });

    // Rewire until the deliverer has run alongside for a while.
    for (int i = 0; i < 4000 || rounds.load() < 200; ++i) {
        (void)source->connect(sinks[static_cast<size_t>(i % kSinks)].get());
        (void)source->disconnect(sinks[static_cast<size_t>((i + 3) % kSinks)].get());
        if (i % 97 == 0)
            (void)source->disconnectAll();
        if (i > 400000)
            break;
    }
    stop.store(true);
    deliverer.join();

    EXPECT_GT(rounds.load(), 0);
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(s_watchedHeapCalls.load(), 0) << "the delivering thread touched the heap";
    int64_t delivered = 0;
    for (const auto& sink : sinks)
        delivered += sink->m_delivered.load();
    EXPECT_GT(delivered, 0) << "the deliverer never reached a partner";
}

TEST(PortDelivery, PassesThroughItsDeviceOnlyWhenAllowed)
{
    auto device = Orvantide::IPtr<PDevice>::adopt(new PDevice("Thru", nullptr));
    auto* in = new PInput(device.get(), "In");
    ASSERT_TRUE(device->addInput(in, false));
    auto* out1 = new POutput(device.get(), "Out 1");
    ASSERT_TRUE(device->addOutput(out1, false));
    auto* out2 = new POutput(device.get(), "Out 2");
    ASSERT_TRUE(device->addOutput(out2, false));
    PortPtr sink1 = makePort("sink 1");
    PortPtr sink2 = makePort("sink 2");
    PortPtr feeder = makePort("feeder");
    ASSERT_TRUE(out1->connect(sink1.get()));
    ASSERT_TRUE(out2->connect(sink2.get()));
    ASSERT_TRUE(in->connect(feeder.get()));
    CmObject data;

    EXPECT_EQ(in->deliver(&data), 7);
    EXPECT_EQ(sink1->m_delivered.load(), 1);
    EXPECT_EQ(sink2->m_delivered.load(), 1);
    EXPECT_EQ(out1->deliver(&data), 7); // an output passes back to the inputs' partners
    EXPECT_EQ(feeder->m_delivered.load(), 1);

    in->setFlag(PPort::kNoPassThrough, true);
    EXPECT_EQ(in->deliver(&data), 0);
    EXPECT_EQ(sink1->m_delivered.load(), 1);

    // An owner that is a node but not a device passes nothing on.
    auto node = Orvantide::IPtr<PDeviceNode>::adopt(new PDeviceNode("Folder", nullptr, nullptr));
    auto loose = Orvantide::IPtr<PInput>::adopt(new PInput(node.get(), "In"));
    ASSERT_TRUE(loose->connect(sink1.get()));
    EXPECT_EQ(loose->deliver(&data), 0);
    EXPECT_EQ(sink1->m_delivered.load(), 1);
    (void)loose->disconnectAll();
}

TEST(PortDelivery, BroadcastAndDeliverAnswerTheLastPartner)
{
    PortPtr hub = makePort("hub", PPort::kMulti);
    CmObject data;
    FMessage message("Value");
    EXPECT_EQ(hub->deliverToConnections(&data), 0);
    EXPECT_EQ(hub->broadcastValue(&message), 0);
    PortPtr a = makePort("a");
    ASSERT_TRUE(hub->connect(a.get()));
    EXPECT_EQ(hub->deliverToConnections(&data), 7);
    EXPECT_EQ(hub->broadcastValue(&message), 1);
    EXPECT_EQ(a->m_notified.load(), 1);
}

// ---------------------------------------------------------------------------------------------------

TEST(PortNames, IdentityFollowsTheProgramsPointOfView)
{
    auto device = Orvantide::IPtr<PDevice>::adopt(new PDevice("Synth", nullptr));
    struct Case {
        bool deviceInput;
        PDeviceNode* owner;
        const char* name;
        bool built;
        const char* id;
    };
    const Case cases[] = {
        {false, device.get(), "Out 1", true, "I|Synth|Out 1"},
        {true, device.get(), "Out 1", true, "O|Synth|Out 1"},
        {false, nullptr, "Out 1", false, ""},
        {true, device.get(), "", false, ""},
    };
    for (const Case& c : cases) {
        PortPtr port = makePort(c.name, c.deviceInput ? uint32_t{PPort::kDeviceInput} : 0u);
        port->setOwner(c.owner);
        FTextSink sink;
        EXPECT_EQ(port->getIPort()->getID(&sink), c.built) << c.id;
        EXPECT_EQ(std::string(sink.getString().getText()), c.id);
        EXPECT_EQ(port->getIPort()->isInput(), !c.deviceInput);
    }
    PortPtr port = makePort("x");
    EXPECT_FALSE(port->getIPort()->getID(nullptr));
    EXPECT_EQ(port->getIPort()->getDeviceName(), nullptr);
}

TEST(PortNames, InterfaceViewAnswersForThePort)
{
    PortPtr port = makePort("Keys In", 0, "midi");
    Orvantide::IPort* view = port->getIPort();
    EXPECT_TRUE(view->isMediaType("MIDI"));
    EXPECT_FALSE(view->isMediaType("audio"));
    EXPECT_FALSE(view->isMediaType(nullptr));
    EXPECT_FALSE(view->isSubType("system")); // no subtype
    EXPECT_STREQ(view->getVisibleName(), "Keys In");
    EXPECT_TRUE(view->setUserName("Piano"));
    EXPECT_STREQ(view->getVisibleName(), "Piano");
    EXPECT_STREQ(view->getDisplayName(), "Keys In");

    void* obj = nullptr;
    const int32_t before = port->getRefCount();
    ASSERT_EQ(port->queryInterface(Orvantide::IPort::iid, &obj), Orvantide::kResultOk);
    EXPECT_EQ(obj, static_cast<void*>(view));
    EXPECT_EQ(port->getRefCount(), before + 1);
    EXPECT_EQ(PPort::fromUnknown(view), port.get());
    view->release();
    CmObject plain;
    EXPECT_EQ(PPort::fromUnknown(&plain), nullptr);
}

TEST(PortNames, NoticesOnlyForRealChanges)
{
    PortPtr port = makePort("Keys In");
    RegistryRecorder recorder;
    port->setUserName("Piano");
    port->setUserName("Piano");
    port->getIPort()->setShown(true); // already shown
    port->getIPort()->setShown(false);
    port->getIPort()->setShown(false);
    EXPECT_FALSE(port->getIPort()->isShown());
    PortPtr partner = makePort("partner");
    ASSERT_TRUE(port->connect(partner.get()));
    EXPECT_EQ(recorder.codes, (std::vector<int32_t>{101, 102, 103, 103}));
}

TEST(PortNames, SerialsAreProgramWideAndKept)
{
    PortPtr a = makePort("a");
    PortPtr b = makePort("b");
    EXPECT_EQ(a->getSerial(), -1);
    a->assignSerial();
    b->assignSerial();
    const int32_t first = a->getSerial();
    EXPECT_GE(first, 1);
    EXPECT_EQ(b->getSerial(), first + 1);
    a->assignSerial();
    EXPECT_EQ(a->getSerial(), first);
}

TEST(PortStorage, UserNameAndHiddenStateRoundTrip)
{
    struct Case {
        const char* userName;
        bool hidden;
        bool writesUserName;
    };
    const Case cases[] = {
        {"", false, false},
        {"Piano", false, true},
        {"Keys In", true, false}, // equal to the name: not written
    };
    for (const Case& c : cases) {
        PortPtr port = makePort("Keys In");
        port->setUserName(c.userName);
        port->setShown(!c.hidden);
        FAttributes stored;
        EXPECT_TRUE(port->writeAttributes(stored));
        EXPECT_EQ(stored.contains("UserName"), c.writesUserName) << c.userName;
        EXPECT_EQ(stored.contains("Hidden"), c.hidden);

        PortPtr restored = makePort("Keys In");
        restored->setShown(c.hidden); // the opposite, to see it overwritten
        EXPECT_TRUE(restored->readAttributes(stored));
        EXPECT_EQ(restored->isShown(), !c.hidden);
        EXPECT_EQ(std::string(restored->getUserName().getText()), c.writesUserName ? c.userName : "");
    }
}

TEST(PortStorage, HiddenOnlyForPositiveValues)
{
    const struct {
        int64_t value;
        bool shown;
    } cases[] = {{-1, true}, {0, true}, {1, false}, {5, false}};
    for (const auto& c : cases) {
        FAttributes stored;
        stored.setInt64("Hidden", c.value);
        PortPtr port = makePort("p");
        EXPECT_TRUE(port->readAttributes(stored));
        EXPECT_EQ(port->isShown(), c.shown) << c.value;
    }
}

TEST(PortStorage, BinaryFormHoldsNameZeroCountAndEmptyPairs)
{
    PortPtr port = makePort("In", PPort::kMulti);
    PortPtr a = makePort("a");
    PortPtr b = makePort("b");
    ASSERT_TRUE(port->connect(a.get()));
    ASSERT_TRUE(port->connect(b.get()));

    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    {
        FObjectArchive archive(stream.get(), true);
        ASSERT_TRUE(port->writeObject(archive));
    }
    stream->rewind();
    FString name;
    ASSERT_TRUE(name.readFromStream(*stream));
    EXPECT_EQ(std::string(name.getText()), "In");
    int32_t values[6] = {};
    ASSERT_TRUE(stream->readInt32Array(values, 6));
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 2);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(values[i], 0) << "empty string " << i - 2;
    EXPECT_EQ(stream->tell(), stream->getSize());

    stream->rewind();
    PortPtr copy = makePort("other");
    {
        FObjectArchive archive(stream.get(), false);
        EXPECT_TRUE(copy->readObject(archive));
    }
    EXPECT_EQ(std::string(copy->getName().getText()), "In");
    EXPECT_EQ(copy->getConnectionCount(), 0);
}

TEST(PortStorage, BinaryFormRefusesCountsTheInputCannotHold)
{
    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    const FString name("Evil");
    ASSERT_TRUE(name.writeToStream(*stream));
    ASSERT_TRUE(stream->writeInt32(0));
    ASSERT_TRUE(stream->writeInt32(0x7FFFFFFF));
    ASSERT_TRUE(stream->writeInt32(0));
    stream->rewind();
    PortPtr port = makePort("Kept");
    FObjectArchive archive(stream.get(), false);
    EXPECT_FALSE(port->readObject(archive));
    EXPECT_EQ(std::string(port->getName().getText()), "Kept");
    EXPECT_NE(archive.getError(), FObjectArchiveBase::kNoError);
}

TEST(PortClasses, ConcreteKindsCarryTheirFlagsAndCopyTheirState)
{
    struct Case {
        Orvantide::IPtr<PPort> port;
        uint32_t flags;
    };
    Case cases[] = {
        {Orvantide::IPtr<PPort>::adopt(new PInput(nullptr, "in")), PPort::kDeviceInput},
        {Orvantide::IPtr<PPort>::adopt(new POutput(nullptr, "out")), 0},
        {Orvantide::IPtr<PPort>::adopt(new PMultiInput(nullptr, "min")), PPort::kDeviceInput | PPort::kMulti},
        {Orvantide::IPtr<PPort>::adopt(new PMultiOutput(nullptr, "mout")), PPort::kMulti},
    };
    PortPtr partner = makePort("partner", PPort::kMulti);
    for (Case& c : cases) {
        EXPECT_EQ(c.port->getFlags(), c.flags) << c.port->getClassName();
        ASSERT_TRUE(c.port->connect(partner.get()));
        c.port->setUserName("label");
        c.port->assignSerial();
        auto copy = Orvantide::IPtr<CmObject>::adopt(c.port->clone());
        PPort* clone = castTo<PPort>(copy.get());
        ASSERT_NE(clone, nullptr) << c.port->getClassName();
        EXPECT_STREQ(clone->getClassName(), c.port->getClassName());
        EXPECT_EQ(clone->getFlags(), c.flags);
        EXPECT_EQ(clone->getName(), c.port->getName());
        EXPECT_EQ(std::string(clone->getUserName().getText()), "label");
        EXPECT_EQ(clone->getSerial(), c.port->getSerial());
        EXPECT_EQ(partnersOf(*clone), std::vector<PPort*>{partner.get()});
        (void)c.port->disconnectAll();
    }
    EXPECT_EQ(partner->getConnectionCount(), 0);
}

// The nothrow forms are replaced with the others: a buffer the library takes with one and gives back
// with the other used to abort the program under AddressSanitizer.
TEST(PortHeapWatch, LibraryBuffersPassThroughTheReplacedOperators)
{
    std::vector<std::pair<int, int>> items{{3, 0}, {1, 1}, {3, 2}, {2, 3}};
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(items, (std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {3, 0}, {3, 2}}));
}
