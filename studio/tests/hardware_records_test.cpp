// The MIDI records exchanged with the studio-manager host: records to MIDI bytes, program events to
// records, the event queue the host reads, the client info and the client object's faces.

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/fuid.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "studio/hardware/clientiunknown.h"
#include "studio/hardware/mpevent.h"
#include "studio/ports/pportregistry.h"
#include "studio/studio/pstudio.h"

namespace hardware_records_test {

using Orvantide::MPEvent;
using Bytes = std::vector<uint8_t>;

namespace {

MPEvent record(uint32_t type, uint32_t channel, std::initializer_list<uint8_t> data, uint32_t count = 0)
{
    MPEvent r;
    r.type = type;
    r.channel = channel;
    r.count = count;
    int i = 0;
    for (uint8_t d : data)
        r.data[i++] = d;
    return r;
}

MPEvent sysexRecord(uint32_t type, const Bytes& bytes, uint32_t count)
{
    MPEvent r = record(type, 0, {}, count);
    r.sysexBlock = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(bytes.data()));
    return r;
}

// Keeps every event its port is sent, as bytes.
struct Collector : IMidiEventReceiver {
    void receive(int32_t, const PMidiEvent& event) override
    {
        Bytes bytes = event.toBytes();
        received.push_back(bytes);
    }
    std::vector<Bytes> received;
};

} // namespace

TEST(HardwareRecords, RecordsBecomeTheirMidiMessages)
{
    const Bytes sysex = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const Bytes continuation = {0x01, 0x02, 0xF7};
    struct Row {
        const char* what;
        MPEvent in;
        std::vector<Bytes> out;
    };
    const Row rows[] = {
        {"rpn", record(MPEvent::kRpn, 1, {0, 0, 2, 0}),
         {{0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 6, 2}, {0xB1, 38, 0}}},
        {"nrpn", record(MPEvent::kNrpn, 0, {1, 2, 3, 4}), {{0xB0, 99, 1}, {0xB0, 98, 2}, {0xB0, 6, 3}, {0xB0, 38, 4}}},
        {"bank and program", record(MPEvent::kBankProgram, 2, {5, 6, 7}), {{0xB2, 0, 5}, {0xB2, 32, 6}, {0xC2, 7}}},
        {"note off", record(MPEvent::kNoteOff, 3, {60, 64}), {{0x83, 60, 64}}},
        {"note on", record(MPEvent::kNoteOn, 0, {60, 100, 30}), {{0x90, 60, 100}}},
        {"note on with its off", record(MPEvent::kNoteOn, 0, {60, 100, 30}, 1), {{0x90, 60, 100}, {0x80, 60, 30}}},
        {"poly pressure", record(MPEvent::kPolyPressure, 15, {60, 10}), {{0xAF, 60, 10}}},
        {"control change", record(MPEvent::kControlChange, 4, {7, 100}), {{0xB4, 7, 100}}},
        {"program change", record(MPEvent::kProgramChange, 5, {9, 0x99}), {{0xC5, 9}}},
        {"channel pressure", record(MPEvent::kChannelPressure, 6, {50}), {{0xD6, 50}}},
        {"pitch bend", record(MPEvent::kPitchBend, 7, {0, 64}), {{0xE7, 0, 64}}},
        {"system exclusive", sysexRecord(MPEvent::kSysex, sysex, 5), {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
        {"continuation", sysexRecord(MPEvent::kSysexContinuation, continuation, 3), {{0xF7, 0x01, 0x02, 0xF7}}},
    };
    for (const Row& row : rows) {
        std::vector<Bytes> out;
        EXPECT_EQ(MPEventConversion::toMessages(&row.in, 1, out), Orvantide::kResultOk) << row.what;
        EXPECT_EQ(out, row.out) << row.what;
    }
}

TEST(HardwareRecords, RecordsThatWouldReachTheHardwareWrongAreRefused)
{
    const Bytes inner = {0x01, 0xF0, 0x02, 0xF7};
    const Bytes early = {0x01, 0xF7, 0x02};
    const Bytes fine = {0x01, 0x02, 0xF7};
    struct Row {
        const char* what;
        MPEvent in;
        int32_t count;
    };
    const Row rows[] = {
        {"count 2", record(MPEvent::kControlChange, 0, {1, 2}), 2},
        {"count 0", record(MPEvent::kControlChange, 0, {1, 2}), 0},
        {"channel 16", record(MPEvent::kControlChange, 16, {1, 2}), 1},
        {"data byte above 0x7F", record(MPEvent::kControlChange, 0, {1, 0x80}), 1},
        {"release velocity above 0x7F", record(MPEvent::kNoteOn, 0, {60, 100, 0x90}, 1), 1},
        {"rpn value above 0x7F", record(MPEvent::kRpn, 0, {0, 0, 0, 0xFF}), 1},
        {"null block", sysexRecord(MPEvent::kSysex, {}, 3), 1},
        {"empty block", sysexRecord(MPEvent::kSysex, fine, 0), 1},
        {"oversized block", sysexRecord(MPEvent::kSysex, fine, MPEventConversion::kMaxSysexBytes + 1), 1},
        {"status byte inside", sysexRecord(MPEvent::kSysex, inner, 4), 1},
        {"F7 before the end", sysexRecord(MPEvent::kSysexContinuation, early, 3), 1},
        {"other", record(MPEvent::kOther, 0, {1}), 1},
        {"real time", record(MPEvent::kRealTime, 0, {0xF8}), 1},
    };
    for (const Row& row : rows) {
        std::vector<Bytes> out = {{0x01}};
        EXPECT_EQ(MPEventConversion::toMessages(&row.in, row.count, out), Orvantide::kNotImplemented) << row.what;
        EXPECT_TRUE(out.empty()) << row.what;
    }
}

TEST(HardwareRecords, ProgramEventsBecomeRecords)
{
    struct Row {
        const char* what;
        Orvantide::IPtr<PMidiEvent> event;
        uint32_t type;
        uint32_t channel;
        Bytes data;
    };
    auto make = [](int32_t status, int32_t d1, int32_t d2) {
        return Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(status, d1, d2));
    };
    const Row rows[] = {
        {"note on", make(0x95, 60, 100), MPEvent::kNoteOn, 5, {60, 100, 0, 0}},
        {"note off", make(0x80, 61, 0), MPEvent::kNoteOff, 0, {61, 0, 0, 0}},
        {"poly pressure", make(0xA2, 62, 3), MPEvent::kPolyPressure, 2, {62, 3, 0, 0}},
        {"control change", make(0xBF, 7, 99), MPEvent::kControlChange, 15, {7, 99, 0, 0}},
        {"pitch bend", make(0xE1, 0, 64), MPEvent::kPitchBend, 1, {0, 64, 0, 0}},
        {"program change", make(0xC3, 12, 0), MPEvent::kProgramChange, 3, {12, 0, 0, 0}},
        {"channel pressure", make(0xD4, 33, 0), MPEvent::kChannelPressure, 4, {33, 0, 0, 0}},
        {"clock", make(0xF8, 0, 0), MPEvent::kRealTime, 0, {0xF8, 0, 0, 0}},
        {"start", make(0xFA, 0, 0), MPEvent::kRealTime, 0, {0xFA, 0, 0, 0}},
        {"continue", make(0xFB, 0, 0), MPEvent::kRealTime, 0, {0xFB, 0, 0, 0}},
        {"stop", make(0xFC, 0, 0), MPEvent::kRealTime, 0, {0xFC, 0, 0, 0}},
        {"song position is other", make(0xF2, 1, 2), MPEvent::kOther, 0, {0, 0, 0, 0}},
        {"quarter frame is other", make(0xF1, 3, 0), MPEvent::kOther, 0, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        MPEvent r;
        r.time = 77;
        ASSERT_TRUE(MPEventConversion::fromEvent(*row.event, 9, r)) << row.what;
        EXPECT_EQ(r.type, row.type) << row.what;
        EXPECT_EQ(r.channel, row.channel) << row.what;
        EXPECT_EQ(Bytes(r.data, r.data + 4), row.data) << row.what;
        EXPECT_EQ(r.portHandle, 9u) << row.what;
        EXPECT_EQ(r.one, 1u) << row.what;
        EXPECT_EQ(r.time, 0) << row.what;
        EXPECT_EQ(r.sysexBlock, 0u) << row.what;
    }
}

TEST(HardwareRecords, SystemExclusiveEventsCarryTheirBytesAfterF0InANewBlock)
{
    const Bytes bytes = {0xF0, 0x41, 0x10, 0x42, 0xF7};
    auto event = Orvantide::IPtr<PSysexEvent>::adopt(new PSysexEvent(std::span<const uint8_t>(bytes), -1));
    MPEvent r;
    ASSERT_TRUE(MPEventConversion::fromEvent(*event, 3, r));
    EXPECT_EQ(r.type, MPEvent::kSysex);
    EXPECT_EQ(r.channel, 0u);
    ASSERT_EQ(r.count, 4u);
    ASSERT_NE(r.sysexBlock, 0u);
    EXPECT_EQ(Bytes(r.sysexBytes(), r.sysexBytes() + r.count), Bytes(bytes.begin() + 1, bytes.end()));
    // The record the host got goes back out as the same message.
    std::vector<Bytes> out;
    ASSERT_EQ(MPEventConversion::toMessages(&r, 1, out), Orvantide::kResultOk);
    EXPECT_EQ(out, std::vector<Bytes>{bytes});
    MPEventConversion::releaseBlock(r);
    EXPECT_EQ(r.sysexBlock, 0u);
}

// --- the event queue

namespace {

MPEvent queued(uint32_t type, int64_t time, uint32_t port = 0, uint32_t second = 0, uint8_t d0 = 0)
{
    MPEvent r = record(type, 0, {d0});
    r.time = time;
    r.portHandle = port;
    r.secondId = second;
    return r;
}

struct QueueFixture {
    QueueFixture() { client = Orvantide::IPtr<ClientIUnknown>::adopt(new ClientIUnknown); }
    ClientIMPEventQueue& queue() { return client->getEventQueue(); }
    Orvantide::IPtr<ClientIUnknown> client;
};

} // namespace

TEST(HardwareEventQueue, FirstAndNextWalkThePassingRecords)
{
    QueueFixture f;
    f.queue().add(queued(MPEvent::kNoteOff, 0));
    f.queue().add(queued(MPEvent::kNoteOn, 0, 0, 0, 1));
    f.queue().add(queued(MPEvent::kNoteOn, 0, 0, 0, 2));
    uint32_t position = 99, next = 99;
    MPEvent copy;
    EXPECT_EQ(f.queue().getFirst(&position, &copy, &next, MPEvent::kNoteOn), Orvantide::kResultOk);
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(copy.data[0], 1);
    uint32_t cursor = next;
    EXPECT_EQ(f.queue().getNext(&position, &copy, &cursor, MPEvent::kNoteOn), Orvantide::kResultOk);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(copy.data[0], 2);
    EXPECT_EQ(cursor, 0u);
    // A cursor at a record that does not pass ends the walk.
    cursor = 1;
    EXPECT_EQ(f.queue().getNext(&position, &copy, &cursor, MPEvent::kNoteOn), Orvantide::kResultOk);
    EXPECT_EQ(cursor, 0u);
    // Nothing passes: both outputs 0.
    EXPECT_EQ(f.queue().getFirst(&position, &copy, &next, MPEvent::kSysex), Orvantide::kResultOk);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(next, 0u);
    // A null output changes nothing.
    next = 5;
    EXPECT_EQ(f.queue().getFirst(nullptr, &copy, &next, MPEvent::kNoteOn), Orvantide::kResultOk);
    EXPECT_EQ(next, 5u);
}

TEST(HardwareEventQueue, RecordsSortByTimeKeepingArrivalOrderForEqualTimes)
{
    QueueFixture f;
    f.queue().add(queued(MPEvent::kNoteOn, 20, 0, 0, 1));
    f.queue().add(queued(MPEvent::kNoteOn, 10, 0, 0, 2));
    f.queue().add(queued(MPEvent::kNoteOn, 20, 0, 0, 3));
    f.queue().add(queued(MPEvent::kNoteOn, 10, 0, 0, 4));
    std::vector<int> order;
    for (uint32_t at = 1; at <= 4; ++at) {
        MPEvent copy;
        f.queue().getAt(at, &copy, nullptr);
        order.push_back(copy.data[0]);
    }
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
    MPEvent untouched;
    untouched.type = 1234;
    EXPECT_EQ(f.queue().getAt(5, &untouched, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(f.queue().getAt(0, &untouched, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(untouched.type, 1234u) << "positions outside 1..count copy nothing";
}

TEST(HardwareEventQueue, FilterListsSelectByPortOrSecondIdentifier)
{
    QueueFixture f;
    f.queue().add(queued(MPEvent::kControlChange, 0, 5, 0, 1));
    f.queue().add(queued(MPEvent::kControlChange, 0, 6, 0, 2));
    f.queue().add(queued(MPEvent::kControlChange, 0, 7, 42, 3));
    auto passing = [&]() {
        std::vector<int> seen;
        uint32_t position = 0, cursor = 0;
        MPEvent copy;
        f.queue().getFirst(&position, &copy, &cursor, 0xFFFFFFFFu);
        if (position)
            seen.push_back(copy.data[0]);
        while (cursor) {
            f.queue().getNext(&position, &copy, &cursor, 0xFFFFFFFFu);
            seen.push_back(copy.data[0]);
        }
        return seen;
    };
    const uint32_t ports[] = {5};
    const uint32_t seconds[] = {42};
    Orvantide::MPFilterList byPort{1, ports};
    Orvantide::MPFilterList bySecond{1, seconds};
    Orvantide::MPFilterList empty{0, ports};
    EXPECT_EQ(passing(), (std::vector<int>{1, 2, 3})) << "no lists: everything";
    f.queue().setFilter(&byPort, &bySecond);
    EXPECT_EQ(passing(), (std::vector<int>{1, 3}));
    f.queue().setFilter(&byPort, nullptr);
    EXPECT_EQ(passing(), (std::vector<int>{1}));
    f.queue().setFilter(&empty, &empty);
    EXPECT_TRUE(passing().empty()) << "a list with count 0 holds nothing";
}

TEST(HardwareEventQueue, AHandOverFillsPassesAndEmpties)
{
    QueueFixture f;
    auto note = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(0x90, 60, 100));
    auto clock = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(0xF8, 0, 0));
    const PMidiEvent* events[] = {note.get(), nullptr, clock.get()};
    int32_t seen = -1;
    uint32_t firstHandle = 0;
    f.client->handOverEvents(events, 3, 12, [&]() {
        seen = f.queue().count();
        MPEvent copy;
        f.queue().getAt(1, &copy, nullptr);
        firstHandle = copy.portHandle;
    });
    EXPECT_EQ(seen, 2) << "a missing event makes no record";
    EXPECT_EQ(firstHandle, 12u);
    EXPECT_EQ(f.queue().count(), 0);
}

// --- client info and the client object

TEST(HardwareClientInfo, KnobModeAndTheZeroKeyAnswerFourBytes)
{
    QueueFixture f;
    ClientIMPClientInfo& info = f.client->getClientInfo();
    uint32_t out = 99;
    ClientIUnknown::setKnobModeAccessor([]() -> int32_t { return 2; });
    EXPECT_EQ(info.getInfo(Orvantide::IMPClientInfo::kKnobModeKey, 0, 0, 0, 4, &out), Orvantide::kResultOk);
    EXPECT_EQ(out, 2u);
    ClientIUnknown::setKnobModeAccessor(nullptr);
    EXPECT_EQ(info.getInfo(Orvantide::IMPClientInfo::kKnobModeKey, 0, 0, 0, 4, &out), Orvantide::kResultOk);
    EXPECT_EQ(out, 0u) << "circular until the controls fill the accessor";
    out = 99;
    EXPECT_EQ(info.getInfo(Orvantide::IMPClientInfo::kKnobModeKey, 0, 0, 0, 2, &out), Orvantide::kInvalidArgument);
    EXPECT_EQ(out, 99u);
    EXPECT_EQ(info.getInfo(Orvantide::IMPClientInfo::kZeroKey, 0, 0, 0, 4, &out), Orvantide::kResultOk);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(info.getInfo(Orvantide::IMPEventQueue::iid, 0, 0, 0, 4, &out), Orvantide::kNotImplemented);
    EXPECT_EQ(info.reserved3(), Orvantide::kNotImplemented);
}

TEST(HardwareClient, EveryFaceAnswersTheOthersAndCountsOnTheClient)
{
    QueueFixture f;
    const int32_t before = f.client->getRefCount();
    void* answer = nullptr;
    ASSERT_EQ(f.client->getClientInfo().queryInterface(Orvantide::IMPEventQueue::iid, &answer), Orvantide::kResultOk);
    EXPECT_EQ(answer, static_cast<Orvantide::IMPEventQueue*>(&f.client->getEventQueue()));
    EXPECT_EQ(f.client->getRefCount(), before + 1);
    static_cast<Orvantide::FUnknown*>(answer)->release();
    ASSERT_EQ(f.client->getEventQueue().queryInterface(Orvantide::FUnknown::iid, &answer), Orvantide::kResultOk);
    EXPECT_EQ(answer, static_cast<Orvantide::FUnknown*>(f.client.get()));
    static_cast<Orvantide::FUnknown*>(answer)->release();
    ASSERT_EQ(f.client->queryInterface(Orvantide::IMPAsyncOutput::iid, &answer), Orvantide::kResultOk);
    EXPECT_EQ(answer, static_cast<Orvantide::IMPAsyncOutput*>(&f.client->getAsyncOutput()));
    static_cast<Orvantide::FUnknown*>(answer)->release();
    // The port services answer under both their identifiers with one object.
    ASSERT_EQ(f.client->queryInterface(Orvantide::IMPClientServices2::iid, &answer), Orvantide::kResultOk);
    EXPECT_EQ(answer, static_cast<Orvantide::IMPClientServices2*>(&f.client->getServices()));
    static_cast<Orvantide::FUnknown*>(answer)->release();
    ASSERT_EQ(f.client->queryInterface(Orvantide::IMPClientServices2::kServicesIid, &answer), Orvantide::kResultOk);
    EXPECT_EQ(answer, static_cast<Orvantide::IMPClientServices2*>(&f.client->getServices()));
    static_cast<Orvantide::FUnknown*>(answer)->release();
    answer = &f;
    EXPECT_EQ(f.client->queryInterface(Orvantide::kMPEventsIid, &answer), Orvantide::kNoInterface);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(f.client->getRefCount(), before);
}

TEST(HardwareAsyncOutput, RecordsReachTheMidiInputTheHandleNames)
{
    QueueFixture f;
    Orvantide::IMPAsyncOutput& output = f.client->getAsyncOutput();
    const MPEvent rpn = record(MPEvent::kRpn, 1, {0, 0, 2, 0});
    EXPECT_EQ(output.send(&rpn, 1), Orvantide::kNotImplemented) << "no studio";

    FComponentRegistry components;
    PStudio studio(&components);
    PPortRegistry* registry = PPortRegistry::instance();
    ASSERT_NE(registry, nullptr);
    Collector collector;
    auto input = Orvantide::IPtr<PMidiInput>::adopt(new PMidiInput(nullptr, "Editor Out", &collector, 0));
    auto outputPort = Orvantide::IPtr<PMidiOutput>::adopt(new PMidiOutput(nullptr, "Editor In"));
    ASSERT_TRUE(registry->registerPort(input.get()));
    ASSERT_TRUE(registry->registerPort(outputPort.get()));

    MPEvent toInput = rpn;
    toInput.portHandle = static_cast<uint32_t>(input->getSerial());
    EXPECT_EQ(output.send(&toInput, 1), Orvantide::kResultOk);
    EXPECT_EQ(collector.received, (std::vector<Bytes>{{0xB1, 101, 0}, {0xB1, 100, 0}, {0xB1, 6, 2}, {0xB1, 38, 0}}));

    collector.received.clear();
    const Bytes continuation = {0x01, 0x02, 0xF7};
    MPEvent sysex = sysexRecord(MPEvent::kSysexContinuation, continuation, 3);
    sysex.portHandle = toInput.portHandle;
    EXPECT_EQ(output.send(&sysex, 1), Orvantide::kResultOk);
    EXPECT_EQ(collector.received, (std::vector<Bytes>{{0xF7, 0x01, 0x02, 0xF7}}));

    collector.received.clear();
    MPEvent toOutput = rpn;
    toOutput.portHandle = static_cast<uint32_t>(outputPort->getSerial());
    EXPECT_EQ(output.send(&toOutput, 1), Orvantide::kNotImplemented) << "not a hardware output";
    MPEvent unknown = rpn;
    unknown.portHandle = 0x7FFFFFF0u;
    EXPECT_EQ(output.send(&unknown, 1), Orvantide::kNotImplemented);
    MPEvent badByte = toInput;
    badByte.data[3] = 0xF8;
    EXPECT_EQ(output.send(&badByte, 1), Orvantide::kNotImplemented);
    EXPECT_TRUE(collector.received.empty());

    registry->unregisterPort(input.get());
    registry->unregisterPort(outputPort.get());
}

} // namespace hardware_records_test
