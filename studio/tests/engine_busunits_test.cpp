#include "studio/engine/zykprocessbus.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "studio/engine/zykopbus.h"
#include "studio/engine/zykoprecorder.h"
#include "studio/engine/zykopwexiloutputbus.h"
#include "studio/engine/zykprocessbusrecorder.h"
#include "studio/engine/zykprocesschannel.h"
#include "studio/engine/zykprocessrecorder.h"
#include "studio/engine/zykprocesswexiloutputs.h"
#include "studio/slots/aslotfolder.h"
#include "studio/tests/engine_fixtures.h"

namespace engine_busunits_test {

using namespace enginetest;

namespace {

constexpr int32_t kBlock = 64;

// A stereo bus, configured before anything attaches to it.
struct StereoBus : ZykOpBus {
    StereoBus(const char* name, int32_t type) : ZykOpBus(name, type) { configureArrangements(stereo(), stereo()); }
};

// A channel with a record tap whose output the bus recorder reads.
struct RecordRig {
    ZykProcessRoot root;
    StereoBus input{"input", ZykOpBus::kDefault};
    Feeder feeder{"feeder", stereo(), 2.0f, &input};
    ZykOpBus group{"group", ZykOpBus::kGroup};
    ZykProcessUnit groupUnit{"group"};
    ASlotFolder outputs{"Outputs"};
    ZykProcessChannel channel{"channel", nullptr, nullptr, nullptr, nullptr, nullptr, false, true, &outputs, nullptr};
    ZykProcessBusRecorder recorder{"bus recorder"};

    RecordRig()
    {
        group.configureArrangements(stereo(), stereo());
        groupUnit.addChild(&group);
        recorder.getBus()->configureArrangements(stereo(), stereo());
        channel.setInputOperator(&input);
        channel.configureArrangement(stereo());
        channel.setOutputBus(&group);
        channel.setRecordTap(recorder.getBus());
        startEngine(root, {&feeder.unit, &channel, &groupUnit, &recorder}, kBlock);
    }
    ~RecordRig()
    {
        (void)root.setProcessing(false);
        channel.setRecordTap(nullptr);
    }
};

} // namespace

TEST(EngineBusUnits, EachUnitMakesItsBusAsAChild)
{
    struct Row {
        std::unique_ptr<ZykProcessBus> unit;
        const char* busClass;
        int32_t busType;
        bool enabled;
    };
    Row rows[] = {
        {std::make_unique<ZykProcessRecorder>("rec", 12), ZykOpRecorder::kClassName, 12, true},
        {std::make_unique<ZykProcessBusRecorder>("shared"), ZykOpRecorder::kClassName, 20, false},
        {std::make_unique<ZykProcessWexilOutputs>("Main Out", 1), ZykOpWexilOutputBus::kClassName, 11, true},
    };
    for (Row& row : rows) {
        ZykOpBus* bus = row.unit->getBus();
        ASSERT_NE(bus, nullptr) << row.unit->getName();
        EXPECT_TRUE(bus->isA(row.busClass));
        EXPECT_EQ(bus->getBusType(), row.busType);
        EXPECT_EQ(bus->getParent(), row.unit.get());
        EXPECT_EQ(row.unit->isEnabled(), row.enabled);
        EXPECT_EQ(bus->isEnabled(), row.enabled);
    }
    EXPECT_STREQ(rows[0].unit->getBus()->getName(), "recorder bus");
    EXPECT_STREQ(rows[2].unit->getBus()->getName(), "Main Out") << "the driver bus is named after its unit";
    ZykProcessWexilOutputs unnamed(nullptr, 0);
    EXPECT_STREQ(unnamed.getBus()->getName(), "");
}

TEST(EngineBusUnits, TheRegisteredDefaultsAreMadeByName)
{
    const CmClassDictionary& dictionary = CmClassDictionary::registry();
    struct Row {
        const char* name;
        const char* parent;
        int32_t busType;
    };
    const Row rows[] = {{"ZykProcessBus", "ZykProcessUnit", -1},
                        {"ZykProcessRecorder", "ZykProcessBus", 12},
                        {"ZykProcessBusRecorder", "ZykProcessRecorder", 20},
                        {"ZykProcessWexilOutputs", "ZykProcessBus", 11}};
    for (const Row& row : rows) {
        const CmClassInfo* info = dictionary.findClass(row.name);
        ASSERT_NE(info, nullptr) << row.name;
        ASSERT_NE(info->getParent(), nullptr);
        EXPECT_STREQ(info->getParent()->getName(), row.parent);
        auto object = info->createInstance();
        ASSERT_TRUE(object) << row.name;
        auto* unit = static_cast<ZykProcessBus*>(object.get());
        if (row.busType < 0)
            EXPECT_EQ(unit->getBus(), nullptr);
        else
            EXPECT_EQ(unit->getBus()->getBusType(), row.busType) << row.name;
    }
}

TEST(EngineBusUnits, AUnitWithoutBusDoesNothing)
{
    ZykProcessBus unit("empty");
    EXPECT_FALSE(unit.process());
    EXPECT_EQ(unit.getLatency(), 0);
    EXPECT_EQ(unit.getTimeOffset(nullptr), 0);
    EXPECT_EQ(unit.getSourceCount(), 0);
    EXPECT_EQ(unit.getSource(0), nullptr);
    ZykProcessRecorder recorder("rec", 12);
    recorder.setBus(nullptr);
    EXPECT_EQ(recorder.getDestinationCount(), 0);
    EXPECT_EQ(recorder.getDestination(0), nullptr);
    EXPECT_EQ(recorder.getDestination(-1), nullptr);
}

TEST(EngineBusUnits, ABusUnitsSourcesAreTheUnitsFeedingItsBus)
{
    ZykProcessRoot root;
    ZykProcessBus unit("sum");
    ZykOpBus bus("sum", ZykOpBus::kGroup);
    bus.configureArrangements(stereo(), stereo());
    unit.setBus(&bus);
    Feeder a("a", stereo(), 1.0f, &bus), b("b", stereo(), 100.0f, &bus);
    EXPECT_EQ(unit.getSourceCount(), 2);
    EXPECT_EQ(unit.getSource(0), &a.unit);
    EXPECT_EQ(unit.getSource(1), &b.unit);
    EXPECT_EQ(unit.getSource(2), nullptr);
    startEngine(root, {&a.unit, &b.unit, &unit}, kBlock);
    ASSERT_TRUE(root.driverCallback());
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i)
            ASSERT_EQ(bus.outputBuffer(0, c)[i], a.source.value(c, i) + b.source.value(c, i));
    (void)root.setProcessing(false);
    unit.setBus(nullptr);
}

TEST(EngineBusUnits, TheRecorderAnswersTheChannelsThatReadIt)
{
    ZykProcessRoot root;
    ZykProcessRecorder recorder("rec", 12);
    recorder.getBus()->configureArrangements(stereo(), stereo());
    ZykProcessChannel reader("reader", nullptr, 0), other("other", nullptr, 0);
    reader.setInputOperator(recorder.getBus());
    startEngine(root, {&recorder, &reader, &other}, kBlock);
    EXPECT_EQ(recorder.getDestinationCount(), 1);
    EXPECT_EQ(recorder.getDestination(0), &reader);
    EXPECT_EQ(recorder.getDestination(1), nullptr);
    (void)root.setProcessing(false);
    reader.setInputOperator(nullptr);
}

TEST(EngineBusUnits, AcquireAndReleaseUseCountTheUsersOfTheSharedRecorder)
{
    RecordRig rig;
    auto recorded = [&rig] {
        (void)rig.root.driverCallback();
        (void)rig.root.driverCallback();
        return rig.recorder.getBus()->outputBuffer(0, 0)[kBlock - 1];
    };
    EXPECT_EQ(recorded(), 0.0f) << "made disabled";
    struct Step {
        bool acquire;
        int32_t count;
        bool enabled;
    };
    const Step steps[] = {
        {false, 0, false}, // release at 0 does nothing
        {true, 1, true},   // the first enables the bus and the tap
        {true, 2, true},   // a second only counts
        {false, 1, true},
        {false, 0, false}, // the last disables both
        {false, 0, false},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.acquire ? rig.recorder.acquire() : rig.recorder.releaseUse(), step.count);
        EXPECT_EQ(rig.recorder.getUseCount(), step.count);
        EXPECT_EQ(rig.recorder.isEnabled(), step.enabled);
        EXPECT_EQ(rig.recorder.getBus()->isEnabled(), step.enabled);
        EXPECT_EQ(rig.root.getSuspendCount(), 0) << "every suspension is resumed";
        const float got = recorded();
        EXPECT_EQ(got, step.enabled ? rig.feeder.source.value(0, rig.feeder.source.m_position - 1) : 0.0f);
    }
}

} // namespace engine_busunits_test
