#include "studio/engine/zykoppatcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/engine/zykopdelay.h"
#include "studio/engine/zykopdownmixpatcher.h"
#include "studio/engine/zykopmerger.h"
#include "studio/engine/zykopsplitter.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_patcher_test {

using namespace enginetest;

namespace {

// O and P of a channel chain: O's outputs are routed to P, P takes O as its bypass partner.
struct PatcherPair {
    ZykProcessUnit unit{"channel"};
    ZykOpPatcher o{"pre splitter patcher"};
    ZykOpPatcher p{"post splitter patcher"};
    explicit PatcherPair(const ASpeakerArrangement& path, int32_t block = 64)
    {
        unit.setBlockSize(block, block);
        o.setPatchArrangement(path, false);
        p.setPatchArrangement(path, false);
        o.setBypassPatcher(&p);
        p.setLinkedOutputPatcher(&o);
    }
};

// A node that keeps its own pins whatever the patcher asks (a mono plug-in).
class FixedNode : public ZykOpDelay {
public:
    FixedNode(const char* name, const ASpeakerArrangement& pins, int32_t latency)
        : ZykOpDelay(name, pins, latency, 64)
    {
    }
    bool configureArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override
    {
        if (getMainInputChannels() > 0)
            return false;
        return ZykOpDelay::configureArrangements(input, output);
    }
};

using RouteDump = std::vector<std::tuple<int32_t, std::string, int32_t, int32_t>>;

RouteDump dumpRoutes(ZykOpPatcher& patcher, bool output)
{
    RouteDump dump;
    const ASpeakerArrangement* side = output ? patcher.getOutputArrangement(0) : patcher.getInputArrangement(0);
    for (int32_t type : side->types()) {
        ZykOpPatcher::RouteList* list = output ? patcher.getOutputRoutes(type) : patcher.getInputRoutes(type);
        for (const auto& r : *list)
            dump.emplace_back(type, r.peer ? r.peer->getName() : "", r.pin, r.speaker);
    }
    return dump;
}

// The old binary form of a patcher's route tables, written independently of the reader.
struct RouteBytes {
    FMemoryStream stream;
    void i32(int32_t v) { ASSERT_TRUE(stream.writeInt32(v)); }
    // A side: per speaker its routes as (ID, speaker) pairs.
    void side(const std::vector<std::pair<int32_t, std::vector<std::pair<int32_t, int32_t>>>>& items)
    {
        i32(static_cast<int32_t>(items.size()));
        for (const auto& [speaker, routes] : items) {
            i32(speaker);
            i32(static_cast<int32_t>(routes.size()));
            for (const auto& [id, peerSpeaker] : routes) {
                i32(id);
                i32(peerSpeaker);
            }
        }
    }
};

bool readRoutes(ZykOpPatcher& patcher, const FMemoryStream& bytes, int64_t size)
{
    FMemoryStream in;
    EXPECT_TRUE(in.setSize(size));
    if (size > 0)
        std::memcpy(in.getData(), bytes.getData(), static_cast<size_t>(size));
    in.rewind();
    FObjectArchive archive(&in, false);
    return patcher.readObject(archive);
}

// O and P with a source before O and a sink after P, wired by the default routes.
struct RoutedPair : PatcherPair {
    SignalSource source{"source", stereo()};
    Sink sink{"sink", stereo()};
    RoutedPair() : PatcherPair(stereo())
    {
        unit.addChild(&source);
        unit.addChild(&o);
        unit.addChild(&p);
        unit.addChild(&sink);
        wire(source, o);
        p.applyDefaultRoutes(ASpeakerArrangement(-1), ASpeakerArrangement(-1), true);
        p.rebuild();
        wire(p, sink);
    }
    // Runs a block and tells which source channel reached each sink channel (-1: something else).
    std::vector<int32_t> origins()
    {
        unit.prepareOperators();
        unit.process();
        std::vector<int32_t> from;
        for (int32_t ch = 0; ch < 2; ++ch) {
            int32_t found = -1;
            for (int32_t src = 0; src < 2; ++src)
                if (sink.inputBuffer(0, ch)[5] == source.value(src, source.m_position - 64 + 5))
                    found = src;
            from.push_back(found);
        }
        return from;
    }
};

} // namespace

TEST(EnginePatcher, RotatingRoutesMovesSpeakersUnlessTheyRunThroughTheNode)
{
    RoutedPair pair;
    ASSERT_EQ(pair.origins(), (std::vector<int32_t>{0, 1}));
    const RouteDump start = dumpRoutes(pair.p, false);
    ASSERT_TRUE(pair.p.rotateRoutes(1, 0));   // O's side one step right: the speakers swap
    EXPECT_EQ(pair.origins(), (std::vector<int32_t>{1, 0}));
    ASSERT_TRUE(pair.p.rotateRoutes(-1, 0));
    EXPECT_EQ(pair.origins(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(dumpRoutes(pair.p, false), start);
    EXPECT_FALSE(pair.p.rotateRoutes(2, 2)) << "a whole turn makes no step";

    // A node on the left: a list routed through it stays where it is.
    FixedNode node("mono node", speakers({1}), 0);
    pair.p.setPatchedNode(&node, false, true);
    const RouteDump outputs = dumpRoutes(pair.o, true);
    const RouteDump inputs = dumpRoutes(pair.p, false);
    EXPECT_FALSE(pair.p.rotateRoutes(-1, 0));
    EXPECT_FALSE(pair.p.rotateRoutes(0, -1));
    EXPECT_FALSE(pair.p.rotateRoutes(-1, -1));
    EXPECT_EQ(dumpRoutes(pair.o, true), outputs);
    EXPECT_EQ(dumpRoutes(pair.p, false), inputs);
    pair.p.setPatchedNode(nullptr, false, true);

    // Fewer than two speakers on either side: nothing to rotate.
    PatcherPair single(mono());
    EXPECT_FALSE(single.p.rotateRoutes(1, 1));
}

TEST(EnginePatcher, BinaryRoutesAreReadWithinTheirBounds)
{
    RouteBytes good;
    good.i32(7);
    good.side({{1, {{-2, 2}}}, {2, {{-2, 1}, {-1, 1}}}});   // O's left to P's right and back; -1 dropped
    good.side({{1, {{-2, 2}}}, {2, {{-2, 1}, {0, 2}}}});     // no node: ID 0 dropped
    const int64_t size = good.stream.getSize();
    {
        RoutedPair pair;
        ASSERT_TRUE(readRoutes(pair.p, good.stream, size));
        const RouteDump expected{{1, "post splitter patcher", 0, 2}, {2, "post splitter patcher", 0, 1}};
        EXPECT_EQ(dumpRoutes(pair.o, true), expected);
        pair.p.rebuild();
        EXPECT_EQ(pair.origins(), (std::vector<int32_t>{1, 0}));
    }
    {
        // The leading value alone is an empty section: nothing changes.
        RoutedPair pair;
        const RouteDump before = dumpRoutes(pair.p, false);
        ASSERT_TRUE(readRoutes(pair.p, good.stream, 4));
        EXPECT_EQ(dumpRoutes(pair.p, false), before);
    }
    for (int64_t cut = 0; cut < size; ++cut) {
        if (cut == 4)
            continue;
        RoutedPair pair;
        const RouteDump before = dumpRoutes(pair.o, true);
        EXPECT_FALSE(readRoutes(pair.p, good.stream, cut)) << "cut at " << cut;
        EXPECT_EQ(dumpRoutes(pair.o, true), before) << "damaged data loses nothing, cut at " << cut;
    }

    struct Case { const char* what; std::function<void(RouteBytes&)> write; };
    const Case cases[] = {
        {"speakers past the data", [](RouteBytes& b) { b.i32(0); b.i32(1000000); }},
        {"negative speakers", [](RouteBytes& b) { b.i32(0); b.i32(-1); }},
        {"routes past the data", [](RouteBytes& b) { b.i32(0); b.i32(1); b.i32(1); b.i32(1 << 30); }},
        {"negative routes", [](RouteBytes& b) { b.i32(0); b.i32(1); b.i32(1); b.i32(-5); }},
        {"more routes than any speaker holds", [](RouteBytes& b) {
             b.i32(0);
             b.side({{1, std::vector<std::pair<int32_t, int32_t>>(65, {-2, 1})}});
             b.side({});
         }},
    };
    for (const auto& c : cases) {
        RouteBytes bad;
        c.write(bad);
        RoutedPair pair;
        EXPECT_FALSE(readRoutes(pair.p, bad.stream, bad.stream.getSize())) << c.what;
    }
}

TEST(EnginePatcher, BypassingSpeakersWaitForTheNodesLatency)
{
    PatcherPair pair(stereo());
    SignalSource source("source", stereo());
    FixedNode node("mono node", speakers({1}), 100);   // takes the left speaker, 100 samples late
    Sink sink("sink", stereo());
    pair.unit.addChild(&source);
    pair.unit.addChild(&pair.o);
    pair.unit.addChild(&pair.p);
    pair.unit.addChild(&sink);
    wire(source, pair.o);
    pair.p.setPatchedNode(&node, false, true);
    wire(pair.p, sink);

    ASSERT_NE(pair.p.getInputDelay(), nullptr);
    EXPECT_STREQ(pair.p.getInputDelay()->getName(), "patcher input delay ");
    EXPECT_EQ(pair.p.getInputDelay()->getDelay(), 100);
    EXPECT_EQ(pair.p.getInputDelay()->getMainInputChannels(), 1);
    EXPECT_EQ(pair.p.getLatency(), 100);
    EXPECT_EQ(node.inputConnection(0, 1)->getPeer(), &pair.o);
    EXPECT_EQ(pair.p.inputConnection(0, 1)->getPeer(), &node);
    EXPECT_EQ(pair.p.inputConnection(0, 2)->getPeer(), pair.p.getInputDelay());

    pair.unit.prepareOperators();
    for (int32_t b = 0; b < 5; ++b) {
        pair.unit.process();
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < 64; ++i) {
                const int64_t t = int64_t(b) * 64 + i;
                const float expected = t < 100 ? 0.0f : source.value(ch, t - 100);
                ASSERT_EQ(sink.inputBuffer(0, ch)[i], expected) << "channel " << ch << " sample " << t;
            }
    }

    // Without the node both speakers pass straight, with no delay left behind.
    pair.p.setPatchedNode(nullptr, false, true);
    EXPECT_EQ(pair.p.getInputDelay(), nullptr);
    EXPECT_EQ(pair.p.inputConnection(0, 1)->getPeer(), &pair.o);
    EXPECT_EQ(pair.p.inputConnection(0, 2)->getPeer(), &pair.o);
}

TEST(EnginePatcher, MergersAndSplittersGrowInsteadOfMultiplying)
{
    PatcherPair pair(mono());
    SignalSource a("a", mono(), 1.0f), b("b", mono(), 2.0f), c("c", mono(), 4.0f);
    Sink x("x", mono()), y("y", mono()), z("z", mono());
    for (ZykOperator* op : std::initializer_list<ZykOperator*>{&a, &b, &c, &pair.o, &pair.p, &x, &y, &z})
        pair.unit.addChild(op);
    pair.p.addInputRoute(0, &a, 0, 0);
    pair.p.addInputRoute(0, &b, 0, 0);
    pair.o.addOutputRoute(0, &x, 0, 0);
    pair.o.addOutputRoute(0, &y, 0, 0);
    pair.p.rebuild();
    ASSERT_EQ(pair.p.getMadeOperatorCount(), 1);
    EXPECT_STREQ(pair.p.getMadeOperator(0)->getName(), "patcher merger");
    EXPECT_EQ(pair.p.getMadeOperator(0)->getMainInputChannels(), 2);
    ASSERT_EQ(pair.o.getLinkedMadeOperatorCount(), 1);
    EXPECT_STREQ(pair.o.getLinkedMadeOperator(0)->getName(), "patcher splitter");
    EXPECT_EQ(pair.o.getLinkedMadeOperator(0)->getMainOutputChannels(), 2);

    pair.p.addInputRoute(0, &c, 0, 0);
    pair.o.addOutputRoute(0, &z, 0, 0);
    pair.p.rebuild();
    ASSERT_EQ(pair.p.getMadeOperatorCount(), 1);
    EXPECT_EQ(pair.p.getMadeOperator(0)->getMainInputChannels(), 3);
    ASSERT_EQ(pair.o.getLinkedMadeOperatorCount(), 1);
    EXPECT_EQ(pair.o.getLinkedMadeOperator(0)->getMainOutputChannels(), 3);
    EXPECT_EQ(x.inputConnection(0, 0)->getPeer(), pair.o.getLinkedMadeOperator(0));
    EXPECT_EQ(z.inputConnection(0, 0)->getPeer(), pair.o.getLinkedMadeOperator(0));

    // The merged speaker carries the sum.
    Sink reader("reader", mono());
    pair.unit.addChild(&reader);
    ASSERT_TRUE(reader.connectInput(&pair.p, 0, 0, 0, 0));
    pair.unit.prepareOperators();
    pair.unit.process();
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(reader.inputBuffer(0, 0)[i], a.value(0, i) + b.value(0, i) + c.value(0, i));

    // A disabled patcher connects nothing in and wires O straight to it.
    pair.p.setEnabled(false);
    pair.p.rebuild();
    EXPECT_EQ(pair.p.getMadeOperatorCount(), 0);
    EXPECT_EQ(pair.p.inputConnection(0, 0)->getPeer(), &pair.o);
}

TEST(EnginePatcher, RoutesRoundTripThroughAttributes)
{
    PatcherPair pair(surround51());
    FixedNode node("node", stereo(), 0);
    pair.unit.addChild(&pair.o);
    pair.unit.addChild(&pair.p);
    pair.p.setPatchedNode(&node, false, true);
    ASSERT_TRUE(pair.p.toggleBypass(3));   // centre: its direct route goes
    EXPECT_FALSE(pair.p.toggleBypass(1));  // left runs through the node on both sides
    const RouteDump outputs = dumpRoutes(pair.o, true);
    const RouteDump inputs = dumpRoutes(pair.p, false);
    EXPECT_EQ(outputs.size(), 5u);   // left and right to the node, four bypassing, less the centre
    FAttributes stored;
    ASSERT_TRUE(pair.p.storeAttributes(stored));

    // Back to the defaults, then restored.
    pair.p.applyDefaultRoutes(ASpeakerArrangement(-1), ASpeakerArrangement(-1), true);
    EXPECT_NE(dumpRoutes(pair.o, true), outputs);
    ASSERT_TRUE(pair.p.restoreAttributes(stored));
    EXPECT_EQ(dumpRoutes(pair.o, true), outputs);
    EXPECT_EQ(dumpRoutes(pair.p, false), inputs);

    // Too few items for the speakers: the routes stay as they are; no partner: refused.
    FAttributes few;
    few.addListObject("Prev Output Connections", Orvantide::IPtr<CmObject>::adopt(new FAttributes));
    ASSERT_TRUE(pair.p.restoreAttributes(few));
    EXPECT_EQ(dumpRoutes(pair.o, true), outputs);
    ZykOpPatcher lonely("lonely");
    EXPECT_FALSE(lonely.storeAttributes(stored));
    EXPECT_FALSE(lonely.restoreAttributes(stored));
}

TEST(EnginePatcher, OutputDelayComesAndGoes)
{
    ZykProcessUnit unit("unit");
    unit.setBlockSize(32, 32);
    ZykOpBus bus("bus", 1);
    bus.configureArrangements(stereo(), stereo());
    SignalSource source("source", stereo());
    ZykOpOutputPatcher out("main output patcher");
    unit.addChild(&source);
    unit.addChild(&out);
    out.attachBus(&bus);
    for (int32_t t : stereo().types())
        out.addInputRoute(t, &source, 0, t);
    out.rebuild();
    EXPECT_EQ(out.inputConnection(0, 1)->getPeer(), &source);
    out.setOutputDelay(64);
    ASSERT_NE(out.getOutputDelayOperator(), nullptr);
    EXPECT_STREQ(out.getOutputDelayOperator()->getName(), "patcher output delay");
    EXPECT_EQ(out.getOutputDelay(), 64);
    // The delay stands between the source and the patcher.
    EXPECT_EQ(out.inputConnection(0, 1)->getPeer(), out.getOutputDelayOperator());
    EXPECT_EQ(out.getOutputDelayOperator()->inputConnection(0, 1)->getPeer(), &source);
    out.setOutputDelay(0);
    EXPECT_EQ(out.getOutputDelayOperator(), nullptr);
    EXPECT_EQ(out.getOutputDelay(), 0);
    EXPECT_EQ(out.inputConnection(0, 2)->getPeer(), &source);
}

TEST(EnginePatcher, ACloneKeepsItsRoutesAndLeavesNodeAndBusToTheOriginal)
{
    PatcherPair pair(stereo());
    SignalSource source("source", stereo());
    FixedNode node("mono node", speakers({1}), 100);
    Sink sink("sink", stereo());
    for (ZykOperator* op : std::initializer_list<ZykOperator*>{&source, &pair.o, &pair.p, &sink})
        pair.unit.addChild(op);
    wire(source, pair.o);
    pair.p.setPatchedNode(&node, false, true);
    wire(pair.p, sink);
    const RouteDump before = dumpRoutes(pair.p, false);
    {
        auto copy = Orvantide::IPtr<CmObject>::adopt(pair.p.clone());
        ASSERT_NE(copy.get(), nullptr);
        ASSERT_TRUE(copy->isA(ZykOpPatcher::kClassName));
        auto& clone = *static_cast<ZykOpPatcher*>(copy.get());
        EXPECT_TRUE(clone.getInputArrangement(0)->isSameAs(stereo()));
        EXPECT_EQ(clone.getLinkedOutputPatcher(), &pair.o);
        EXPECT_EQ(clone.getPatchedNode(), nullptr) << "a node has one parent";
        EXPECT_EQ(clone.getMadeOperatorCount(), 0);
        EXPECT_EQ(clone.getInputDelay(), nullptr);
        RouteDump direct;
        for (const auto& route : before)
            if (std::get<1>(route) != "mono node")
                direct.push_back(route);
        ASSERT_LT(direct.size(), before.size());
        EXPECT_EQ(dumpRoutes(clone, false), direct);
        clone.addInputRoute(2, &source, 0, 2);
        EXPECT_EQ(dumpRoutes(pair.p, false), before) << "the tables are the clone's own";
    }
    EXPECT_EQ(node.getParent(), &pair.p);
    EXPECT_EQ(pair.p.inputConnection(0, 1)->getPeer(), &node);
    EXPECT_EQ(pair.p.inputConnection(0, 2)->getPeer(), pair.p.getInputDelay());
    pair.unit.prepareOperators();
    for (int32_t b = 0; b < 3; ++b)
        pair.unit.process();
    for (int32_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ(sink.inputBuffer(0, ch)[0], source.value(ch, 128 - 100)) << "the original still plays";

    // An output patcher's copy feeds no bus and has a delay of its own; a downmix copy keeps its pins.
    ZykOpBus bus("bus", 1);
    bus.configureArrangements(stereo(), stereo());
    ZykOpOutputPatcher out("main output patcher");
    out.setPatchArrangement(stereo(), false);
    out.attachBus(&bus);
    out.setOutputDelay(64);
    auto outCopy = Orvantide::IPtr<CmObject>::adopt(out.clone());
    ASSERT_NE(outCopy.get(), nullptr);
    auto& outClone = *static_cast<ZykOpOutputPatcher*>(outCopy.get());
    EXPECT_EQ(outClone.getAttachedBus(), nullptr);
    EXPECT_EQ(bus.getSourceCount(), 1);
    EXPECT_EQ(outClone.getOutputDelay(), 64);
    ASSERT_NE(outClone.getOutputDelayOperator(), out.getOutputDelayOperator());
    EXPECT_EQ(outClone.getOutputDelayOperator()->getParent(), &outClone);
    ZykOpDownmixPatcher downmix("downmix");
    downmix.setPins(surround51(), stereo());
    auto downCopy = Orvantide::IPtr<CmObject>::adopt(downmix.clone());
    ASSERT_NE(downCopy.get(), nullptr);
    EXPECT_EQ(static_cast<ZykOperator*>(downCopy.get())->getMainInputChannels(), 6);
    EXPECT_EQ(static_cast<ZykOperator*>(downCopy.get())->getMainOutputChannels(), 2);
}

TEST(EnginePatcher, DownmixPatcherKeepsItsPins)
{
    ZykOpDownmixPatcher downmix("downmix");
    downmix.setPins(surround51(), stereo());
    EXPECT_TRUE(downmix.configureArrangements(mono(), mono()));
    EXPECT_EQ(downmix.getMainInputChannels(), 6);
    EXPECT_EQ(downmix.getMainOutputChannels(), 2);
}

}  // namespace engine_patcher_test
