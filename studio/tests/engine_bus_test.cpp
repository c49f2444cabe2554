#include "studio/engine/zykopbus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/engine/zykopoutputpatcher.h"
#include "studio/engine/zykprocessroot.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_bus_test {

using namespace enginetest;

namespace {

// Keeps the UID counter of the program as the test found it.
class EngineBus : public ::testing::Test {
protected:
    void SetUp() override { m_counter = ZykOpBus::getUIDCounter(); }
    void TearDown() override { ZykOpBus::setUIDCounter(m_counter); }
    int32_t m_counter = 1;
};

// The binary form of a bus as old projects hold it, written independently of the reader.
struct BusBytes {
    FMemoryStream stream;
    void i32(int32_t v) { ASSERT_TRUE(stream.writeInt32(v)); }
    void u8(uint8_t v) { ASSERT_TRUE(stream.writeUInt8(v)); }
    void arrangement(std::initializer_list<int32_t> types)
    {
        i32(static_cast<int32_t>(types.size()));
        for (int32_t t : types)
            i32(t);
    }
    void text(const char* s)
    {
        const int32_t n = static_cast<int32_t>(std::strlen(s)) + 1;
        i32(n);
        ASSERT_EQ(stream.write(s, n), n);
    }
    // UID, type, stereo in and out, name, marker 2 with no extension, then the child count.
    void bus(int32_t uid, const char* name, int32_t children)
    {
        i32(uid);
        i32(1);
        arrangement({1, 2});
        arrangement({1, 2});
        text(name);
        u8(2);
        u8(0);
        i32(children);
    }
};

bool readBus(ZykOpBus& bus, const uint8_t* data, int64_t size)
{
    FMemoryStream in;
    EXPECT_TRUE(in.setSize(size));
    if (size > 0)
        std::memcpy(in.getData(), data, static_cast<size_t>(size));
    in.rewind();
    FObjectArchive archive(&in, false);
    return bus.readObject(archive);
}

} // namespace

TEST_F(EngineBus, SumsThePatchersThatFeedEachChannel)
{
    ZykProcessRoot root;
    ZykOpBus bus("group", ZykOpBus::kGroup);
    bus.configureArrangements(stereo(), stereo());
    Feeder a("a", stereo(), 1.0f, &bus), b("b", stereo(), 2.0f, &bus), c("c", stereo(), 3.0f, &bus);
    c.source.m_deadSpeaker = 2;
    ZykProcessUnit busUnit("bus unit");
    busUnit.addChild(&bus);
    startEngine(root, {&a.unit, &b.unit, &c.unit, &busUnit}, 32);

    ASSERT_TRUE(root.driverCallback());
    for (int32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(bus.outputBuffer(0, 0)[i], a.source.value(0, i) + b.source.value(0, i) + c.source.value(0, i));
        EXPECT_EQ(bus.outputBuffer(0, 1)[i], a.source.value(1, i) + b.source.value(1, i));
    }
    for (Feeder* f : {&a, &b, &c})
        EXPECT_EQ(f->patcher.getReadIndex(), 1);
    EXPECT_EQ(bus.countSources(), 3);
    EXPECT_EQ(bus.findSourcePatcher(2), &c.patcher);
    EXPECT_EQ(bus.findSourcePatcher(3), nullptr);
    EXPECT_EQ(bus.findSourcePatcher(-1), nullptr);
}

TEST_F(EngineBus, WithoutBlocksItAnswersFalseUnlessAChildRuns)
{
    ZykProcessRoot root;
    ZykOpBus bus("group", ZykOpBus::kGroup);
    bus.configureArrangements(surround51(), surround51());
    Feeder a("a", surround51(), 1.0f, &bus);
    ZykProcessUnit busUnit("bus unit");
    busUnit.addChild(&bus);
    startEngine(root, {&a.unit, &busUnit}, 16);
    a.unit.setRunInBlock(false);   // the feeder delivers nothing

    for (int32_t i = 0; i < 16; ++i)
        bus.outputBuffer(0, 0)[i] = 4.0f;
    EXPECT_FALSE(bus.process());
    EXPECT_EQ(bus.outputBuffer(0, 0)[0], 4.0f);

    // A stereo child covering L and R adds its source into the parent's buffers after the parent's sum.
    ZykOpBus* child = bus.createChildBus("child", stereo());
    EXPECT_EQ(child->getOutputArrangement(0)->getSpeakerCount(), 2);
    Feeder k("k", stereo(), 5.0f, child);
    root.suspendEngine();
    root.setUnitList({&a.unit, &k.unit, &busUnit});
    ASSERT_TRUE(root.requestResume());
    root.setProcessing(false);
    root.setProcessing(true);
    a.unit.setRunInBlock(false);
    ASSERT_TRUE(root.driverCallback());
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(bus.outputBuffer(0, 0)[i], k.source.value(0, i));
        EXPECT_EQ(bus.outputBuffer(0, 1)[i], k.source.value(1, i));
        EXPECT_EQ(bus.outputBuffer(0, 2)[i], 0.0f);
    }
    a.unit.setRunInBlock(true);
    ASSERT_TRUE(root.driverCallback());
    // The feeder's source starts its own count with the first block it runs.
    EXPECT_EQ(bus.outputBuffer(0, 0)[3], a.source.value(0, 3) + k.source.value(0, 16 + 3));
    EXPECT_EQ(bus.outputBuffer(0, 4)[3], a.source.value(4, 3));
    EXPECT_EQ(bus.countSources(), 2);
    EXPECT_EQ(bus.findSourcePatcher(1), &k.patcher);
    EXPECT_TRUE(bus.isBusOrChild(child));
}

TEST_F(EngineBus, StaleBlocksAreSkippedAndLaterOnesWait)
{
    ZykProcessRoot root;
    ZykOpBus bus("bus", ZykOpBus::kDefault);
    bus.configureArrangements(mono(), mono());
    Feeder a("a", mono(), 1.0f, &bus);
    a.unit.setUnitBufferSetCount(2);
    ZykProcessUnit busUnit("bus unit");
    busUnit.addChild(&bus);
    startEngine(root, {&a.unit, &busUnit}, 16);
    busUnit.setRunInBlock(false);
    ASSERT_TRUE(root.driverCallback());   // a block for 0
    ASSERT_TRUE(root.driverCallback());   // and one for 16
    ASSERT_EQ(a.patcher.getWriteIndex(), 2);

    EXPECT_FALSE(a.patcher.selectBlock(-16));
    EXPECT_EQ(a.patcher.getReadIndex(), 0);
    EXPECT_TRUE(a.patcher.selectBlock(16));
    EXPECT_EQ(a.patcher.getReadIndex(), 1);   // the block for 0 was skipped
    a.patcher.consumeBlock();
    EXPECT_FALSE(a.patcher.selectBlock(16));

    // Stopped: nothing is selected until the unit settles, which drops what is pending.
    root.setProcessing(false);
    EXPECT_EQ(a.patcher.getStartCounter() & 1, 0);
    EXPECT_TRUE(a.unit.isSettled());
}

TEST_F(EngineBus, ArrangementsAndChildren)
{
    ZykOpBus bus("bus", ZykOpBus::kDefault);
    bus.configureArrangements(stereo(), stereo());
    const ASpeakerArrangement* before = bus.getOutputArrangement(0);
    EXPECT_EQ(before->getSpeakerCount(), 2);
    bus.configureArrangements(stereo(), surround51());
    EXPECT_EQ(bus.getOutputArrangement(0)->types(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bus.getInputArrangement(0)->getSpeakerCount(), 6);

    ZykOpBus* child = bus.createChildBus("side", speakers({5, 6, 7}));
    EXPECT_EQ(child->getOutputArrangement(0)->types(), (std::vector<int32_t>{5, 6}));
    EXPECT_TRUE(child->isA(ZykOpChildBus::kClassName));
    EXPECT_EQ(bus.getChildBus(0), child);
    EXPECT_EQ(bus.getChildBus(1), nullptr);
    bus.removeChildBus(nullptr);
    bus.removeChildBus(child);
    EXPECT_EQ(bus.getChildBusCount(), 0);
}

TEST_F(EngineBus, UIDsMoveTheCounterPastStoredNumbers)
{
    ZykOpBus::setUIDCounter(3);
    ZykOpBus fresh("fresh", 1);
    EXPECT_EQ(fresh.getBusUID(), 3);
    EXPECT_EQ(ZykOpBus::getUIDCounter(), 4);

    struct Case { int32_t stored; int32_t counterAfter; };
    const Case cases[] = {{4000000 + 5, 6}, {2, 4}, {-9, 4}, {4, 5}};
    for (const auto& c : cases) {
        ZykOpBus::setUIDCounter(4);
        FAttributes attributes;
        attributes.setInt64("Bus UID", c.stored);
        ZykOpBus bus("bus", 1);
        ZykOpBus::setUIDCounter(4);
        ASSERT_TRUE(bus.restoreAttributes(attributes));
        EXPECT_EQ(bus.getBusUID(), c.stored);
        EXPECT_EQ(ZykOpBus::getUIDCounter(), c.counterAfter) << c.stored;
    }
    ZykOpBus seven("seven", 1);
    seven.setBusUID(7);
    EXPECT_EQ(seven.makeUIDInternal(), -7);
    EXPECT_EQ(seven.makeUIDInternal(), -7);
}

TEST_F(EngineBus, AttributesRoundTripAndDropUncoveredChildren)
{
    ZykOpBus bus("main", ZykOpBus::kGroup);
    bus.configureArrangements(surround51(), surround51());
    bus.createChildBus("front", stereo());
    FAttributes stored;
    ASSERT_TRUE(bus.storeAttributes(stored));

    ZykOpBus copy;
    ASSERT_TRUE(copy.restoreAttributes(stored));
    EXPECT_STREQ(copy.getName(), "main");
    EXPECT_EQ(copy.getBusType(), ZykOpBus::kGroup);
    EXPECT_EQ(copy.getBusUID(), bus.getBusUID());
    EXPECT_EQ(copy.getOutputArrangement(0)->getSpeakerCount(), 6);
    ASSERT_EQ(copy.getChildBusCount(), 1);
    EXPECT_STREQ(copy.getChildBus(0)->getName(), "front");

    // A child with a speaker the parent lacks is removed.
    FAttributes narrow;
    ZykOpBus small("small", 1);
    small.configureArrangements(stereo(), stereo());
    ASSERT_TRUE(small.storeAttributes(narrow));
    auto* child = new FAttributes;
    child->setText("Name", "wide");
    child->setObject("Input Arrangement", Orvantide::IPtr<CmObject>::adopt(new ASpeakerArrangement(speakers({1, 3}))));
    child->setObject("Output Arrangement", Orvantide::IPtr<CmObject>::adopt(new ASpeakerArrangement(speakers({1, 3}))));
    narrow.addListObject("Child Bus", Orvantide::IPtr<CmObject>::adopt(child));
    ZykOpBus read;
    ASSERT_TRUE(read.restoreAttributes(narrow));
    EXPECT_EQ(read.getChildBusCount(), 0);
}

TEST_F(EngineBus, BinaryFormsAreReadWithinTheirBounds)
{
    BusBytes good;
    good.bus(12, "Group 1", 1);
    good.bus(13, "Child", 0);
    const int64_t size = good.stream.getSize();
    {
        ZykOpBus bus;
        ASSERT_TRUE(readBus(bus, good.stream.getData(), size));
        EXPECT_STREQ(bus.getName(), "Group 1");
        EXPECT_EQ(bus.getBusUID(), 12);
        ASSERT_EQ(bus.getChildBusCount(), 1);
        EXPECT_EQ(bus.getChildBus(0)->getBusUID(), 13);
    }
    for (int64_t cut = 0; cut < size; ++cut) {
        ZykOpBus bus;
        EXPECT_FALSE(readBus(bus, good.stream.getData(), cut)) << "cut at " << cut;
    }

    struct Case { const char* what; std::function<void(BusBytes&)> write; };
    const Case cases[] = {
        {"children past the data", [](BusBytes& b) { b.bus(1, "a", 1000000); }},
        {"negative children", [](BusBytes& b) { b.bus(1, "a", -1); }},
        {"name longer than the record", [](BusBytes& b) { b.i32(1); b.i32(1); b.arrangement({}); b.arrangement({}); b.i32(1 << 30); }},
        {"negative name", [](BusBytes& b) { b.i32(1); b.i32(1); b.arrangement({}); b.arrangement({}); b.i32(-4); }},
        {"more speakers than the data", [](BusBytes& b) { b.i32(1); b.i32(1); b.i32(100000); }},
    };
    for (const auto& c : cases) {
        BusBytes bad;
        c.write(bad);
        ZykOpBus bus;
        EXPECT_FALSE(readBus(bus, bad.stream.getData(), bad.stream.getSize())) << c.what;
    }

    // Nested 10,000 deep: refused without exhausting the stack.
    BusBytes deep;
    for (int32_t i = 0; i < 10000; ++i)
        deep.bus(i + 1, "n", 1);
    deep.bus(20000, "n", 0);
    ZykOpBus bus;
    EXPECT_FALSE(readBus(bus, deep.stream.getData(), deep.stream.getSize()));

    // A name without terminator inside its field reads only within the field.
    BusBytes raw;
    raw.i32(5);
    raw.i32(1);
    raw.arrangement({1});
    raw.arrangement({1});
    raw.i32(3);
    raw.u8('a');
    raw.u8('b');
    raw.u8('c');
    raw.u8(2);
    raw.u8(0);
    raw.i32(0);
    ZykOpBus named;
    ASSERT_TRUE(readBus(named, raw.stream.getData(), raw.stream.getSize()));
    EXPECT_STREQ(named.getName(), "abc");
}

TEST_F(EngineBus, ACloneKeepsTheNumberAndSourcesWithTablesOfItsOwn)
{
    ZykOpBus bus("Group 1", ZykOpBus::kGroup);
    bus.configureArrangements(surround51(), surround51());
    Feeder a("a", surround51(), 1.0f, &bus), b("b", stereo(), 2.0f, nullptr);
    ZykOpBus* child = bus.createChildBus("front", stereo());
    child->addSource(&b.patcher);
    bus.setBusFlags(0);
    bus.setOwner(&bus);
    const int32_t counter = ZykOpBus::getUIDCounter();

    auto copy = Orvantide::IPtr<CmObject>::adopt(bus.clone());
    ASSERT_TRUE(copy && copy->isA(ZykOpBus::kClassName));
    auto* clone = static_cast<ZykOpBus*>(copy.get());
    EXPECT_EQ(ZykOpBus::getUIDCounter(), counter) << "a clone keeps the number";
    EXPECT_EQ(clone->getBusUID(), bus.getBusUID());
    EXPECT_EQ(clone->getBusType(), ZykOpBus::kGroup);
    EXPECT_EQ(clone->getBusFlags(), 0u);
    EXPECT_EQ(clone->getOwner(), &bus);
    EXPECT_STREQ(clone->getName(), "Group 1");
    EXPECT_TRUE(clone->getOutputArrangement(0)->isSameAs(surround51()));
    ASSERT_EQ(clone->getSourceCount(), 1);
    EXPECT_EQ(clone->getSource(0), &a.patcher);
    EXPECT_EQ(clone->findSourcePatcher(0), &a.patcher);
    ASSERT_EQ(clone->getChildBusCount(), 1);
    ZykOpBus* clonedChild = clone->getChildBus(0);
    EXPECT_NE(clonedChild, child);
    EXPECT_EQ(clonedChild->getParent(), clone);
    EXPECT_EQ(clonedChild->getBusUID(), child->getBusUID());
    EXPECT_EQ(clonedChild->countSources(), 1);
    EXPECT_EQ(clone->countSources(), 2);
    EXPECT_EQ(a.patcher.getAttachedBus(), &bus) << "the sources still feed the original";

    copy = nullptr;
    EXPECT_EQ(bus.getSourceCount(), 1);
    EXPECT_EQ(a.patcher.getAttachedBus(), &bus);
    ZykOpWexilOutputBus driverBus("Main");
    auto driverCopy = Orvantide::IPtr<CmObject>::adopt(driverBus.clone());
    EXPECT_TRUE(driverCopy && driverCopy->isA(ZykOpWexilOutputBus::kClassName)) << "driver buses are copied too";
    child->removeSource(&b.patcher);
}

}  // namespace engine_bus_test
