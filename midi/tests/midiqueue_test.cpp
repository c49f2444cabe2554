#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/message/fmessage.h"
#include "midi/events/pmidievent.h"
#include "midi/pmididevice.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"
#include "platform/settings.h"
#include "platform/tests/tempfolder.h"
#include "transport/devices/tests/midicapture.h"

namespace midiqueue_test {

namespace {

using Bytes = std::vector<uint8_t>;
using midicapture::MidiCapturePort;
template <class T>
using Ref = Orvantide::IPtr<T>;

Ref<PMidiEvent> makeEvent(int32_t status, int32_t data1, int32_t data2, double time, CmObject* sender = nullptr)
{
    auto event = Ref<PMidiEvent>::adopt(new PMidiEvent(status, data1, data2));
    event->setTime(time);
    event->setSender(sender);
    return event;
}

TEST(MidiEventWire, TypesAndBytesFollowTheStatus)
{
    struct Case { int32_t status, data1, data2; int32_t type, channel; Bytes bytes; };
    const Case cases[] = {
        {0x93, 60, 100, 0x90, 3, {0x93, 60, 100}},   // the status byte carries the channel
        {0xC5, 7, 99, 0xC0, 5, {0xC5, 7}},           // program change: one data byte
        {0xD0, 200, 0, 0xD0, 0, {0xD0, 127}},        // clamped
        {0xE1, 0, 64, 0xE0, 1, {0xE1, 0, 64}},
        {0xF8, 0, 0, 0xF8, 0, {0xF8}},               // system messages keep their whole status
        {0xFC, 5, 5, 0xFC, 0, {0xFC}},
        {0xF2, 0x10, 0x02, 0xF2, 0, {0xF2, 0x10, 0x02}},
        {0xF1, 0x35, 0, 0xF1, 0, {0xF1, 0x35}},
        {0xF4, 1, 1, 0xF4, 0, {}},                   // undefined: nothing on the wire
    };
    for (const auto& c : cases) {
        PMidiEvent event(c.status, c.data1, c.data2);
        EXPECT_EQ(event.getType(), c.type) << std::hex << c.status;
        EXPECT_EQ(event.getChannel(), c.channel) << std::hex << c.status;
        EXPECT_EQ(event.toBytes(), c.bytes) << std::hex << c.status;
    }
    PMidiEvent note(PMidiEvent::kNoteOn, 2, 60, 90);
    note.setData3(300);
    note.setFlags(PMidiEvent::kNoteWithLength);
    note.setSender(&note);
    EXPECT_EQ(note.getTime(), -1.0); // "at once" until given a time
    auto copy = note.cloneEvent();
    EXPECT_EQ(copy->getData3(), 127);
    EXPECT_EQ(copy->getFlags(), PMidiEvent::kNoteWithLength);
    EXPECT_EQ(copy->getSender(), &note);
}

TEST(MidiEventWire, SysexTakesItsBytesUpToTheEnd)
{
    const Bytes message = {0xF0, 0x7F, 0x01, 0xF7, 0x55, 0x66};
    struct Case { Bytes input; int32_t length; Bytes kept; };
    const Case cases[] = {
        {message, -1, {0xF0, 0x7F, 0x01, 0xF7}},
        {{0xF0, 0x7F, 0x01}, -1, {0xF0, 0x7F, 0x01}}, // no end: what there is, nothing past it
        {message, 2, {0xF0, 0x7F}},
        {{0xF0, 0x01}, 50, {0xF0, 0x01}},
        {{}, -1, {}},
    };
    for (const auto& c : cases) {
        PSysexEvent sysex(c.input, c.length);
        EXPECT_EQ(sysex.getType(), 0xF0);
        EXPECT_EQ(sysex.toBytes(), c.kept);
        EXPECT_EQ(sysex.getByteCount(), static_cast<int32_t>(c.kept.size()));
        auto copy = sysex.cloneEvent();
        EXPECT_EQ(copy->toBytes(), c.kept);
        EXPECT_TRUE(copy->isEqual(&sysex));
    }
}

class MidiOutputQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        output = Ref<PMidiOutput>::adopt(new PMidiOutput(nullptr, "Out"));
        capture = Ref<MidiCapturePort>::adopt(new MidiCapturePort);
        ASSERT_TRUE(output->connect(capture.get()));
    }
    void TearDown() override { (void)output->disconnectAll(); }

    std::vector<double> stamps() const
    {
        std::vector<double> result;
        for (const auto& c : capture->events())
            result.push_back(c.stamp);
        return result;
    }

    Ref<PMidiOutput> output;
    Ref<MidiCapturePort> capture;
};

TEST_F(MidiOutputQueue, TimedEventsWaitAndGoOutInTimeOrder)
{
    const double times[] = {0.5, 0.1, 0.3, 0.1, -1.0};
    for (int32_t i = 0; i < 5; ++i) {
        auto event = makeEvent(PMidiEvent::kController, i, 0, times[i]);
        output->sendEvent(event.get());
    }
    // The event "at once" is out already; the others wait.
    EXPECT_EQ(stamps(), std::vector<double>{-1.0});
    EXPECT_EQ(output->getQueuedCount(), 4);
    double next = 0.0;
    ASSERT_TRUE(output->nextDueTime(next));
    EXPECT_EQ(next, 0.1);

    EXPECT_EQ(output->dispatchDue(0.3), 3);
    EXPECT_EQ(stamps(), (std::vector<double>{-1.0, 0.1, 0.1, 0.3}));
    // Equal times keep their order of sending: controller 1 before controller 3.
    const auto events = capture->events();
    EXPECT_EQ(events[1].bytes, (Bytes{0xB0, 1, 0}));
    EXPECT_EQ(events[2].bytes, (Bytes{0xB0, 3, 0}));

    auto direct = makeEvent(PMidiEvent::kStop, 0, 0, 9.0);
    EXPECT_TRUE(output->sendDirect(direct.get()));
    EXPECT_EQ(capture->events().back().stamp, 9.0);
    EXPECT_EQ(output->getQueuedCount(), 1);
    EXPECT_EQ(output->dispatchDue(10.0), 1);
    EXPECT_FALSE(output->nextDueTime(next));
}

TEST_F(MidiOutputQueue, DroppingTakesBackOnlyTheSendersEventsAndPassesOn)
{
    PMidiEvent ownerA(0xF8, 0, 0), ownerB(0xF8, 0, 0);
    for (int32_t i = 0; i < 4; ++i) {
        auto event = makeEvent(0xF8, 0, 0, 1.0 + i, i % 2 ? &ownerB : &ownerA);
        output->sendEvent(event.get());
    }
    EXPECT_EQ(output->dropEventsFrom(&ownerA), 2);
    EXPECT_EQ(capture->dropRequests(), 1);
    EXPECT_EQ(output->dispatchDue(100.0), 2);
    for (const auto& c : capture->events())
        EXPECT_EQ(c.sender, &ownerB);
}

TEST(MidiReset, SendsTheResetControllersAtOnce)
{
    struct Case { int64_t channel; bool reduced; size_t count; Bytes first, last; };
    const Case cases[] = {
        {0, false, 16 * 7, {0xB0, 1, 0}, {0xEF, 0, 64}},
        {3, false, 7, {0xB2, 1, 0}, {0xE2, 0, 64}},
        {17, true, 16 * 2, {0xB0, 121, 0}, {0xBF, 123, 0}}, // not a channel: all of them
        {16, true, 2, {0xBF, 121, 0}, {0xBF, 123, 0}},
    };
    for (const auto& c : cases) {
        auto capture = Ref<MidiCapturePort>::adopt(new MidiCapturePort);
        FMessage message("Reset MIDI");
        if (c.channel)
            message.setInt64Arg("Channel", c.channel);
        if (c.reduced)
            message.setInt64Arg("Reduced", 1);
        EXPECT_TRUE(handleResetMidi(message, *capture));
        const auto events = capture->events();
        ASSERT_EQ(events.size(), c.count) << c.channel;
        EXPECT_EQ(events.front().bytes, c.first);
        EXPECT_EQ(events.back().bytes, c.last);
        for (const auto& e : events)
            EXPECT_EQ(e.stamp, -1.0);
    }
    auto capture = Ref<MidiCapturePort>::adopt(new MidiCapturePort);
    EXPECT_FALSE(handleResetMidi(FMessage("Reset"), *capture));
    EXPECT_TRUE(capture->events().empty());
}

TEST(MidiDeviceBase, ActivationFollowsTheStoredPorts)
{
    TempFolder folder;
    platform::Settings settings(folder.file("settings.conf"));
    auto synth = Ref<PDevice>::adopt(new PDevice("Synth", "Synth"));
    auto* synthIn = new PMidiInput(synth.get(), "In 1", nullptr, 0);
    ASSERT_TRUE(synth->addInput(synthIn, true));

    auto device = Ref<PMidiDevice>::adopt(new PMidiDevice("Clock Test"));
    device->setSettings(&settings);
    auto* out = new PMidiOutput(device.get(), "Out");
    ASSERT_TRUE(device->addOutput(out, false));

    // Nothing stored, or a port that does not exist: no connection.
    ASSERT_TRUE(device->activate());
    EXPECT_EQ(out->getConnectionCount(), 0);
    ASSERT_TRUE(device->deactivate());
    ASSERT_TRUE(settings.setText(device->settingsSection(), "OutputDevice", "Synth"));
    ASSERT_TRUE(settings.setText(device->settingsSection(), "OutputPort", "In 9"));
    ASSERT_TRUE(device->activate());
    EXPECT_EQ(out->getConnectionCount(), 0);
    ASSERT_TRUE(device->deactivate());

    ASSERT_TRUE(settings.setText(device->settingsSection(), "OutputPort", "In 1"));
    ASSERT_TRUE(device->activate());
    EXPECT_TRUE(out->isConnectedTo(synthIn));
    ASSERT_TRUE(device->deactivate());
    EXPECT_EQ(out->getConnectionCount(), 0);
}

} // namespace

}  // namespace midiqueue_test
